// Reading, inserting and deleting the marker segments of JPEG data, the way
// applications keep their own data (previews, metadata) inside a JPEG file.
//
// A walk starts behind the start-of-image marker (0xFF 0xD8, which the data
// must begin with) and ends at start-of-scan (0xDA) or end-of-image (0xD9).
// A segment is 0xFF, the marker byte and, for the markers 0xC0-0xC7,
// 0xC9-0xCF, 0xDB, 0xDE, 0xE0-0xEF, 0xF7, 0xF8 and 0xFE, a 16-bit big-endian
// length that counts itself and the payload behind it. 0xDC and 0xDD are
// followed by 4 bytes, 0xDF by 3, every other marker by none. Data are
// malformed where a marker does not begin with 0xFF, where a length is below
// 2, and where the data end before start-of-scan or end-of-image; walks
// never read past the data. A signature, where one is given, is compared
// with the first bytes of a segment's payload.
//
// Functions return 1 or 0. Malformed data record error 1003; the handle
// helpers record 1000 or 1004 when a handle cannot be resized.

#ifndef JPEG_MARKERS_H
#define JPEG_MARKERS_H

#include "OrvanTypes.h"

// The marker byte of APPn segments.
constexpr u8 kjpegMarkerAPP0 = 0xE0;

// Longest signature that leaves room for data in a segment.
constexpr u32 kjpegMaxSignatureLength = 65532;

// Walks the data of the handle. `found` tells whether a segment of `marker`
// exists (with the signature, when `signatureLength` is not 0); `offset` is
// the offset right behind the first one, or 2 (right behind start-of-image)
// when there is none. 0 for data that do not begin with start-of-image or
// are malformed anywhere before start-of-scan.
int jpegGetOffsetBehindMarker(unsigned char** handle, u8 marker, const void* signature, u32 signatureLength, int* found,
                              u32* offset);

// Inserts `size` bytes as segments of `marker` right behind the first APP0
// segment (or behind start-of-image when there is none): each segment holds
// the signature (signatureLength bytes) and the next at most 65533 -
// signatureLength bytes of the data, so that no segment is longer than 65535
// bytes. Nothing is inserted for size 0. On failure the handle is unchanged.
// REQUIRES: signatureLength <= kjpegMaxSignatureLength.
int jpegWriteMarkerDataBuffer(unsigned char** handle, u8 marker, const void* signature, u32 signatureLength,
                              const void* data, u32 size);

// Joins, in the order of the data, the payloads of every segment of `marker`
// whose payload begins with the signature, each without the signature. The
// signature is a NUL-terminated text whose terminating zero counts as one of
// its bytes (null: every segment of the marker, whole). 1 and a new handle
// in *out when the joined data are not empty; 0 and null when nothing was
// found (no error) or the data are malformed. Reads within `size` bytes.
int jpegReadMarkerDataBuffer(const void* data, u32 size, u8 marker, const char* signature, unsigned char*** out);

// Removes every segment of `marker` (whose payload begins with the
// signature, when `signatureLength` is not 0) that stands before
// start-of-scan. 0, with the handle unchanged, for data that do not begin
// with start-of-image or are malformed anywhere before start-of-scan.
int jpegDeleteJPEGMarkerData(unsigned char** handle, u8 marker, const void* signature, u32 signatureLength);

#endif  // JPEG_MARKERS_H

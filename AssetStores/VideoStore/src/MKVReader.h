// CMKVReader: Matroska (and WebM) files, a tree of EBML elements: an
// identifier and a size, each a variable-length integer (DataReading.h),
// then `size` bytes of data. It recognises the format and reads, up to the
// first cluster, the document type, the segment's title and application
// names, and the codec, picture size and audio format of the tracks.
// Identifiers are compared as the variable-length reader gives them, their
// length-marker bit removed (Segment 18 53 80 67 is 0x08538067).
//
// Results: doubles at index 1 (picture width), 2 (picture height), 4
// (sampling frequency) and 5 (channels); 0 and 3 are left alone. Texts in a
// table of six 8-bit rows (kRow...). A later track of one kind overwrites
// an earlier one's values. Numbers in element data are most significant
// byte first.
//
// Every child's size is checked against what is left of its parent; a
// top-level size must lie between 1 and 0xFFFFFFFF (the eight-byte
// "unknown" size is bad input), and an element read into memory inside
// the file and below 16 MiB. All operations are static and answer 1 or 0;
// values and rows written before a failure stay written.

#ifndef VIDEO_STORE_MKV_READER_H
#define VIDEO_STORE_MKV_READER_H

#include "CByteReader.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "MetadataStrings.h"
#include "OrvanTypes.h"

class CMKVReader {
 public:
  enum : u32 {
    kRowDocType = 0,
    kRowTitle = 1,
    kRowMuxingApp = 2,
    kRowWritingApp = 3,
    kRowVideoCodec = 4,
    kRowAudioCodec = 5,
    kRows = 6,
  };
  enum : u32 { kValueWidth = 1, kValueHeight = 2, kValueSampleRate = 4, kValueChannels = 5, kValues = 6 };

  // 1 when the asset's first four bytes are 1A 45 DF A3 (of a stream
  // already open, its first four of more than four).
  static int isMKV(IAssetAccess* access);
  static int isMKVStream(IDataStream* stream);
  // The whole walk over `stream`, or the asset's data stream when `stream`
  // is null: `size` the file size, `values` (kValues doubles) and `strings`
  // (8-bit rows; a table with fewer rows keeps the texts of the rows it
  // has) as above. Stops with success at the first cluster.
  static int getMKVMetadata(IAssetAccess* access, IDataStream* stream, double* values, u64* size,
                            CMetadataStrings* strings);

  // The EBML header at the stream's position (the file holds `size`
  // bytes): its document type into row 0; the stream is left after the
  // header. Every child identifier must begin with the byte 0x42.
  static int getEBML(IDataStream* stream, u64 size, CMetadataStrings* strings);
  // The children of a Segment Info element's data: title, muxing and
  // writing application.
  static int getSegmentInfo(CByteReader data, CMetadataStrings* strings);
  // The children of a Tracks element's data: each Track Entry.
  static int getTracksInfo(CByteReader data, double* values, CMetadataStrings* strings);
  // One Track Entry's data: its type, codec identifier (stored for a video
  // or audio entry, wherever it stands in the entry) and its video or
  // audio settings.
  static int getTrackEntry(CByteReader data, double* values, CMetadataStrings* strings);
  // The children of a Video element: pixel width and height (1 or 2
  // bytes).
  static int getVideoTrackEntry(CByteReader data, double* values);
  // The children of an Audio element: sampling frequency (a 4- or 8-byte
  // float) and channels (1 byte).
  static int getAudioTrackEntry(CByteReader data, double* values);
};

#endif  // VIDEO_STORE_MKV_READER_H

// The headers of the three Windows metafile forms, read from a data stream
// through the bounded reader (CByteReader.h), all numbers little-endian:
// the plain metafile header (18 bytes), the enhanced-metafile header record
// (88 bytes and up, its later fields present only in longer headers) and
// the Aldus placeable header (22 bytes) that precedes a plain metafile.
// Also the size of one picture as the metafile filter reports it.

#ifndef METAFILE_HEADERS_H
#define METAFILE_HEADERS_H

#include "CByteReader.h"
#include "IDataStream.h"
#include "OrvanTypes.h"

// The size of one picture: pixels, dots per inch and inches.
struct tImageInfo {
  u32 pixelWidth = 0;
  u32 pixelHeight = 0;
  double horizontalResolution = 0;
  double verticalResolution = 0;
  double physicalWidth = 0;
  double physicalHeight = 0;
};

struct tLRect {
  int32 left = 0, top = 0, right = 0, bottom = 0;
};

struct tLSize {
  int32 width = 0, height = 0;
};

struct tEnhMetaHeader {
  u32 recordType = 0;
  u32 headerSize = 0;
  tLRect bounds;
  tLRect frame;  // 0.01 mm
  u32 signature = 0;
  u32 version = 0;
  u32 fileSize = 0;
  u32 recordCount = 0;
  u16 handleCount = 0;
  u16 reserved = 0;
  u32 descriptionLength = 0;
  u32 descriptionOffset = 0;
  u32 paletteEntries = 0;
  tLSize device;        // pixels
  tLSize millimetres;
  u32 pixelFormatSize = 0;
  u32 pixelFormatOffset = 0;
  u32 openGL = 0;
  tLSize micrometres;
};

struct tPlaceableMetaHeader {
  u32 key = 0;
  u16 handle = 0;
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  u16 unitsPerInch = 0;
  u32 reserved = 0;
  u16 checksum = 0;
};

// " EMF", the signature of an enhanced metafile.
inline constexpr u32 kEnhMetafileSignature = 0x464D4520;
inline constexpr u32 kPlaceableMetafileKey = 0x9AC6CDD7;

tLRect readLRect(CByteReader* bytes);
tLSize readLSize(CByteReader* bytes);
// The header at offset 0: 1, or 0 for a stream below 88 bytes or a failed
// read. The pixel-format fields are read only when the stream and the
// header both reach 100 bytes (else 0), the micrometre size only when both
// reach 108 (else 1000 times the millimetre size).
int readEnhMetafileHeader(IDataStream* stream, tEnhMetaHeader* header);
// The 22 bytes at offset 0; the checksum is not tested.
int readPlaceableMetafileHeader(IDataStream* stream, tPlaceableMetaHeader* header);
// Whether the stream is a plain metafile: type 0 or 1, a header of 9
// words, and a file size in words that is exactly the stream's.
int isWMFStream(IDataStream* stream);
// Whether the stream's first bytes can begin a metafile: a plain one's type
// and header words, or an enhanced one's header record type and signature.
// Reads only those bytes and never asks the size, which a decoding stream
// answers by decoding everything.
bool beginsAsMetafile(IDataStream* stream, bool enhanced);

#endif  // METAFILE_HEADERS_H

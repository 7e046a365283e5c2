// CDWGReader: the preview and release of an AutoCAD drawing (.dwg). The
// file begins "AC10" and two digits of the version number; from version 12
// on, the header holds at offset 13 the address of the image data, a block
// that opens with DWG_PREVIEW_START_SENTINEL and lists entries of a type, a
// start and a size; the first entry of type 2 or more (a bitmap, a metafile
// or a PNG image) is the preview. Older files, and files whose address is
// unusable, are searched for the sentinel in their first 1024 bytes, and the
// start of the image is then computed from the entries. Little-endian.

#ifndef DWG_READER_H
#define DWG_READER_H

#include "CXString.h"
#include "CadReader.h"

// The 16 bytes that open the image data of a drawing, as published for DWG.
inline constexpr u8 DWG_PREVIEW_START_SENTINEL[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                                      0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};

class CDWGReader final : public CCadReader {
 public:
  int getImageDataStream(IDataStream** out) override;
  // The release name of the version ("R16/2004"), empty for versions not
  // known; 0 only for a missing out-argument.
  int getVersionString(CXString* out) const;

 private:
  int recognise() override;
  // The image of the entries read at `entries` (count byte first); with
  // `computed` its start is worked out from where the entries lie rather
  // than read.
  bool imageFromEntries(u64 entries, bool computed, u64* start, u64* size) const;
  bool searchSentinel(u64* start, u64* size) const;

  int m_version = 0;
  u64 m_imageAddress = 0;  // 0 when unknown
};

#endif  // DWG_READER_H

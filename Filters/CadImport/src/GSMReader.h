// CGSMReader: the preview of an ArchiCAD library part (.gsm). The file's
// byte order is given by its first two bytes ("WW" little-endian, "MM"
// big-endian), "GSYM" stands at offset 40 in that order, and a directory of
// 16-byte section entries, found through the 'HEAD' record at offset 48,
// leads to the 'GIFF' section, whose data after a short header and an
// optional name is the preview image (of any kind the filter recognises).

#ifndef GSM_READER_H
#define GSM_READER_H

#include "CadReader.h"

class CGSMReader final : public CCadReader {
 public:
  int getImageDataStream(IDataStream** out) override;

 private:
  int recognise() override;
  // The offset and length of the first 'GIFF' section; false without one.
  bool findPreviewSection(u64* offset, u64* length) const;

  bool m_bigEndian = false;
};

#endif  // GSM_READER_H

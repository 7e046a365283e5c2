// CSKPReader: the version and preview of a SketchUp model (.skp), an MFC
// archive. It opens with the archived text "SketchUp Model" and the
// version text, as 16-bit characters behind a byte-order mark (the Unicode
// form) or as bytes behind a length byte (the plain form); after the
// version map that follows the "CVersionMap" class name lies the archived
// 'CDib' object, whose data are a bare Windows bitmap: the preview.
// Little-endian unless the Unicode form's mark says otherwise.

#ifndef SKP_READER_H
#define SKP_READER_H

#include "CXString.h"
#include "CadReader.h"

class CSKPReader final : public CCadReader {
 public:
  int getImageDataStream(IDataStream** out) override;
  // The model's version text, without braces; empty before initialize.
  const CXString& versionText() const { return m_version; }

  // The body searches of the two forms: 1 when the bitmap was found.
  int parseUnicode();
  int parseNonUnicode();
  // Skips one Unicode entry of the version map at `*at` (mark, character
  // count, characters, 4-byte value); *consumed counts the bytes read, also
  // for the failing call, which reads only a value that is no mark.
  int skipUnicodeMarkerDefinition(u64 at, u64* consumed);

 private:
  int recognise() override;
  bool recogniseUnicode();
  bool recognisePlain();
  // The position behind the "CVersionMap" window, or behind where the
  // search gave up; false when a read failed.
  bool skipToVersionMap(u64* at) const;
  // Finds the 'CDib' object from `from` on and keeps its bitmap.
  bool findBitmap(u64 from);
  u16 unicodeUnit(const std::string& bytes, u64 at) const;

  CXString m_version;
  bool m_unicode = false;
  bool m_bigEndian = false;
  u64 m_bodyStart = 0;
  u64 m_dibOffset = 0;
  u64 m_dibSize = 0;  // 0 until parsed; 1 after a failed parse
};

#endif  // SKP_READER_H

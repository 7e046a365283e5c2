// CType1Reader: reads PostScript Type 1 fonts, as PFB files (binary
// segments, the first one the clear text), PFA files (the clear text as it
// is) or, for a file with an empty data fork, the 'POST' resources of its
// resource fork (FontResources.h): the keys of the clear text up to
// "currentfile eexec", and the header comments, which are read as keys too.

#ifndef C_TYPE1_READER_H
#define C_TYPE1_READER_H

#include "CFontReader.h"
#include "CXString.h"

class CType1Reader : public CFontReader {
 public:
  // Whether the bytes begin a Type 1 font: at least 15 of them, then,
  // after a PFB text-segment header (0x80 0x01 and a 4-byte length) when
  // there is one, "%!PS-AdobeFont" or "%!FontType1". *pfb tells whether
  // the header was there; it is written only on success.
  static int isType1Bytes(const u8* bytes, u64 size, int* pfb);
  // isType1Bytes over the asset's data stream; for an empty data stream,
  // whether the resource fork holds a 'POST' resource (*fromResources 1,
  // *pfb 0). The flags are written only on success.
  static int isType1(IAssetAccess* asset, int* fromResources, int* pfb);

  // 1, or 0 when the asset's bytes are no Type 1 font.
  int initialize(IAssetAccess* asset) override;
  // The keys of the clear text: 1 when it holds a character at all.
  int getFontProperties(CFontProperties* out) override;

 private:
  // The clear text, read a byte at a time; `m_char` is the current byte,
  // and -1 at the end.
  void next();
  bool atEnd() const { return m_char < 0; }
  // One line's key and value: false at the end of the data (a last line
  // without a line break included) and at "currentfile eexec".
  bool readLine(CXString* key, CXString* value, bool* comment);
  // One token: see CType1Reader.cpp.
  void readString(CXString* target, bool lineMode, bool* comment);

  u64 m_textStart = 0;
  u64 m_textLength = 0;
  CByteReader m_text;
  int m_char = -1;
};

#endif  // C_TYPE1_READER_H

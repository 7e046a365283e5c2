// CCoffReader: reads Windows bitmap fonts (.fon), 16-bit NE executables
// whose resources hold the fonts and a version block with their texts.
// PE executables are recognised but not read. Integers are little-endian.

#ifndef C_COFF_READER_H
#define C_COFF_READER_H

#include "CFontReader.h"

class CCoffReader : public CFontReader {
 public:
  enum tExecutableKind { kNone = 0, kPE = 1, kNE = 2 };

  // Whether the bytes are an NE or PE executable: more than 2 of them,
  // "MZ", and "NE" or "PE" at the 16-bit offset stored at byte 60.
  static int isCoffBytes(const u8* bytes, u64 size);
  static int isCoff(IAssetAccess* asset);

  // 1 for an NE file with a font resource; 0 otherwise (a PE file too).
  int initialize(IAssetAccess* asset) override;
  // The texts of the version resource, and the format name "Windows Font":
  // 1, or 0 when there is no version resource or it runs past its end.
  int getFontProperties(CFontProperties* out) override;

  tExecutableKind kind() const { return m_kind; }

 private:
  int readResourceTable(CByteReader in);

  tExecutableKind m_kind = kNone;
  u64 m_fontOffset = 0;
  u64 m_versionOffset = 0;
  u64 m_versionLength = 0;
};

#endif  // C_COFF_READER_H

// The font filter's settings: per font format the size, text and colour of
// the sample it draws (CFontFormatParameters), and the map of those by the
// format's extension (CFontImportParameters), stored as one record pack in
// the filter's options (FontImport.h says under which key).
//
// The stored pack holds one record pack per format that has settings,
// under a 32-bit key spelling its extension in capitals ('TTF' and the
// like with a zero high byte, 'DFNT'); each holds only the items that
// differ from the defaults: 'Flgs' (long, bit 0 set when the flag is
// false), 'Size' (long), 'Text' (string), 'Colr' (long, 0xAARRGGBB).

#ifndef C_FONT_IMPORT_PARAMETERS_H
#define C_FONT_IMPORT_PARAMETERS_H

#include "CStdMap.h"
#include "CXString.h"
#include "OrvanTypes.h"

class CFontFormatParameters {
 public:
  static constexpr u32 kDefaultSize = 72;
  static constexpr u32 kDefaultColour = 0xFF101010;
  // "ABCDEFGHIJ", "abcdefghij" and "0123456789" on three lines.
  static CXString defaultText();

  bool operator==(const CFontFormatParameters& other) const;
  bool operator!=(const CFontFormatParameters& other) const { return !(*this == other); }

  u32 size = kDefaultSize;  // pixels
  CXString text = defaultText();
  u32 colour = kDefaultColour;  // 0xAARRGGBB
  // Kept and stored; the drawing does not depend on it.
  int flag = 1;
};

class CFontImportParameters {
 public:
  virtual ~CFontImportParameters() = default;

  // Replaces the map by the settings of the pack's sub-packs (unknown keys
  // are passed over); an empty stored text means the default one. false
  // when a format's item is no record pack or cannot be read, with what
  // was read before kept.
  virtual bool bInitFromPack(unsigned char** pack);
  // Writes a sub-pack for each extension of the map, in the order of the
  // keys above; false at the first that cannot be written.
  virtual bool bSaveToPack(unsigned char** pack) const;

  // Whether `extension` has settings, and then a copy of them.
  bool getParameters(const char* extension, CFontFormatParameters* out) const;
  // Stores the settings of `extension`; whether they were stored.
  bool setParameters(const char* extension, const CFontFormatParameters& parameters);

 private:
  CStdMap<CXString, CFontFormatParameters> m_formats;
};

#endif  // C_FONT_IMPORT_PARAMETERS_H

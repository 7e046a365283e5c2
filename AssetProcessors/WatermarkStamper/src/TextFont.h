// CTextFont: the font of a text watermark: a whole font file's bytes
// embedded in the parameters, or a face name looked up among the system's
// fonts; its size in pixels, its style flags and its colour.

#ifndef WATERMARKSTAMPER_TEXT_FONT_H
#define WATERMARKSTAMPER_TEXT_FONT_H

#include <vector>

#include "CXString.h"
#include "OrvanTypes.h"

class CFreeTypeUtilities;

// A grid position 0 to 8, row by row from the top left.
typedef u32 tTextPosition;

class CTextFont {
 public:
  // Style flags.
  enum : u32 {
    kBold = 1,
    kItalic = 2,
    kUnderline = 4,
    kCondensed = 32,
    kExpanded = 64,
    kBoldItalic = 128,
  };

  // The largest size a font is drawn at: larger ones would only ask
  // FreeType for glyph bitmaps of gigabytes.
  static constexpr u32 kLargestSize = 10000;

  CTextFont() { reset(); }

  // No font data, "Times New Roman", size 9, style 0, black.
  void reset();

  void setColor(u32 color) { m_color = color; }  // 0x00RRGGBB
  u32 getColor() const { return m_color; }
  void setName(const CXString& name) { m_name = name; }
  const CXString& getName() const { return m_name; }
  void setStyle(u32 style) { m_style = style; }
  u32 getStyle() const { return m_style; }
  void setSize(u32 size) { m_size = size; }
  u32 getSize() const { return m_size; }
  void setData(std::vector<u8> data) { m_data = std::move(data); }
  const std::vector<u8>& getData() const { return m_data; }

  // No lookup of a font's file exists: always 0.
  int getFontFile(CXString* path) const;
  // Opens the embedded font data in `engine`; 0 without data or when
  // FreeType refuses it.
  int getFreeTypeFont(CFreeTypeUtilities* engine) const;
  // Opens the system font that fontconfig matches for the face name and
  // the bold and italic flags (any installed font when the name is
  // unknown), the face of the name and style when the file is a
  // collection; 0 when no font is installed or it cannot be opened.
  int getSystemFont(CFreeTypeUtilities* engine) const;

 private:
  std::vector<u8> m_data;
  CXString m_name;
  u32 m_size;
  u32 m_style;
  u32 m_color;
};

#endif  // WATERMARKSTAMPER_TEXT_FONT_H

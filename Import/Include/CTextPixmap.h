// CTextPixmap: a picture of a text, drawn once with a FreeType face
// (CFreeTypeUtilities.h) into a pixel map (CPixelMap.h) and handed out as a
// read-only IPixmap. The plain-text filter draws its thumbnails with it and
// the font filter its samples; it is compiled into each of them (the
// TextPixmap object library of Import/src), so that a live pixmap keeps its
// own plug-in loaded.
//
// Not registered and without a class ID: only createInstance makes one. One
// thread creates and draws it; afterwards it is only read.

#ifndef C_TEXT_PIXMAP_H
#define C_TEXT_PIXMAP_H

#include "COrvanTarget.h"
#include "CPixelMap.h"
#include "CXString.h"
#include "IPixmap.h"

class CFreeTypeUtilities;

class CTextPixmap : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A white map of width x height pixels of `depth` bits (8, 24 or 32)
  // with `text` drawn into it and one reference for the caller in *out:
  // 1, or 0 with *out untouched.
  //
  // `face` has a face loaded; the caller keeps it. Lines end at each line
  // feed or carriage return and lie fontSize x lineSpacing / 100 pixels
  // apart; the first line's baseline is row `y` and the pen starts at
  // column `x`; `flags` go to the renderer (CFreeTypeUtilities::kUnderline).
  // Unreduced, the renderer refuses a baseline on row 0 and an `x` not
  // below the row's bytes; a baseline at or past the height draws nothing.
  // `colour` holds, at depth 8, a gray level (0 black, 255 white) and an
  // opacity; at 24 bits three components and an opacity; at 32 bits four
  // components and an opacity. What falls outside the map is cut off.
  //
  // A `reduction` above 1 draws the picture that many times as wide and
  // high, reduced into the map (CFreeTypeUtilities::renderTextReduced):
  // the font size, line spacing, `x` and `y` are then the large picture's
  // and the map shows its layout scaled down.
  static int createInstance(unsigned width, unsigned height, int depth, CFreeTypeUtilities* face, CXString text,
                            unsigned fontSize, unsigned lineSpacing, unsigned flags, unsigned x, unsigned y,
                            const unsigned char* colour, IPixmap** out, unsigned reduction = 1);

  CTextPixmap();
  ~CTextPixmap() override;

  // Gives the object white pixels: at depth 8 sample order 2 filled with
  // 0x00 (the gray index of white), at 24 bits order 5 and at 32 bits
  // order 11, both filled with 0xFF. 0 for any other depth or when the
  // pixels cannot be had; the object then has none.
  int initialize(unsigned width, unsigned height, int depth);
  // Draws `text` over the pixels (see createInstance); may be called more
  // than once. 0 without pixels or face, or when the renderer fails.
  int addText(CFreeTypeUtilities* face, const CXString& text, unsigned fontSize, unsigned lineSpacing, unsigned flags,
              unsigned x, unsigned y, const unsigned char* colour, unsigned reduction = 1);
  // The pixels with their description; no pixels before initialize.
  const CPixelMap& pixelMap() const { return m_pixelMap; }

  // IPixmap (IPixmap.h). Without pixels, and for a rectangle outside the
  // map, kcomFailure. `bufferSize` is not consulted.
  virtual tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height);
  virtual tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                      unsigned bufferSize, void* buffer);
  virtual tResultCode getQuality(int* quality);
  virtual tResultCode setQuality(int quality);

  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;
  ORVAN_END_INTERFACE_PART(IPixmap)

 private:
  int m_pixelsValid = 0;
  CPixelMap m_pixelMap;
  int m_quality = 1;
};

#endif  // C_TEXT_PIXMAP_H

// CFreeTypeUtilities: measures and draws text in a font read through
// FreeType, for watermarks and text previews.
//
// A font is a face read from a data stream or a file. Text is taken one
// UTF-16 code unit at a time: carriage return (13) and line feed (10) each
// start a new line, a tab (9) is four spaces and a character the font cannot
// load is a space. No kerning, ligatures or surrogate pairs.
//
// Drawing blends the glyphs into a caller's buffer of 1, 3 or 4 bytes per
// pixel in a colour given as the pixel's bytes followed by one opacity byte
// (1-byte pixels: value, opacity; 3-byte: 3 bytes, opacity; 4-byte: 4 bytes,
// opacity). Nothing outside the buffer, or outside the row of a pixel, is
// ever written.
//
// Operations return 1 or 0. One thread uses an object at a time. The
// glyphs drawn are kept with the object for its face and size, so that an
// object kept for many drawings renders each glyph once.
#ifndef CFREETYPE_UTILITIES_H
#define CFREETYPE_UTILITIES_H

#include <memory>

#include "OrvanTypes.h"

class CXString;
class IDataStream;
struct FT_LibraryRec_;
struct FT_FaceRec_;
struct tFreeTypeCalls;

// Where renderText and drawLine draw: `origin` lies in the buffer
// [start, start + length) and is the left end of the first line's
// baseline; rows are `rowBytes` apart.
struct tTextCanvas {
  u8* start;
  u32 length;
  u32 rowBytes;
  u32 bytesPerPixel;  // 1, 3 or 4
  const u8* colour;   // bytesPerPixel bytes, then the opacity
  const u8* origin;
};

class CFreeTypeUtilities {
 public:
  // flags of renderText
  static constexpr u32 kUnderline = 1;

  CFreeTypeUtilities();
  ~CFreeTypeUtilities();
  CFreeTypeUtilities(const CFreeTypeUtilities&) = delete;
  CFreeTypeUtilities& operator=(const CFreeTypeUtilities&) = delete;

  // Reads the whole stream (1 to 4294967294 bytes, from position 0) and
  // opens its first face. Any previous face is dropped first, also when
  // this fails.
  int initialize(IDataStream* stream);
  // Opens the first face of the font file at `path` (not empty). Any
  // previous face is dropped first, also when this fails.
  int initialize(const CXString& path);

  // Sets the face to `pixelSize` pixels high. A stream holding several faces
  // that refuses the size is searched face by face for one that takes the
  // size or one near it (size - 3 to size + 2); failing that, a bitmap font
  // takes its first fixed size. *actualSize receives the size taken.
  // REQUIRES: a face is open.
  int setFontSize(u32 pixelSize, u32* actualSize);
  // The current size's ascender in whole pixels, rounded up.
  int getAscender(u32* ascender);

  // Measures `text` at `pixelSize`, lines `pixelSize` x
  // `lineSpacingPercent` / 100 pixels apart: *left is how far glyphs reach
  // left of the pen's start (0 or more), *width the widest line, *height the
  // size's line height plus one line advance per line break, *actualSize the
  // size taken and *ascender the size's ascender. 0 when the size cannot be
  // set or a glyph fails to render (the outputs are then still set).
  int measureText(const CXString& text, u32 pixelSize, u32 lineSpacingPercent, int* left, u32* width, u32* height,
                  u32* actualSize, u32* ascender);

  // Draws `text` into the buffer [bufferStart, bufferStart + bufferLength)
  // with the pen starting `xOffset` pixels right of `origin`; `flags` may
  // ask for underlining. Refused without drawing: no buffer or colour, a
  // pixel size other than 1, 3 or 4 bytes, `origin` not after
  // `bufferStart`, `xOffset` not below `rowBytes`, no face, a size that
  // cannot be set. A glyph that fails makes the result 0; drawing goes on.
  int renderText(const CXString& text, u32 pixelSize, u32 lineSpacingPercent, u32 flags, const u8* colour,
                 u32 bytesPerPixel, u8* bufferStart, u32 bufferLength, u32 rowBytes, const u8* origin, u32 xOffset);
  // Draws `text` as renderText draws it into a picture `reduction` times
  // as wide and high as the buffer, and blends that picture reduced into
  // the buffer: each buffer pixel takes the mean coverage of its
  // reduction x reduction block of the large picture (glyphs that overlap
  // add up, to full coverage at most), so a small picture keeps the large
  // one's layout without the large one's pixels. The buffer holds
  // `height` rows of `width` pixels, `rowBytes` apart; the first line's
  // baseline is row `y` and the pen starts at column `x` of the large
  // picture. Refused without drawing: no buffer or colour, a pixel size
  // other than 1, 3 or 4 bytes, rows shorter than `width` pixels, a
  // reduction of 0 or above 256, underlining (a line covers the glyphs it
  // crosses, which the reduced sums cannot tell apart), no face, a size
  // that cannot be set. A glyph that fails makes the result 0; drawing
  // goes on.
  int renderTextReduced(const CXString& text, u32 pixelSize, u32 lineSpacingPercent, u32 flags, const u8* colour,
                        u32 bytesPerPixel, u8* buffer, u32 width, u32 height, u32 rowBytes, u32 x, u32 y,
                        u32 reduction);

  // Underlines columns [fromX, toX) of the line whose baseline is
  // `baselineRow` rows below the canvas origin: the number of rows that
  // underlineRowCount gives for `thickness`, at `offset` rows above the
  // baseline (negative: below it), then offset + 1, offset - 1, offset + 2,
  // ... Each pixel takes
  // the colour at its opacity. A canvas without buffer, colour or row
  // bytes, or of another pixel size than 1, 3 or 4 bytes, gets nothing.
  static void drawLine(const tTextCanvas& canvas, int64 baselineRow, int64 fromX, int64 toX, int offset,
                       double thickness);
  // trunc(thickness), at least 1, for thicknesses from 1.01 up; else 1.
  static int underlineRowCount(double thickness);

 private:
  void closeFace();
  int startLibrary();
  int trySize(u32 pixelSize);
  int trySizesOfEveryFace(u32 pixelSize, u32* actualSize);
  int loadGlyph(unsigned short unit);
  // The layout of renderText: hands `sink` each glyph with its pen and
  // baseline (sink.drawGlyph) and, when it draws lines (Sink::kDrawsLines),
  // each underline (sink.drawLine), lines and pens counted from the first
  // baseline and column `xStart`.
  // REQUIRES: a face is open at `pixelSize`.
  template <class Sink>
  int layOutText(const CXString& text, u32 pixelSize, u32 lineSpacingPercent, u32 flags, int64 xStart, Sink& sink);

  // What the object keeps from drawing to drawing: the glyphs of the
  // current face at `pixelSize` (emptied when the face or the size is
  // another than last time) and the room for a reduced drawing's sums.
  struct tGlyphCache;
  tGlyphCache& glyphsAt(u32 pixelSize);

  // FreeType's calls, loaded on the first use (platform/imaging/freetypeLibrary.h).
  const tFreeTypeCalls* m_ft;
  FT_LibraryRec_* m_library;
  FT_FaceRec_* m_face;
  u8* m_fontData;
  u32 m_fontDataSize;
  std::unique_ptr<tGlyphCache> m_glyphs;
};

#endif  // CFREETYPE_UTILITIES_H

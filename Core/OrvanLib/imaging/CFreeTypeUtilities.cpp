// Text measuring and drawing over FreeType 2 (CFreeTypeUtilities.h). Glyphs
// are rendered one UTF-16 code unit at a time into 8-bit coverage, each
// unit once per face and size, and blended into the caller's buffer; every
// write is checked against the buffer and the pixel's row first, so
// untrusted layout never reaches outside them.

#include "CFreeTypeUtilities.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "CXString.h"
#include "IDataStream.h"
#include "platform/imaging/freetypeLibrary.h"
#include "uerErrors.h"

namespace {

constexpr unsigned short kTab = 9;
constexpr unsigned short kLineFeed = 10;
constexpr unsigned short kReturn = 13;
constexpr unsigned short kSpace = 32;
constexpr int kTabSpaces = 4;

bool isLineBreak(unsigned short unit) { return unit == kLineFeed || unit == kReturn; }

// The rows from one line's baseline to the next.
int64 lineAdvance(u32 pixelSize, u32 lineSpacingPercent) { return int64(u64(pixelSize) * lineSpacingPercent / 100); }

// Blends `colour` (bytesPerPixel bytes and an opacity) with coverage
// `value` (0..255) into the pixel's bytes.
void blendColour(u8* pixel, u32 bytesPerPixel, const u8* colour, u32 value) {
  const u32 coverage = value * colour[bytesPerPixel] / 255;
  for (u32 c = 0; c < bytesPerPixel; ++c) pixel[c] = u8((colour[c] * coverage + pixel[c] * (255 - coverage)) >> 8);
}

// Blends the canvas colour with coverage `value` (0..255) into the pixel
// `x` pixels right of the origin's column, `row` rows below the origin's
// row, when that pixel lies inside both its row and the buffer.
void blendPixel(const tTextCanvas& canvas, int64 row, int64 x, u32 value) {
  const int64 bpp = canvas.bytesPerPixel;
  const int64 originOffset = canvas.origin - canvas.start;
  const int64 originColumn = originOffset % canvas.rowBytes;
  const int64 inRow = originColumn + x * bpp;
  if (inRow < 0 || inRow + bpp > int64(canvas.rowBytes)) return;
  const int64 offset = originOffset - originColumn + row * int64(canvas.rowBytes) + inRow;
  if (offset < 0 || offset + bpp > int64(canvas.length)) return;
  blendColour(canvas.start + offset, canvas.bytesPerPixel, canvas.colour, value);
}

// An 8-bit coverage copy of a rendered glyph bitmap; null for pixel modes
// other than gray and mono.
class CCoverageBitmap {
 public:
  CCoverageBitmap(const tFreeTypeCalls& ft, FT_Library library, const FT_Bitmap& source)
      : m_ft(ft), m_library(library) {
    ft.FT_Bitmap_Init(&m_converted);
    if (source.pixel_mode == FT_PIXEL_MODE_GRAY) {
      m_bitmap = &source;
    } else if (source.pixel_mode == FT_PIXEL_MODE_MONO &&
               ft.FT_Bitmap_Convert(library, &source, &m_converted, 1) == 0) {
      // Mono converts to levels 0 and 1: full coverage is 255.
      for (unsigned i = 0; i < unsigned(std::abs(m_converted.pitch)) * m_converted.rows; ++i) {
        if (m_converted.buffer[i]) m_converted.buffer[i] = 255;
      }
      m_bitmap = &m_converted;
    }
  }
  ~CCoverageBitmap() { m_ft.FT_Bitmap_Done(m_library, &m_converted); }
  CCoverageBitmap(const CCoverageBitmap&) = delete;
  CCoverageBitmap& operator=(const CCoverageBitmap&) = delete;

  const FT_Bitmap* get() const { return m_bitmap; }

 private:
  const tFreeTypeCalls& m_ft;
  FT_Library m_library;
  FT_Bitmap m_converted;
  const FT_Bitmap* m_bitmap = nullptr;
};

}  // namespace

// A glyph as renderText draws it: its 8-bit coverage and its placement,
// rendered once and drawn wherever a text repeats it (loading and
// rendering a glyph took most of a text's drawing).
struct tRenderedGlyph {
  bool loaded = false;       // the unit, or a space in its place, loaded
  bool covered = false;      // its bitmap could be made 8-bit
  std::vector<u8> coverage;  // rows x width
  unsigned width = 0, rows = 0;
  int64 left = 0, top = 0, advance = 0;
};

// The glyphs rendered at one size of one face, kept from drawing to
// drawing: a caller that draws many texts with one object (a thumbnail a
// file) renders and hints each glyph once.
struct CFreeTypeUtilities::tGlyphCache {
  const FT_FaceRec_* face = nullptr;
  u32 pixelSize = 0;
  std::unordered_map<unsigned short, tRenderedGlyph> glyphs;
  // The sums of renderTextReduced's blocks, kept for the next drawing:
  // a new quarter megabyte for every thumbnail cost as much as its text.
  std::vector<u32> sums;
};

namespace {

// The most glyphs kept: a text of many scripts must not make the cache
// grow without bound (a glyph of a 12-pixel face is about 100 bytes).
constexpr size_t kMostKeptGlyphs = 4096;

// The face's current glyph as a tRenderedGlyph.
tRenderedGlyph renderedGlyph(const tFreeTypeCalls& ft, FT_Library library, FT_GlyphSlot glyph) {
  tRenderedGlyph rendered;
  rendered.loaded = true;
  rendered.advance = glyph->advance.x / 64;
  const CCoverageBitmap coverage(ft, library, glyph->bitmap);
  const FT_Bitmap* bitmap = coverage.get();
  if (!bitmap) return rendered;
  rendered.covered = true;
  rendered.width = bitmap->width;
  rendered.rows = bitmap->rows;
  rendered.left = glyph->bitmap_left;
  rendered.top = glyph->bitmap_top;
  rendered.coverage.resize(size_t(bitmap->width) * bitmap->rows);
  for (unsigned r = 0; r < bitmap->rows; ++r) {
    const u8* line = bitmap->buffer + int64(r) * bitmap->pitch;
    std::copy(line, line + bitmap->width, rendered.coverage.begin() + int64(r) * bitmap->width);
  }
  return rendered;
}

// Draws a glyph with its pen at `pen` on the line whose baseline is
// `baselineRow`. 0 when its bitmap could not be made 8-bit.
int drawGlyph(const tRenderedGlyph& glyph, const tTextCanvas& canvas, int64 baselineRow, int64 pen) {
  if (!glyph.covered) return 0;
  for (unsigned r = 0; r < glyph.rows; ++r) {
    const u8* line = glyph.coverage.data() + size_t(r) * glyph.width;
    const int64 row = baselineRow - glyph.top + r;
    for (unsigned col = 0; col < glyph.width; ++col) {
      if (line[col]) blendPixel(canvas, row, pen + glyph.left + col, line[col]);
    }
  }
  return 1;
}

// The row offset of the i-th underline row: offset, offset + 1, offset - 1,
// offset + 2, offset - 2, ...
int underlineRow(int offset, int i) { return (i % 2) ? offset + (i + 1) / 2 : offset - i / 2; }

// The largest reduction renderTextReduced takes: a block's sum of coverage,
// 255 x reduction^2 with no glyph over another, stays far below 2^32.
constexpr u32 kMaxReduction = 256;

bool knownPixelSize(u32 bytesPerPixel) { return bytesPerPixel == 1 || bytesPerPixel == 3 || bytesPerPixel == 4; }

// Where renderText's layout goes: blended straight into the canvas.
struct CBlendingSink {
  static constexpr bool kDrawsLines = true;
  tTextCanvas canvas;

  int drawGlyph(const tRenderedGlyph& glyph, int64 baselineRow, int64 pen) const {
    return ::drawGlyph(glyph, canvas, baselineRow, pen);
  }
  void drawLine(int64 baselineRow, int64 fromX, int64 toX, int offset, double thickness) const {
    CFreeTypeUtilities::drawLine(canvas, baselineRow, fromX, toX, offset, thickness);
  }
};

// Where renderTextReduced's layout goes: the coverage of the large
// picture summed over each block of reduction x reduction of its pixels,
// one sum a pixel of the small one, blended once all is laid out (blending
// each large pixel in turn at a fraction of its coverage would darken
// less than the mean does). It draws no underline: a line's pixels cover
// those of the glyphs it crosses, and sums cannot tell which those are.
class CReducingSink {
 public:
  static constexpr bool kDrawsLines = false;

  // A picture of width x height blocks whose first baseline lies on row
  // `y` and whose pens start at column `x` of the large picture.
  // `sums` is the caller's room for the sums, emptied here.
  CReducingSink(u32 width, u32 height, u32 reduction, u32 x, u32 y, std::vector<u32>& sums)
      : m_width(width), m_height(height), m_reduction(reduction), m_x(x), m_y(y), m_sums(sums) {
    try {
      m_sums.assign(size_t(u64(width) * height), 0);
    } catch (const std::bad_alloc&) {
      m_sums.clear();
    }
  }
  // Whether the sums could be had.
  bool valid() const { return m_sums.size() == size_t(u64(m_width) * m_height); }

  int drawGlyph(const tRenderedGlyph& glyph, int64 baselineRow, int64 pen) {
    if (!glyph.covered) return 0;
    const int64 largeWidth = int64(m_width) * m_reduction, largeHeight = int64(m_height) * m_reduction;
    const int64 firstColumn = int64(m_x) + pen + glyph.left;
    for (unsigned r = 0; r < glyph.rows; ++r) {
      const int64 largeRow = int64(m_y) + baselineRow - glyph.top + r;
      if (largeRow < 0 || largeRow >= largeHeight) continue;
      const u8* line = glyph.coverage.data() + size_t(r) * glyph.width;
      u32* const sums = m_sums.data() + size_t(u64(largeRow) / m_reduction) * m_width;
      for (unsigned col = 0; col < glyph.width; ++col) {
        const int64 largeColumn = firstColumn + col;
        if (!line[col] || largeColumn < 0 || largeColumn >= largeWidth) continue;
        // Saturating: a text of many glyphs drawn over one another must
        // not wrap round to light pixels.
        u32& sum = sums[size_t(u64(largeColumn) / m_reduction)];
        sum = u32(std::min<u64>(u64(sum) + line[col], 0xFFFFFFFFu));
      }
    }
    return 1;
  }
  // Blends each block's mean coverage into the buffer of m_height rows of
  // m_width pixels `rowBytes` apart (at least m_width pixels each).
  void blendInto(u8* buffer, u32 rowBytes, u32 bytesPerPixel, const u8* colour) const {
    const u64 area = u64(m_reduction) * m_reduction;
    for (u32 row = 0; row < m_height; ++row) {
      const u32* const sums = m_sums.data() + size_t(row) * m_width;
      u8* const line = buffer + size_t(row) * rowBytes;
      for (u32 x = 0; x < m_width; ++x) {
        if (sums[x])
          blendColour(line + size_t(x) * bytesPerPixel, bytesPerPixel, colour,
                      u32(std::min<u64>((sums[x] + area / 2) / area, 255)));
      }
    }
  }

 private:
  u32 m_width, m_height, m_reduction, m_x, m_y;
  std::vector<u32>& m_sums;
};

}  // namespace

CFreeTypeUtilities::CFreeTypeUtilities()
    : m_ft(nullptr), m_library(nullptr), m_face(nullptr), m_fontData(nullptr), m_fontDataSize(0) {}

CFreeTypeUtilities::~CFreeTypeUtilities() {
  closeFace();
  if (m_library) m_ft->FT_Done_FreeType(m_library);
}

CFreeTypeUtilities::tGlyphCache& CFreeTypeUtilities::glyphsAt(u32 pixelSize) {
  if (!m_glyphs) m_glyphs = std::make_unique<tGlyphCache>();
  if (m_glyphs->face != m_face || m_glyphs->pixelSize != pixelSize) {
    m_glyphs->glyphs.clear();
    m_glyphs->face = m_face;
    m_glyphs->pixelSize = pixelSize;
  }
  return *m_glyphs;
}

void CFreeTypeUtilities::closeFace() {
  // A face opened later may come to the same address.
  m_glyphs.reset();
  if (m_face) m_ft->FT_Done_Face(m_face);
  m_face = nullptr;
  delete[] m_fontData;
  m_fontData = nullptr;
  m_fontDataSize = 0;
}

int CFreeTypeUtilities::startLibrary() {
  if (m_library) return 1;
  CXString message;
  m_ft = freetypeCalls(&message);
  if (!m_ft) return uerNoErrorParam(2000, &message);
  return m_ft->FT_Init_FreeType(&m_library) == 0;
}

int CFreeTypeUtilities::initialize(IDataStream* stream) {
  if (!startLibrary()) return 0;
  closeFace();
  u64 size = 0;
  if (!stream || stream->getSize(&size) != 0 || size == 0 || size > 0xFFFFFFFEull) return 0;
  std::unique_ptr<u8[]> data(new (std::nothrow) u8[size]);
  if (!data) return uerNoError(1000);
  if (stream->setPos(0) != 0 || stream->read(data.get(), size) != 0) return 0;
  if (m_ft->FT_New_Memory_Face(m_library, data.get(), FT_Long(size), 0, &m_face) != 0) {
    m_face = nullptr;
    return 0;
  }
  m_fontData = data.release();
  m_fontDataSize = u32(size);
  return 1;
}

int CFreeTypeUtilities::initialize(const CXString& path) {
  if (!startLibrary()) return 0;
  closeFace();
  const char* utf8 = path.getCharBuf();
  if (!utf8 || !*utf8) return 0;
  if (m_ft->FT_New_Face(m_library, utf8, 0, &m_face) != 0) {
    m_face = nullptr;
    return 0;
  }
  return 1;
}

int CFreeTypeUtilities::trySize(u32 pixelSize) { return m_ft->FT_Set_Pixel_Sizes(m_face, 0, pixelSize) == 0; }

int CFreeTypeUtilities::trySizesOfEveryFace(u32 pixelSize, u32* actualSize) {
  static constexpr int kDeltas[] = {0, -3, -2, -1, 1, 2};
  const FT_Long faces = m_face->num_faces;
  for (FT_Long index = 0; index < faces; ++index) {
    FT_Face candidate = nullptr;
    if (m_ft->FT_New_Memory_Face(m_library, m_fontData, FT_Long(m_fontDataSize), index, &candidate) != 0) continue;
    for (int delta : kDeltas) {
      const int64 size = int64(pixelSize) + delta;
      if (size <= 0 || m_ft->FT_Set_Pixel_Sizes(candidate, 0, FT_UInt(size)) != 0) continue;
      m_ft->FT_Done_Face(m_face);
      m_face = candidate;
      *actualSize = u32(size);
      return 1;
    }
    m_ft->FT_Done_Face(candidate);
  }
  return 0;
}

int CFreeTypeUtilities::setFontSize(u32 pixelSize, u32* actualSize) {
  if (!m_library || !m_face) return 0;
  u32 taken = pixelSize;
  if (!trySize(pixelSize)) {
    const bool severalFaces = m_fontData && m_face->num_faces > 1;
    if (!(severalFaces && trySizesOfEveryFace(pixelSize, &taken))) {
      if (m_face->num_fixed_sizes < 1 || m_ft->FT_Select_Size(m_face, 0) != 0) return 0;
      taken = u32((m_face->available_sizes[0].y_ppem + 32) >> 6);
    }
  }
  if (actualSize) *actualSize = taken;
  return 1;
}

int CFreeTypeUtilities::getAscender(u32* ascender) {
  if (!m_face || !m_face->size || !ascender) return 0;
  *ascender = u32((m_face->size->metrics.ascender + 63) / 64);
  return 1;
}

// Loads and renders the glyph of `unit` into the face's slot; a unit the
// font cannot load, and a tab, become a space.
int CFreeTypeUtilities::loadGlyph(unsigned short unit) {
  if (unit != kTab && m_ft->FT_Load_Char(m_face, unit, FT_LOAD_RENDER) == 0) return 1;
  return m_ft->FT_Load_Char(m_face, kSpace, FT_LOAD_RENDER) == 0;
}

int CFreeTypeUtilities::measureText(const CXString& text, u32 pixelSize, u32 lineSpacingPercent, int* left, u32* width,
                                    u32* height, u32* actualSize, u32* ascender) {
  u32 taken = 0;
  if (!setFontSize(pixelSize, &taken)) return 0;
  const FT_Size_Metrics& metrics = m_face->size->metrics;
  const int64 advanceOfLine = lineAdvance(pixelSize, lineSpacingPercent);
  int64 totalHeight = metrics.height / 64;
  int64 penX = 0, widest = 0, smallestBearing = 0;
  int64 lastBitmapWidth = 0, lastAdvance = 0;
  bool firstOfLine = true;
  int ok = 1;
  for (u32 i = 0; i < text.length(); ++i) {
    const unsigned short unit = text.charAt(i);
    if (isLineBreak(unit)) {
      totalHeight += advanceOfLine;
      widest = std::max(widest, penX + lastBitmapWidth - lastAdvance);
      penX = lastBitmapWidth = lastAdvance = 0;
      firstOfLine = true;
      continue;
    }
    if (!loadGlyph(unit)) {
      ok = 0;
      continue;
    }
    const FT_GlyphSlot glyph = m_face->glyph;
    if (firstOfLine) smallestBearing = std::min<int64>(smallestBearing, glyph->bitmap_left);
    firstOfLine = false;
    lastAdvance = glyph->advance.x / 64;
    lastBitmapWidth = glyph->bitmap.width;
    penX += lastAdvance * (unit == kTab ? kTabSpaces : 1);
  }
  widest = std::max(widest, penX);
  if (left) *left = int(-smallestBearing);
  if (width) *width = u32(widest);
  if (height) *height = u32(totalHeight);
  if (actualSize) *actualSize = taken;
  if (ascender) *ascender = u32(metrics.ascender / 64);
  return ok;
}

int CFreeTypeUtilities::underlineRowCount(double thickness) {
  return thickness >= 1.01 ? std::max(1, int(thickness)) : 1;
}

void CFreeTypeUtilities::drawLine(const tTextCanvas& canvas, int64 baselineRow, int64 fromX, int64 toX, int offset,
                                  double thickness) {
  const u32 bpp = canvas.bytesPerPixel;
  if (!canvas.start || !canvas.colour || !canvas.rowBytes || !knownPixelSize(bpp)) return;
  const int rows = underlineRowCount(thickness);
  for (int i = 0; i < rows; ++i) {
    // Offsets count upward from the baseline, rows downward.
    const int64 row = baselineRow - underlineRow(offset, i);
    for (int64 x = fromX; x < toX; ++x) blendPixel(canvas, row, x, 255);
  }
}

template <class Sink>
int CFreeTypeUtilities::layOutText(const CXString& text, u32 pixelSize, u32 lineSpacingPercent, u32 flags,
                                   int64 xStart, Sink& sink) {
  // The underline's place and thickness, from the face's own figures when
  // it has them. The descender is negative: the thickness takes its size.
  const FT_Size_Metrics& metrics = m_face->size->metrics;
  const int64 descender = metrics.descender;
  const int64 unitsPerEm = m_face->units_per_EM;
  int underlineOffset = -int(pixelSize / 5);
  if (m_face->underline_position != 0 && unitsPerEm != 0) {
    const int64 m = ((descender / 64 + 1) / 2) * 3 + (m_face->underline_position * descender / unitsPerEm - 32) / 64;
    underlineOffset = int((m + 3) / 4);
  }
  double thickness = pixelSize / 20;
  if (m_face->underline_thickness != 0 && unitsPerEm != 0) {
    thickness = double(-descender) * m_face->underline_thickness / double(unitsPerEm) / 64.0;
  }

  const bool underline = flags & kUnderline;
  const int64 advanceOfLine = lineAdvance(pixelSize, lineSpacingPercent);
  int64 baselineRow = 0, pen = xStart, underlineStart = xStart;
  bool lineHasGlyph = false;
  auto finishLine = [&] {
    if constexpr (Sink::kDrawsLines) {
      if (underline && lineHasGlyph) sink.drawLine(baselineRow, underlineStart, pen, underlineOffset, thickness);
    }
  };
  int ok = 1;
  std::unordered_map<unsigned short, tRenderedGlyph>& rendered = glyphsAt(pixelSize).glyphs;
  for (u32 i = 0; i < text.length(); ++i) {
    const unsigned short unit = text.charAt(i);
    if (isLineBreak(unit)) {
      finishLine();
      baselineRow += advanceOfLine;
      pen = underlineStart = xStart;
      lineHasGlyph = false;
      continue;
    }
    auto found = rendered.find(unit);
    if (found == rendered.end()) {
      if (rendered.size() >= kMostKeptGlyphs) rendered.clear();
      found =
          rendered.emplace(unit, loadGlyph(unit) ? renderedGlyph(*m_ft, m_library, m_face->glyph) : tRenderedGlyph())
              .first;
    }
    const tRenderedGlyph& glyph = found->second;
    if (!glyph.loaded) {
      ok = 0;
      continue;
    }
    if (!lineHasGlyph && unit != kSpace && unit != kTab) {
      underlineStart = pen;
      lineHasGlyph = true;
    }
    for (int n = 0; n < (unit == kTab ? kTabSpaces : 1); ++n) {
      if (!sink.drawGlyph(glyph, baselineRow, pen)) ok = 0;
      pen += glyph.advance;
    }
  }
  finishLine();
  return ok;
}

int CFreeTypeUtilities::renderText(const CXString& text, u32 pixelSize, u32 lineSpacingPercent, u32 flags,
                                   const u8* colour, u32 bytesPerPixel, u8* bufferStart, u32 bufferLength, u32 rowBytes,
                                   const u8* origin, u32 xOffset) {
  if (!bufferStart || !origin || !colour || !knownPixelSize(bytesPerPixel) || !(bufferStart < origin) ||
      !(xOffset < rowBytes) || !m_face)
    return 0;
  if (!setFontSize(pixelSize, nullptr)) return 0;
  CBlendingSink sink{{bufferStart, bufferLength, rowBytes, bytesPerPixel, colour, origin}};
  return layOutText(text, pixelSize, lineSpacingPercent, flags, xOffset, sink);
}

int CFreeTypeUtilities::renderTextReduced(const CXString& text, u32 pixelSize, u32 lineSpacingPercent, u32 flags,
                                          const u8* colour, u32 bytesPerPixel, u8* buffer, u32 width, u32 height,
                                          u32 rowBytes, u32 x, u32 y, u32 reduction) {
  if (!buffer || !colour || !knownPixelSize(bytesPerPixel) || u64(width) * bytesPerPixel > rowBytes ||
      reduction == 0 || reduction > kMaxReduction || (flags & kUnderline) || u64(rowBytes) * height > 0xFFFFFFFFu ||
      !m_face)
    return 0;
  if (!setFontSize(pixelSize, nullptr)) return 0;
  CReducingSink sink(width, height, reduction, x, y, glyphsAt(pixelSize).sums);
  if (!sink.valid()) return uerNoError(1000);
  const int ok = layOutText(text, pixelSize, lineSpacingPercent, flags, 0, sink);
  sink.blendInto(buffer, rowBytes, bytesPerPixel, colour);
  return ok;
}

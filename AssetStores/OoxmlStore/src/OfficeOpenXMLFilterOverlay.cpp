// The Office Open XML filter's pictures from JPEG data with page numbers
// (OfficeOpenXMLFilterOverlay.h): decoded by the base library's JPEG
// decoder (CPixelMap), copied onto a drawing surface, the number drawn
// through CFreeTypeUtilities.

#include "OfficeOpenXMLFilterOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "CCGContextPixmap.h"
#include "CDrawingSurface.h"
#include "CFreeTypeUtilities.h"
#include "CPixelMap.h"
#include "CXString.h"
#include "FontFaceLookup.h"
#include "OfficeOpenXMLFilterTables.h"
#include "uerErrors.h"

namespace {

constexpr u32 kFirstFontSize = 10;
constexpr u32 kFontSizeStep = 10;
constexpr u32 kLargestProbedNumber = 999;
constexpr double kOutlineWidth = 0.02;   // of the font size
constexpr double kBaselineLift = 0.8;    // of the font size
constexpr u32 kLineSpacingPercent = 100;

// Looked up once: the lookup reads every font folder of the system.
const std::string& numberFontFile() {
  static const std::string path = fontFileForFamily("Helvetica");
  return path;
}

// Copies the decoded picture onto the surface, as 24-bit colour whatever
// the data held (gray and CMYK pictures are converted first).
bool copyPicture(CPixelMap* map, CDrawingSurface* surface) {
  if (map->bitsPerPixel != 24 && !map->setPixelType(24, upmOrderRGB, 1, 0)) return false;
  const unsigned char* const pixels = map->lockPixels();
  if (!pixels) return false;
  for (u32 row = 0; row < map->height; ++row) {
    const unsigned char* from = pixels + u64(row) * map->rowBytes;
    u8* to = surface->bytes() + u64(row) * surface->bytesPerRow();
    for (u32 column = 0; column < map->width; ++column, from += 3, to += 4) {
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
  }
  map->unlockPixels();
  return true;
}

// Draws `text` at `fontSize` in `colour` (red, green, blue, unused byte,
// opacity) with its pen starting at column x of the baseline row.
void drawText(CFreeTypeUtilities* face, const CXString& text, u32 fontSize, const u8* colour, CDrawingSurface* surface,
              int64 x, int64 baselineRow) {
  const int64 column = std::clamp<int64>(x, 0, int64(surface->width()) - 1);
  const int64 row = std::clamp<int64>(baselineRow, 0, int64(surface->height()) - 1);
  u8* const start = surface->bytes();
  const u32 length = surface->bytesPerRow() * surface->height();
  face->renderText(text, fontSize, kLineSpacingPercent, 0, colour, 4, start, length, surface->bytesPerRow(),
                   start + row * surface->bytesPerRow(), u32(column));
}

// The number, outlined then filled, centred over the surface.
void drawNumber(CFreeTypeUtilities* face, u32 format, u32 pageNumber, CDrawingSurface* surface) {
  const u32 fontSize = pageNumberFontSize(face, surface->width(), surface->height(), pageNumber);
  const CXString text(std::to_string(pageNumber).c_str());
  int left = 0;
  u32 width = 0, height = 0, actual = 0, ascender = 0;
  face->measureText(text, fontSize, kLineSpacingPercent, &left, &width, &height, &actual, &ascender);
  const int64 x = (int64(surface->width()) - int64(width)) / 2 + left;
  const int64 baseline =
      int64(surface->height()) - std::llround((double(surface->height()) - kBaselineLift * fontSize) / 2);
  // The outline: the number in white shifted by the line width each way,
  // under the fill.
  const int64 outline = std::llround(kOutlineWidth * fontSize);
  if (outline > 0) {
    const u8 white[5] = {255, 255, 255, 0, kOOXMLNumberOpacity};
    for (const int64 dx : {-outline, outline}) drawText(face, text, fontSize, white, surface, x + dx, baseline);
    for (const int64 dy : {-outline, outline}) drawText(face, text, fontSize, white, surface, x, baseline + dy);
  }
  const tOOXMLNumberColour fill = pageNumberColour(format);
  const u8 colour[5] = {fill.red, fill.green, fill.blue, 0, kOOXMLNumberOpacity};
  drawText(face, text, fontSize, colour, surface, x, baseline);
}

}  // namespace

tOOXMLNumberColour pageNumberColour(u32 format) {
  switch (format) {
    case kOOXMLFormatSlide:
      return {220, 75, 0};
    case kOOXMLFormatSheet:
      return {110, 150, 70};
    case kOOXMLFormatXPSPage:
      return {0, 133, 186};
    default:
      return {179, 179, 179};
  }
}

u32 pageNumberFontSize(CFreeTypeUtilities* face, u32 width, u32 height, u32 pageNumber) {
  const CXString probe(pageNumber <= kLargestProbedNumber ? "444" : std::to_string(pageNumber).c_str());
  u32 size = kFirstFontSize;
  while (size < height) {
    int left = 0;
    u32 probeWidth = 0, probeHeight = 0, actual = 0, ascender = 0;
    if (!face->measureText(probe, size, kLineSpacingPercent, &left, &probeWidth, &probeHeight, &actual, &ascender) ||
        probeWidth >= width) {
      break;
    }
    size += kFontSizeStep;
  }
  return size;
}

int pictureFromJPEG(const void* jpeg, u32 size, u32 format, u32 pageNumber, CCGContextPixmap** out) {
  *out = nullptr;
  CPixelMap map;
  if (!jpeg || !map.newPixelMapFromJPEG(jpeg, size, upmAlignByte, 0, 0)) return 0;
  CCGContextPixmap* pixmap = nullptr;
  if (!CCGContextPixmap::newObject(map.width, map.height, &pixmap)) return 0;
  CDrawingSurface* surface = nullptr;
  if (!pixmap->getCGContext(&surface) || !copyPicture(&map, surface)) {
    if (surface) surface->release();
    pixmap->ExternalRelease();
    return 0;
  }
  if (pageNumber) {
    CuerSilentScope silent;
    CFreeTypeUtilities face;
    if (!numberFontFile().empty() && face.initialize(CXString(numberFontFile().c_str())))
      drawNumber(&face, format, pageNumber, surface);
  }
  surface->release();
  *out = pixmap;
  return 1;
}

// Text watermarks on the canvas (CWatermarkPixmap::addText,
// WatermarkPixmap.h): measured and drawn through FreeType, in the embedded
// font when the parameters carry one, else in the system font that the
// face name matches. The whole picture is drawn in memory and written back.

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "CFreeTypeUtilities.h"
#include "WatermarkParameters.h"
#include "WatermarkPixmap.h"
#include "uerErrors.h"

namespace {

// Line spacing of the drawn text, in percent of the size.
constexpr u32 kLineSpacing = 110;

struct tTextMetrics {
  u32 width = 0;  // including how far glyphs reach left of the pen
  u32 height = 0;
  int left = 0;
  u32 usedSize = 0;
  u32 ascender = 0;
};

bool measure(CFreeTypeUtilities* engine, const CXString& text, u32 size, tTextMetrics* out) {
  u32 width = 0;
  const bool measured =
      engine->measureText(text, size, kLineSpacing, &out->left, &width, &out->height, &out->usedSize, &out->ascender);
  out->width = width + u32(std::max(out->left, 0));
  return measured;
}

// The size at which the text fills the W x H picture as far as it can.
bool fitSize(CFreeTypeUtilities* engine, const CXString& text, u32 width, u32 height, u32* size,
             tTextMetrics* metrics) {
  if (metrics->width == 0 || metrics->height == 0) return true;
  const double scale = std::min(double(width) / (double(metrics->width) / *size),
                                double(height) / (double(metrics->height) / *size));
  // A text is taller than its size, so a size above the picture's height
  // cannot fit; nor is any font drawn larger than its largest size. The
  // bound keeps a tiny text on a large picture from asking FreeType for
  // glyphs of gigabytes.
  const double largest = double(std::min<u32>(std::max<u32>(height, 1), CTextFont::kLargestSize));
  *size = u32(std::max(1.0, std::trunc(std::min(scale, largest))));
  if (!measure(engine, text, *size, metrics)) return false;
  *size = metrics->usedSize;
  if (width < metrics->width || height < metrics->height) {
    // Shrink until it fits inside or the face takes no smaller size.
    while (*size > 1 && !(width > metrics->width && height > metrics->height)) {
      tTextMetrics smaller;
      if (!measure(engine, text, *size - 1, &smaller)) return false;
      // A face of fixed sizes may not take a smaller one.
      if (smaller.usedSize >= *size) break;
      *size = smaller.usedSize;
      *metrics = smaller;
    }
    return true;
  }
  if (width > metrics->width && height > metrics->height) {
    // Grow until it no longer fits, then take the size before.
    for (;;) {
      tTextMetrics larger;
      if (!measure(engine, text, *size + 1, &larger)) return false;
      if (larger.usedSize <= *size) break;
      if (larger.width > width || larger.height > height) break;
      *size = larger.usedSize;
      *metrics = larger;
    }
  }
  return true;
}

// Offset of a block of `block` units in `room` units at column or row
// `part` (0 start, 1 middle, 2 end); 0 when it does not fit.
u32 offsetIn(u32 room, u32 block, u32 part) {
  if (block > room) return 0;
  return part == 0 ? 0 : part == 1 ? (room - block) / 2 : room - block;
}

}  // namespace

int CWatermarkPixmap::addText(const CXString& text, u32 opacity, tTextPosition position, int fitToImage,
                              const CTextFont& font) {
  if (m_depth != 24 && m_depth != 32) {
    CXString cause((std::to_string(m_depth) + " bits per pixel").c_str());
    uerNoErrorParam(kWatermarkError, &cause);
    return 0;
  }
  CFreeTypeUtilities engine;
  int opened = 0;
  {
    CuerSilentScope silent;
    opened = font.getFreeTypeFont(&engine) || font.getSystemFont(&engine);
  }
  return opened && drawText(&engine, text, opacity, position, fitToImage, font);
}

int CWatermarkPixmap::drawText(CFreeTypeUtilities* engine, const CXString& text, u32 opacity,
                               tTextPosition position, int fitToImage, const CTextFont& font) {
  const u64 total = u64(m_height) * rowBytes();
  if (total > 0xFFFFFFFEu) return 0;
  std::vector<u8> pixels;
  try {
    pixels.resize(total);
  } catch (const std::bad_alloc&) {
    return uerNoError(1000);
  }
  if (m_store->setPos(0) != kcomSuccess || m_store->read(pixels.data(), total) != kcomSuccess) return 0;
  u32 size = std::max<u32>(font.getSize(), 1);
  tTextMetrics metrics;
  if (!measure(engine, text, size, &metrics)) return 0;
  size = metrics.usedSize;
  if (fitToImage && !fitSize(engine, text, m_width, m_height, &size, &metrics)) return 0;
  const u32 color = font.getColor();
  const u32 bytesPerPixel = m_depth / 8;
  // The pixel's bytes (a drawn pixel of a 32-bit canvas is opaque), then
  // the opacity.
  const u8 alpha = u8(u8(opacity) * 255 / 100);
  const u8 colour[5] = {u8(color >> 16), u8(color >> 8), u8(color), bytesPerPixel == 4 ? u8(255) : alpha, alpha};
  const u32 column = position <= 8 ? position % 3 : 0;
  const u32 row = position <= 8 ? position / 3 : 0;
  const u32 x = offsetIn(m_width, metrics.width, column);
  const u32 y = offsetIn(m_height, metrics.height, row);
  const u64 baseline = std::min<u64>(u64(y) + metrics.ascender, m_height - 1);
  const u32 pen = std::min<u32>(x + u32(std::max(metrics.left, 0)), m_width - 1);
  const u32 flags = font.getStyle() & CTextFont::kUnderline ? CFreeTypeUtilities::kUnderline : 0;
  engine->renderText(text, size, kLineSpacing, flags, colour, bytesPerPixel, pixels.data(), u32(total),
                     u32(rowBytes()), pixels.data() + baseline * rowBytes(), pen);
  return m_store->setPos(0) == kcomSuccess && m_store->write(pixels.data(), total) == kcomSuccess;
}

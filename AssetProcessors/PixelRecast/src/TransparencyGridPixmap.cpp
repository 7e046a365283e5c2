// The transparency grid pixmap (TransparencyGridPixmap.h).

#include "TransparencyGridPixmap.h"

#include <algorithm>
#include <new>

#include "IPixmapPart.h"
#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

// Presents a source pixmap with alpha as an opaque one, blended over a two-colour checkerboard as
// pixels are requested. newObject checks the source, fixes size and depth and allocates a buffer
// for one source row. getPixelsInRect then fetches each row into that buffer and has compositeRow
// blend it into the caller's memory. Every row read overwrites the shared buffer, so a row must be
// composited before the next is fetched.
bool isGray(u32 color) { return (color >> 16 & 0xFF) == (color & 0xFF) && (color >> 8 & 0xFF) == (color & 0xFF); }

// Channel v of alpha a/255 over the grid's channel g.
u8 over(unsigned v, double a, unsigned g) { return u8(std::clamp(v * a + g * (1 - a), 0.0, 255.0)); }

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CTransparencyGridPixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CTransparencyGridPixmap, IID_IPixmap, IPixmap)
ORVAN_END_INTERFACE_MAP()

CTransparencyGridPixmap::CTransparencyGridPixmap(IPixmap* pixmap, unsigned sourceBits, unsigned width, unsigned height,
                                                 unsigned squareSize, u32 color1, u32 color2)
    : m_source(pixmap),
      m_sourceBits(sourceBits),
      m_outputBits(sourceBits == 16 && isGray(color1) && isGray(color2) ? 8 : 24),
      m_width(width),
      m_height(height),
      m_squareSize(squareSize),
      m_colors{color1 & 0xFFFFFF, color2 & 0xFFFFFF} {
  // Balanced by the decrease in the destructor, so the module counts as in use while a grid
  // exists.
  increaseModuleUsage(__FILE__, __LINE__);
}

CTransparencyGridPixmap::~CTransparencyGridPixmap() { decreaseModuleUsage(__FILE__, __LINE__); }

int CTransparencyGridPixmap::newObject(IPixmap* pixmap, unsigned squareSize, u32 color1, u32 color2, IPixmap** out) {
  *out = nullptr;
  unsigned bits = 0, width = 0, height = 0;
  // A square of no pixels has no index to alternate by.
  if (!pixmap || squareSize == 0 || pixmap->getInfo(&bits, &width, &height) != kcomSuccess) return 0;
  // In both depths the last byte of a pixel is its alpha, which compositeRow relies on.
  if (bits != 32 && bits != 16) return 0;
  auto* grid = new (std::nothrow) CTransparencyGridPixmap(pixmap, bits, width, height, squareSize, color1, color2);
  if (!grid) return uerNoError(1000);
  // Sized for a full row at the source's depth; getPixelsInRect keeps right within m_width, so a
  // requested part of a row fits.
  grid->m_row.reset(new (std::nothrow) u8[pixmapRowBytes(width, bits) + 1]);
  // Without a row buffer the query is skipped, *out stays null and the release below ends the
  // object.
  if (grid->m_row) grid->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out));
  // Drops the creation reference; after a successful query the caller's reference is the one that
  // remains.
  grid->ExternalRelease();
  return *out ? 1 : uerNoError(1000);
}

int CTransparencyGridPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                             unsigned bufferSize, void* pixels) {
  u8* const buffer = static_cast<u8*>(pixels);
  if (!buffer || left > right || top > bottom || right > m_width || bottom > m_height) return 0;
  const u64 rowBytes = pixmapRowBytes(right - left, m_outputBits);
  // The product is taken in 64 bits, so a tall rectangle cannot wrap to a small size and pass.
  if (rowBytes * (bottom - top) > bufferSize) return 0;
  // A rectangle of no columns succeeds without touching the source; one of no rows does so by
  // skipping the loop.
  if (left == right) return 1;
  const unsigned sourceRowBytes = unsigned(pixmapRowBytes(right - left, m_sourceBits));
  for (unsigned y = top; y < bottom; ++y) {
    // A failure here leaves the rows above it already written in the caller's buffer.
    if (m_source->getPixelsInRect(left, y, right, y + 1, sourceRowBytes, m_row.get()) != kcomSuccess) return 0;
    compositeRow(left, right, y, buffer + (y - top) * rowBytes);
  }
  return 1;
}

void CTransparencyGridPixmap::compositeRow(unsigned left, unsigned right, unsigned y, u8* out) const {
  // Parity comes from pixmap coordinates, not from the rectangle, so separately requested parts
  // join without a break in the pattern.
  const unsigned rowParity = (y / m_squareSize) & 1;
  const unsigned sourceBytes = m_sourceBits / 8, outputBytes = m_outputBits / 8;
  for (unsigned x = left; x < right; ++x) {
    const u8* pixel = m_row.get() + u64(x - left) * sourceBytes;
    // With squares of 8, x = 9 and y = 3 give 1 ^ 0, the second colour; x = 9 and y = 8 give 1 ^
    // 1, the first.
    const u32 color = m_colors[((x / m_squareSize) & 1) ^ rowParity];
    const double alpha = pixel[sourceBytes - 1] / 255.0;
    u8* target = out + u64(x - left) * outputBytes;
    if (m_outputBits == 8) {
      // Ink 0 at alpha 100 over grid gray 100: 255 x 100/255 + 100 x 155/255 = 160.78, stored as
      // 160.
      target[0] = over(255 - pixel[0], alpha, color & 0xFF);
      continue;
    }
    for (unsigned c = 0; c < 3; ++c) {
      // GRAY+alpha holds ink: its complement is the luminance of every
      // channel.
      const unsigned value = sourceBytes == 2 ? 255 - pixel[0] : pixel[c];
      // The shifts 16, 8 and 0 pick red, green and blue from 0xRRGGBB, matching the output's byte
      // order.
      target[c] = over(value, alpha, color >> (16 - 8 * c) & 0xFF);
    }
  }
}

int CTransparencyGridPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  *bitsPerPixel = m_outputBits;
  *width = m_width;
  *height = m_height;
  return 1;
}

int CTransparencyGridPixmap::getQuality(int* quality) { return m_source->getQuality(quality) == kcomSuccess; }

int CTransparencyGridPixmap::setQuality(int quality) { return m_source->setQuality(quality) == kcomSuccess; }

ORVAN_IMPLEMENT_IPIXMAP_PART(CTransparencyGridPixmap)

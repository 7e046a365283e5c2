// CPixelMap: description, life cycle, locking and row padding (CPixelMap.h).
// The depth conversions are in upmDepthConversion.cpp, the level stretch
// and measurement in upmLevels.cpp.
//
// Image dimensions come from untrusted files, so every size is computed in
// 64 bits and checked before it is stored in a 32-bit field or allocated.

#include "CPixelMap.h"

#include <cassert>
#include <cstring>

#include "ommMemory.h"
#include "ummHandles.h"
#include "upmHelpers.h"

namespace {

// The order must be a concrete one, so initPixelMap replaces upmOrderDefault first. upmOrder16Alt
// and upmOrderBGR are listed at no depth, so no map can be described with them.
bool acceptedPair(u32 bits, upmSampleOrder order) {
  switch (bits) {
    case 1:
    case 2:
    case 4:
      return order == upmOrderBits;
    case 8:
      return order == upmOrderByte;
    case 16:
      return order == upmOrder16;
    case 24:
      return order == upmOrderRGB || order == upmOrderLab;
    case 32:
      return order == upmOrderRGBA || order == upmOrderCMYK || order == upmOrder32Alt;
    case 40:
      return order == upmOrder40;
    default:
      return false;
  }
}

// isColor matters only at 8 bits. The map merely points at these shared tables and never frees
// them.
const upmColorTabEntry* colorTableOf(u32 bits, int isColor) {
  switch (bits) {
    case 1:
      return theBwTab;
    case 2:
      return the4GraysTab;
    case 4:
      return the16GraysTab;
    case 8:
      return isColor ? the256ColorsTab : the256GraysTab;
    default:
      return nullptr;
  }
}

// The order alone cannot tell 1, 2 and 4 bits apart: upmOrderBits serves all three and counts as 1
// here.
u32 bitsOfOrder(upmSampleOrder order) {
  switch (order) {
    case upmOrderBits:
      return 1;
    case upmOrderByte:
      return 8;
    case upmOrder16:
    case upmOrder16Alt:
      return 16;
    case upmOrderRGB:
    case upmOrderBGR:
      return 24;
    default:
      return 32;
  }
}

// The description fields of a map, saved so that a failed re-description can
// be undone.
struct Description {
  u32 width, height, bitsPerPixel;
  upmSampleOrder sampleOrder;
  upmAlignment alignment;
  u32 rowBytes;
  int isColor, hasColorTable;
  const upmColorTabEntry* colorTable;
  // Saved as well because initPixelMap sets it to zero. The pixel handle is left out: setPixelMap
  // keeps it, and takeOver moves it separately.
  int lockCount;

  explicit Description(const CPixelMap& m)
      : width(m.width),
        height(m.height),
        bitsPerPixel(m.bitsPerPixel),
        sampleOrder(m.sampleOrder),
        alignment(m.alignment),
        rowBytes(m.rowBytes),
        isColor(m.isColor),
        hasColorTable(m.hasColorTable),
        colorTable(m.colorTable),
        lockCount(m.lockCount) {}

  void restore(CPixelMap* m) const {
    m->width = width;
    m->height = height;
    m->bitsPerPixel = bitsPerPixel;
    m->sampleOrder = sampleOrder;
    m->alignment = alignment;
    m->rowBytes = rowBytes;
    m->isColor = isColor;
    m->hasColorTable = hasColorTable;
    m->colorTable = colorTable;
    m->lockCount = lockCount;
  }
};

}  // namespace

CPixelMap::CPixelMap()
    : width(0),
      height(0),
      bitsPerPixel(0),
      sampleOrder(upmOrderDefault),
      alignment(upmAlignByte),
      rowBytes(0),
      isColor(0),
      hasColorTable(0),
      colorTable(nullptr),
      lockCount(0),
      pixels(nullptr) {}

CPixelMap::~CPixelMap() { disposePixelMap(); }

// Rounds a row up to whole bytes, 16-bit or 32-bit units. Three pixels of 24 bits are 72 bits: 9
// bytes, 10 with upmAlign16, 12 with upmAlign32. Even the largest 32-bit factors leave room in 64
// bits for the rounding term.
u64 CPixelMap::calculateRowBytes(u32 width, u32 bits, upmAlignment alignment) {
  const u64 rowBits = u64(width) * bits;
  switch (alignment) {
    case upmAlign16:
      return (rowBits + 15) / 16 * 2;
    case upmAlign32:
      return (rowBits + 31) / 32 * 4;
    default:
      return (rowBits + 7) / 8;
  }
}

u64 CPixelMap::calculateRowBytes(u32 width, upmSampleOrder order, upmAlignment alignment) {
  return calculateRowBytes(width, bitsOfOrder(order), alignment);
}

int CPixelMap::initPixelMap(CPixelMap* map, u32 width, u32 height, u32 bits, upmSampleOrder order,
                            upmAlignment alignment, int isColor, int hasColorTable) {
  if (order == upmOrderDefault) order = upmDefaultOrder(bits);
  if (alignment > upmAlign32 || !acceptedPair(bits, order)) return 0;
  // Colour needs at least 8 bits a pixel, a colour table at most 8.
  if ((isColor && bits < 8) || (hasColorTable && bits > 8)) return 0;
  const u64 rowBytes = calculateRowBytes(width, bits, alignment);
  if (rowBytes > 0xFFFFFFFFu) return 0;

  map->width = width;
  map->height = height;
  map->bitsPerPixel = bits;
  map->sampleOrder = order;
  map->alignment = alignment;
  map->rowBytes = u32(rowBytes);
  map->lockCount = 0;
  map->isColor = isColor;
  // The parameter is only checked above; the field follows the depth, so an 8-bit map gets 1 even
  // when the caller passed 0.
  map->hasColorTable = bits <= 8 ? 1 : 0;
  map->colorTable = colorTableOf(bits, isColor);
  // A refusal here comes after the fields were written, unlike the earlier ones, which leave the
  // map untouched. That is why setPixelMap keeps a copy to restore.
  return upmImageFits(height, rowBytes);
}

int CPixelMap::newPixelMap(u32 width, u32 height, u32 bits, upmSampleOrder order, upmAlignment alignment, int isColor,
                           int hasColorTable) {
  // The old pixels go before the new description is checked, so a failure leaves the map without
  // pixels and no pointer from lockPixels may still be in use.
  assert(lockCount == 0);
  disposePixelMap();
  if (!initPixelMap(this, width, height, bits, order, alignment, isColor, hasColorTable)) return 0;
  // The product is computed in 32 bits and relies on the upmImageFits check at the end of
  // initPixelMap.
  return ommNewHdl(height * rowBytes, 0, &pixels);
}

// Re-describes the map around its existing handle, which is resized, or allocated when there is
// none. The bytes are not rearranged for the new row length, as setAlignment does.
int CPixelMap::setPixelMap(u32 width, u32 height, u32 bits, upmSampleOrder order, upmAlignment alignment, int isColor,
                           int hasColorTable) {
  const Description old(*this);
  if (initPixelMap(this, width, height, bits, order, alignment, isColor, hasColorTable)) {
    const u32 size = height * rowBytes;
    if (pixels ? ommResizeHdl(pixels, size) : ommNewHdl(size, 0, &pixels)) return 1;
  }
  // A description whose pixels do not fit the handle must never stay.
  old.restore(this);
  return 0;
}

// Frees only the pixels; the description fields keep their values. Calling it on a map without
// pixels does nothing.
int CPixelMap::disposePixelMap() {
  if (pixels) ommDisposeHdl(pixels);
  pixels = nullptr;
  return 1;
}

// A source without pixels counts as success and leaves the target as it was. Otherwise the target
// loses its old pixels even if the copy fails, and starts with no locks.
int CPixelMap::createCopy(CPixelMap* target) const {
  if (!pixels) return 1;
  if (!target->newPixelMap(width, height, bitsPerPixel, sampleOrder, alignment, isColor, hasColorTable)) return 0;
  if (ummCopyHandle(pixels, target->pixels)) return 1;
  target->disposePixelMap();
  return 0;
}

unsigned char* CPixelMap::lockPixels() {
  if (!pixels) return nullptr;
  // Locks nest: only the step from 0 to 1 locks the handle, and only the step back to 0 in
  // unlockPixels unlocks it. The returned pointer is good until then.
  if (lockCount++ == 0) ommSetHdlLock(pixels, 1);
  return *pixels;
}

void CPixelMap::unlockPixels() {
  assert(lockCount > 0);
  // Where assert is compiled out, this keeps an extra unlock from driving the count below zero.
  if (!pixels || lockCount <= 0) return;
  if (--lockCount == 0) ommSetHdlLock(pixels, 0);
}

// Changes the row padding in place, keeping the pixels. The new size is checked before any row
// moves, so a refusal changes nothing.
int CPixelMap::setAlignment(upmAlignment newAlignment) {
  assert(lockCount == 0);
  if (newAlignment > upmAlign32) return 0;
  const u64 newRowBytes64 = calculateRowBytes(width, bitsPerPixel, newAlignment);
  if (!upmImageFits(height, newRowBytes64)) return 0;
  const u32 newRowBytes = u32(newRowBytes64);
  const u32 newSize = height * newRowBytes;

  if (pixels && newRowBytes < rowBytes) {
    // Rows move towards the start, so the first goes first and none lands on a row still to be
    // read: from 12 to 9 bytes, row 1 moves from 12 to 9, then row 2 from 24 to 18. This must
    // precede the resize, which cuts off the end.
    for (u32 y = 1; y < height; ++y)
      std::memmove(*pixels + u64(y) * newRowBytes, *pixels + u64(y) * rowBytes, newRowBytes);
    if (!ommResizeHdl(pixels, newSize)) {
      // Put the rows back; only padding was overwritten.
      for (u32 y = height; y-- > 1;)
        std::memmove(*pixels + u64(y) * rowBytes, *pixels + u64(y) * newRowBytes, newRowBytes);
      return 0;
    }
  } else if (pixels && newRowBytes > rowBytes) {
    // Growing needs the room before the rows spread out. The loop reads *pixels afresh afterwards,
    // since a resize may move the block.
    if (ommGetHdlSize(pixels) < newSize && !ommResizeHdl(pixels, newSize)) return 0;
    // The last row goes first, as each new position may cover old rows after it. Row 0 stays in
    // place but still needs its padding cleared.
    for (u32 y = height; y-- > 0;) {
      unsigned char* row = *pixels + u64(y) * newRowBytes;
      std::memmove(row, *pixels + u64(y) * rowBytes, rowBytes);
      std::memset(row + rowBytes, 0, newRowBytes - rowBytes);
    }
  }
  // Set last because the moves above need the old row length. When both lengths are equal, as for
  // four 24-bit pixels at 12 bytes, only the alignment changes.
  rowBytes = newRowBytes;
  alignment = newAlignment;
  return 1;
}

// `other` must be a different map, since this one's pixels are freed first. The lock count comes
// along with the handle it describes.
void CPixelMap::takeOver(CPixelMap* other) {
  disposePixelMap();
  Description(*other).restore(this);
  pixels = other->pixels;
  // Leaves the handle with one owner, so it is disposed of once.
  other->pixels = nullptr;
}

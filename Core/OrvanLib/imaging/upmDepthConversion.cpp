// Depth conversions of pixel maps (CPixelMap.h): row expansion to 24 and 32
// bits, error-diffusion dithering, and setPixelType with its in-place steps.
//
// Pixel positions are turned into bit or byte offsets in 64 bits: a row of a
// valid map can hold more pixels than a 32-bit bit offset can address.

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CByteReader.h"
#include "CPixelMap.h"
#include "ommMemory.h"
#include "ummBits.h"
#include "upmHelpers.h"

namespace {

// Writes `value` as pixel x of `outBits` bits (up to 40), MSB-first.
void putPixel(u8* row, u32 x, u32 outBits, u32 value) {
  const u64 bit = u64(x) * outBits;
  u8* at = row + bit / 8;
  const u32 offset = u32(bit % 8);
  if (outBits <= 32) return ummPutBits(value, at, offset, outBits);
  ummPutBits(0, at, offset, outBits - 32);
  ummPutBits(value, at, offset + outBits - 32, 32);
}

void putRGB(u8* out, u8 red, u8 green, u8 blue) {
  out[0] = red;
  out[1] = green;
  out[2] = blue;
}

// The palette entry nearest to `value`; `error` receives value - entry.
u32 nearestEntry(const upmColorTabEntry* palette, u32 count, const int value[3], int error[3]) {
  u32 best = 0;
  int bestDistance = INT_MAX;
  for (u32 i = 0; i < count; ++i) {
    const int dr = value[0] - palette[i].red, dg = value[1] - palette[i].green, db = value[2] - palette[i].blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  error[0] = value[0] - palette[best].red;
  error[1] = value[1] - palette[best].green;
  error[2] = value[2] - palette[best].blue;
  return best;
}

// Each channel's nearest level, packed r x 1024 + g x 32 + b.
u32 nearestLevels(const u8* levels, u32 count, const int value[3], int error[3]) {
  u32 packed = 0;
  for (int c = 0; c < 3; ++c) {
    u32 best = 0;
    for (u32 i = 1; i < count; ++i) {
      if (std::abs(value[c] - levels[i]) < std::abs(value[c] - levels[best])) best = i;
    }
    error[c] = value[c] - levels[best];
    packed = packed * 32 + best;
  }
  return packed;
}

// Converts an 8-bit map whose every pixel's colour is an entry of the
// target's palette by table: the dithering would find each pixel's own
// colour, with no error to spread, and so write the same indexes. 0, with
// the target's pixels unspecified, at the first pixel that is no entry (a
// thumbnail already reduced to four grays is stored at 2 bits through here).
int convertByPalette(CPixelMap* source, CPixelMap* target) {
  if (source->bitsPerPixel != 8 || !source->colorTable || !target->hasColorTable || !target->colorTable ||
      target->bitsPerPixel > 8) {
    return 0;
  }
  constexpr int kNoEntry = -1;
  int entryOf[256];
  const u32 count = 1u << target->bitsPerPixel;
  for (u32 i = 0; i < 256; ++i) {
    const upmColorTabEntry& colour = source->colorTable[i];
    const int value[3] = {colour.red, colour.green, colour.blue};
    int error[3];
    const u32 entry = nearestEntry(target->colorTable, count, value, error);
    entryOf[i] = error[0] == 0 && error[1] == 0 && error[2] == 0 ? int(entry) : kNoEntry;
  }
  upmPixelsLocked from(source), to(target);
  if (!from.base() || !to.base()) return 0;
  for (u32 y = 0; y < source->height; ++y) {
    const u8* row = from.row(y);
    u8* out = to.row(y);
    for (u32 x = 0; x < source->width; ++x) {
      const int entry = entryOf[row[x]];
      if (entry == kNoEntry) return 0;
      putPixel(out, x, target->bitsPerPixel, u32(entry));
    }
  }
  return 1;
}

int expandInto(CPixelMap* source, CPixelMap* target) {
  upmPixelsLocked from(source), to(target);
  if (!from.base() || !to.base()) return 0;
  for (u32 y = 0; y < source->height; ++y) {
    expandRowToPixels24or32(from.row(y), source->width, source->bitsPerPixel, source->colorTable, source->isColor,
                            to.row(y), target->bitsPerPixel);
  }
  return 1;
}

void describeAs8BitGray(CPixelMap* map, u32 rowBytes) {
  map->bitsPerPixel = 8;
  map->sampleOrder = upmOrderByte;
  map->rowBytes = rowBytes;
  map->isColor = 0;
  map->hasColorTable = 1;
  map->colorTable = the256GraysTab;
}

}  // namespace

void expandRowToPixels24or32(const u8* row, u32 count, u32 bits, const upmColorTabEntry* colorTable, int isColor,
                             u8* out, u32 outBits) {
  const u32 step = outBits > 24 ? 4 : 3;
  for (u32 x = 0; x < count; ++x, out += step) {
    switch (bits) {
      case 1: {
        const u8 level = upmPackedPixel(row, x, 1) ? 0 : 255;
        putRGB(out, level, level, level);
        break;
      }
      case 2:
      case 4:
      case 8: {
        const upmColorTabEntry& entry = colorTable[bits == 8 ? row[x] : upmPackedPixel(row, x, bits)];
        putRGB(out, entry.red, entry.green, entry.blue);
        break;
      }
      case 16: {
        // 5 bits each of red, green and blue, or the grey level and alpha.
        const u16 pixel = CByteReader(row + u64(x) * 2, 2).readBE16();
        if (isColor) {
          putRGB(out, map5to8[(pixel >> 10) & 31], map5to8[(pixel >> 5) & 31], map5to8[pixel & 31]);
        } else {
          const u8 level = u8(255 - (pixel >> 8));
          putRGB(out, level, level, level);
          if (step == 4) out[3] = u8(pixel);
        }
        break;
      }
      case 24:
        std::memcpy(out, row + u64(x) * 3, 3);
        break;
      case 32:
        std::memcpy(out, row + u64(x) * 4, step);
        break;
      default:
        return;  // 40 bits: channels without a colour meaning
    }
  }
}

int ditherPixelData(const u8* source, u32 width, u32 height, const void* palette, u32 count, u32 cTabKind, u32 outBits,
                    u32 sourceRowBytes, u32 outRowBytes, u8* out) {
  if (width == 0 || height == 0) return 1;
  // Per pixel and channel, the error the previous row left.
  upmScratch errorRow;
  if (!errorRow.allocate(u64(width) * 3 * sizeof(int16_t))) return 0;
  int16_t* below = errorRow.as<int16_t>();
  int left[3] = {0, 0, 0};  // error of the left neighbour in this row

  for (u32 y = 0; y < height; ++y) {
    const u8* src = source + u64(y) * sourceRowBytes;
    u8* dst = out + u64(y) * outRowBytes;
    for (u32 x = 0; x < width; ++x) {
      const bool first = x == 0, last = x == width - 1;
      const int divisor = first ? 3 : last ? 5 : 6;
      int value[3];
      for (int c = 0; c < 3; ++c) {
        int sum = 2 * below[3 * u64(x) + c];
        if (!first) sum += below[3 * (u64(x) - 1) + c] + 2 * left[c];
        if (!last) sum += below[3 * (u64(x) + 1) + c];
        value[c] = std::clamp(src[3 * u64(x) + c] + sum / divisor, 0, 255);
      }
      // The left neighbour no longer needs the previous row's error above
      // it; at the start of a row the last pixel of the previous row is
      // stored.
      int16_t* done = below + 3 * (first ? u64(width) - 1 : u64(x) - 1);
      for (int c = 0; c < 3; ++c) done[c] = int16_t(left[c]);

      u32 index = 0;
      if (cTabKind == cTabPalette && count > 0) {
        index = nearestEntry(static_cast<const upmColorTabEntry*>(palette), count, value, left);
      } else if (cTabKind == cTabRamp5 && count > 0) {
        index = nearestLevels(static_cast<const u8*>(palette), count, value, left);
      } else {
        left[0] = left[1] = left[2] = 0;
      }
      putPixel(dst, x, outBits, index);
    }
  }
  return 1;
}

int CPixelMap::convertFrom24Bit(CPixelMap* source, CPixelMap* target) {
  upmPixelsLocked from(source), to(target);
  if (!from.base() || !to.base() || source->bitsPerPixel != 24) return 0;
  if (target->hasColorTable && target->colorTable) {
    return ditherPixelData(from.base(), source->width, source->height, target->colorTable, 1u << target->bitsPerPixel,
                           cTabPalette, target->bitsPerPixel, source->rowBytes, target->rowBytes, to.base());
  }
  return ditherPixelData(from.base(), source->width, source->height, map5to8, 32, cTabRamp5, target->bitsPerPixel,
                         source->rowBytes, target->rowBytes, to.base());
}

int CPixelMap::convert24to8Bit() {
  if (bitsPerPixel != 24) return 0;
  const u32 grayRowBytes = u32(calculateRowBytes(width, 8, alignment));
  upmPixelsLocked px(this);
  if (px.base()) {
    // Each gray row is written behind the part of its own row already read.
    for (u32 y = 0; y < height; ++y) {
      const u8* rgb = px.row(y);
      u8* gray = px.base() + u64(y) * grayRowBytes;
      for (u32 x = 0; x < width; ++x) gray[x] = 255 - upmLuminance(rgb + 3 * u64(x));
    }
  }
  describeAs8BitGray(this, grayRowBytes);
  return 1;
}

int CPixelMap::convert2to8Bit() {
  assert(lockCount == 0);
  if (bitsPerPixel != 2) return 0;
  const u64 grayRowBytes = calculateRowBytes(width, 8, alignment);
  if (!upmImageFits(height, grayRowBytes)) return 0;
  const u32 graySize = u32(height * grayRowBytes);
  if (pixels && ommGetHdlSize(pixels) < graySize && !ommResizeHdl(pixels, graySize)) return 0;
  upmPixelsLocked px(this);
  if (px.base()) {
    // From the last pixel backwards every gray byte lands at or behind the
    // 2-bit byte it comes from, so no unread byte is overwritten.
    for (u32 y = height; y-- > 0;) {
      const u8* packed = px.row(y);
      u8* gray = px.base() + y * grayRowBytes;
      for (u32 x = width; x-- > 0;) gray[x] = u8(85 * upmPackedPixel(packed, x, 2));
    }
  }
  describeAs8BitGray(this, u32(grayRowBytes));
  return 1;
}

int CPixelMap::setPixelType(u32 bits, upmSampleOrder order, int newIsColor, int newHasColorTable) {
  assert(lockCount == 0);
  if (!pixels) return 0;
  const upmSampleOrder resolved = order == upmOrderDefault ? upmDefaultOrder(bits) : order;
  if (bits == bitsPerPixel && resolved == sampleOrder && !newIsColor == !isColor) return 1;

  const bool toGray8 = bits == 8 && !newIsColor && (order == upmOrderDefault || order == upmOrderByte);
  if (toGray8 && bitsPerPixel == 24) return convert24to8Bit();
  if (toGray8 && bitsPerPixel == 2) return convert2to8Bit();

  CPixelMap converted;
  if (!converted.newPixelMap(width, height, bits, order, alignment, newIsColor, newHasColorTable)) return 0;
  int ok;
  if (bits == 24 || bits == 32) {
    ok = expandInto(this, &converted);
  } else {
    ok = convertByPalette(this, &converted) ||
         ((bitsPerPixel == 24 || setPixelType(24, upmOrderRGB, 1, 0)) && convertFrom24Bit(this, &converted));
  }
  takeOver(&converted);
  return ok;
}

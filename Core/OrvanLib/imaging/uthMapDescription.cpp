// Pixel maps' descriptions and bytes for the thumbnails' kept work
// (uthMapDescription.h).

#include "uthMapDescription.h"

#include <cstring>

#include "upmHelpers.h"

// The colour table is taken as a pointer, so two maps match only when they share one table, not
// merely equal entries.
tuthMapDescription tuthMapDescription::of(const CPixelMap& map) {
  return {map.width,     map.height,  map.bitsPerPixel,  map.rowBytes,  map.sampleOrder,
          map.alignment, map.isColor, map.hasColorTable, map.colorTable};
}

int tuthMapDescription::makeMap(const std::vector<u8>& bytes, CPixelMap* map) const {
  if (bytes.size() != imageBytes() ||
      !map->newPixelMap(width, height, bitsPerPixel, sampleOrder, alignment, isColor, hasColorTable)) {
    return 0;
  }
  // The new map's rowBytes must equal the described one, or the memcpy below would not fit its
  // rows. Its own colorTable stands on both sides because the described table is set only
  // afterwards.
  if (!(of(*map) == tuthMapDescription{width, height, bitsPerPixel, rowBytes, sampleOrder, alignment, isColor,
                                       hasColorTable, map->colorTable})) {
    map->disposePixelMap();
    return 0;
  }
  map->colorTable = colorTable;
  const upmPixelsLocked pixels(map);
  if (!pixels.base()) {
    map->disposePixelMap();
    return 0;
  }
  std::memcpy(pixels.base(), bytes.data(), bytes.size());
  return 1;
}

bool uthPixelBytesOf(CPixelMap* map, std::vector<u8>* bytes) {
  const upmPixelsLocked pixels(map);
  if (!pixels.base()) return false;
  // Padding at the row ends is copied too, since imageBytes counts full rows.
  bytes->assign(pixels.base(), pixels.base() + tuthMapDescription::of(*map).imageBytes());
  return true;
}

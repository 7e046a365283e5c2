// tuthMapDescription: what describes a pixel map (CPixelMap.h) besides its
// pixels, and the map's pixel bytes, for the thumbnail writer's and
// reader's kept work (uthKeptEncodings.h, uthKeptDecodings.h): two maps of
// equal descriptions and bytes are the same picture to every encoder and
// decoder.

#ifndef UTH_MAP_DESCRIPTION_H
#define UTH_MAP_DESCRIPTION_H

#include <vector>

#include "CPixelMap.h"

struct tuthMapDescription {
  u32 width, height, bitsPerPixel, rowBytes;
  upmSampleOrder sampleOrder;
  upmAlignment alignment;
  int isColor, hasColorTable;
  const upmColorTabEntry* colorTable;

  static tuthMapDescription of(const CPixelMap& map);
  // Bytes of the image: height x rowBytes.
  u64 imageBytes() const { return u64(height) * rowBytes; }
  // Gives `map`, without pixels, pixels of this description holding
  // `bytes` (imageBytes() of them): 1, or 0 with the map without pixels.
  int makeMap(const std::vector<u8>& bytes, CPixelMap* map) const;
  bool operator==(const tuthMapDescription&) const = default;
};

// The image bytes of a map with pixels into *bytes: false when its pixels
// cannot be locked.
bool uthPixelBytesOf(CPixelMap* map, std::vector<u8>* bytes);

#endif  // UTH_MAP_DESCRIPTION_H

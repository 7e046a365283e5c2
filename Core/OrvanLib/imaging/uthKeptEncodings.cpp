// The thumbnail packs the writer keeps (uthKeptEncodings.h). The pixels of
// a map sought are compared under the lock with those of each kept map of
// its description; a map of other pixels differs within its first rows.

#include "uthKeptEncodings.h"

#include <cstring>
#include <utility>

#include "upmHelpers.h"

CuthKeptEncodings& CuthKeptEncodings::shared() {
  static CuthKeptEncodings encodings;
  return encodings;
}

CuthKeptEncodings::tDescription CuthKeptEncodings::describe(const CPixelMap& map, int highQuality) {
  return {map.width,     map.height,  map.bitsPerPixel,  map.rowBytes,   map.sampleOrder,
          map.alignment, map.isColor, map.hasColorTable, map.colorTable, highQuality ? 1 : 0};
}

int CuthKeptEncodings::find(CPixelMap* map, int highQuality, IPack** pack) {
  *pack = nullptr;
  const u64 size = u64(map->height) * map->rowBytes;
  if (!map->pixels || size > kLargestImageKept) return 0;
  const tDescription sought = describe(*map, highQuality);
  const upmPixelsLocked pixels(map);
  if (!pixels.base()) return 0;
  const std::lock_guard<std::mutex> guard(m_lock);
  for (auto kept = m_kept.begin(); kept != m_kept.end(); ++kept) {
    if (!(kept->description == sought) || std::memcmp(kept->pixels.data(), pixels.base(), size) != 0) continue;
    // The pack is copied under the lock: another thread may be copying it.
    if (comFailed(kept->pack->createCopy(pack))) {
      *pack = nullptr;
      return 0;
    }
    m_kept.splice(m_kept.begin(), m_kept, kept);
    return 1;
  }
  return 0;
}

void CuthKeptEncodings::keep(CPixelMap* map, int highQuality, IPack* pack) {
  const u64 size = u64(map->height) * map->rowBytes;
  if (!pack || !map->pixels || size > kLargestImageKept) return;
  tEncoding encoding{describe(*map, highQuality), {}, {}};
  {
    const upmPixelsLocked pixels(map);
    if (!pixels.base()) return;
    encoding.pixels.assign(pixels.base(), pixels.base() + size);
  }
  if (comFailed(pack->createCopy(&encoding.pack))) return;
  const std::lock_guard<std::mutex> guard(m_lock);
  m_kept.push_front(std::move(encoding));
  if (m_kept.size() > kMostKept) m_kept.pop_back();
}

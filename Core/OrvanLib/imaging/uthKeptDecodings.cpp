// The maps the thumbnail reader keeps (uthKeptDecodings.h).

#include "uthKeptDecodings.h"

CuthKeptDecodings& CuthKeptDecodings::shared() {
  static CuthKeptDecodings decodings;
  return decodings;
}

// The first copyToBuffer call, with a null buffer, asks only for the size and the second fills the
// vector; a size that changes between them refuses the key.
bool CuthKeptDecodings::keyOf(IPack* pack, u32 maxWidth, u32 maxHeight, int withAlpha, tKey* key) {
  unsigned size = 0;
  if (comFailed(pack->copyToBuffer(nullptr, &size)) || size == 0 || size > kLargestPackKept) return false;
  key->pack.resize(size);
  if (comFailed(pack->copyToBuffer(key->pack.data(), &size)) || size != key->pack.size()) return false;
  key->maxWidth = maxWidth;
  key->maxHeight = maxHeight;
  // Any nonzero flag becomes 1, so callers passing 1 and 2 share one kept map.
  key->withAlpha = withAlpha ? 1 : 0;
  return true;
}

int CuthKeptDecodings::find(const tKey& key, CPixelMap* map) {
  const std::optional<std::shared_ptr<const tDecoded>> found = m_kept.find(key);
  return found && (*found)->description.makeMap((*found)->pixels, map);
}

void CuthKeptDecodings::keep(const tKey& key, CPixelMap* map) {
  auto decoded = std::make_shared<tDecoded>();
  decoded->description = tuthMapDescription::of(*map);
  // The size is tested before the copy: 128 x 128 pixels at 32 bits make 65536 bytes, just within
  // the limit.
  if (!map->pixels || decoded->description.imageBytes() > kLargestImageKept ||
      !uthPixelBytesOf(map, &decoded->pixels)) {
    return;
  }
  m_kept.keep(key, std::move(decoded));
}

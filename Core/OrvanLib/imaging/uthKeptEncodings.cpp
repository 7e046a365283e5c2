// The thumbnail packs the writer keeps (uthKeptEncodings.h). A key compares
// its description first; pixels of another picture differ within their
// first rows.

#include "uthKeptEncodings.h"

#include "CInterfacePtr.h"
#include "comsComponentsFactory.h"

CuthKeptEncodings& CuthKeptEncodings::shared() {
  static CuthKeptEncodings encodings;
  return encodings;
}

// Pixels are compared by content, not by address, and a key whose pixels are null equals nothing,
// itself included.
bool CuthKeptEncodings::tKey::operator==(const tKey& other) const {
  return description == other.description && highQuality == other.highQuality && pixels && other.pixels &&
         *pixels == *other.pixels;
}

bool CuthKeptEncodings::keyOf(CPixelMap* map, int highQuality, tKey* key) {
  const tuthMapDescription description = tuthMapDescription::of(*map);
  auto pixels = std::make_shared<std::vector<u8>>();
  // The size is tested before the pixels are copied, so a large map costs no copy; *key stays
  // untouched when this returns false.
  if (!map->pixels || description.imageBytes() > kLargestImageKept || !uthPixelBytesOf(map, pixels.get())) {
    return false;
  }
  *key = {description, highQuality ? 1 : 0, std::move(pixels)};
  return true;
}

// Parses the kept bytes into a new pack, which detach hands to the caller only once they have been
// read.
int CuthKeptEncodings::find(const tKey& key, IPack** pack) {
  *pack = nullptr;
  const std::optional<std::shared_ptr<const std::vector<u8>>> bytes = m_kept.find(key);
  CInterfacePtr<IPack> made;
  if (!bytes || comFailed(createRecPackInstance(&made)) ||
      comFailed(made->readFromBuffer((*bytes)->data(), unsigned((*bytes)->size())))) {
    return 0;
  }
  *pack = made.detach();
  return 1;
}

// Copies the pack's bytes instead of holding the pack, so later changes to it cannot reach what is
// kept. When the bytes cannot be read, earlier entries stay as they are.
void CuthKeptEncodings::keep(const tKey& key, IPack* pack) {
  unsigned size = 0;
  if (comFailed(pack->copyToBuffer(nullptr, &size)) || size == 0) return;
  auto bytes = std::make_shared<std::vector<u8>>(size);
  if (comFailed(pack->copyToBuffer(bytes->data(), &size)) || size != bytes->size()) return;
  m_kept.keep(key, std::move(bytes));
}

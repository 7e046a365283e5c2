// CuthKeptDecodings: the maps the reader (uthDecompressThumbnail,
// uthThumbnail.h) decoded from the latest thumbnail packs, each under the
// pack's bytes and the limits and alpha flag asked, so that a pack met
// again is not decoded again. The cataloger reads every record's
// thumbnail back to measure it, and many records hold the same pack (a
// file type's icon for each member of an archive without a picture of
// its own, the packs of CuthKeptEncodings): the decoders are
// deterministic, so a copy of the kept map is the map a new decoding
// gives.
//
// At most kMostKept maps are kept, from packs of at most kLargestPackKept
// bytes into maps of at most kLargestImageKept bytes (CRecentValues.h).
// Safe on any thread: the kept maps never change, and every caller gets
// pixels of its own.

#ifndef UTH_KEPT_DECODINGS_H
#define UTH_KEPT_DECODINGS_H

#include <memory>
#include <vector>

#include "CRecentValues.h"
#include "IPack.h"
#include "uthMapDescription.h"

class CuthKeptDecodings {
 public:
  static constexpr size_t kMostKept = 4;
  static constexpr u32 kLargestPackKept = 64 * 1024;
  static constexpr u64 kLargestImageKept = 64 * 1024;

  // A decoding asked: the pack's bytes and the reader's arguments.
  struct tKey {
    std::vector<u8> pack;
    u32 maxWidth = 0, maxHeight = 0;
    int withAlpha = 0;
    bool operator==(const tKey&) const = default;
  };

  // The reader's.
  static CuthKeptDecodings& shared();

  CuthKeptDecodings() : m_kept(kMostKept) {}
  CuthKeptDecodings(const CuthKeptDecodings&) = delete;
  CuthKeptDecodings& operator=(const CuthKeptDecodings&) = delete;

  // The key of a decoding of the pack: false when its bytes cannot be read
  // or are more than kLargestPackKept.
  static bool keyOf(IPack* pack, u32 maxWidth, u32 maxHeight, int withAlpha, tKey* key);
  // Gives `map` (without pixels) a copy of the map kept for `key`: 1, or 0
  // with the map without pixels when none is kept or it cannot be made.
  int find(const tKey& key, CPixelMap* map);
  // Keeps a copy of `map`, decoded as `key` asked, as the latest; maps of
  // more than kLargestImageKept bytes are not kept.
  void keep(const tKey& key, CPixelMap* map);

 private:
  // A decoded map's description and pixels.
  struct tDecoded {
    tuthMapDescription description;
    std::vector<u8> pixels;
  };

  CRecentValues<tKey, std::shared_ptr<const tDecoded>> m_kept;
};

#endif  // UTH_KEPT_DECODINGS_H

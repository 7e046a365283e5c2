// CuthKeptEncodings: the latest thumbnail packs the writer made
// (uthCompressThumbnail, uthThumbnail.h), each under the map and quality
// flag it was made of, so that a map met again is not encoded again. The
// cataloger writes the same picture into many records: a file type's icon
// stands for every member of an archive without a picture of its own, and
// encoding it was a tenth of such a member's time. The encoders are
// deterministic, so a pack made from the kept bytes is byte for byte the
// pack a new encoding would give.
//
// A map matches when its description (size, depth, sample order,
// alignment, row bytes, colour kind and table) and every byte of its
// pixels are the same. At most kMostKept packs are kept, of maps of at
// most kLargestImageKept bytes (CRecentValues.h). Safe on any thread: the
// kept bytes never change, and every caller gets a pack of its own.

#ifndef UTH_KEPT_ENCODINGS_H
#define UTH_KEPT_ENCODINGS_H

#include <memory>
#include <vector>

#include "CRecentValues.h"
#include "IPack.h"
#include "uthMapDescription.h"

class CuthKeptEncodings {
 public:
  static constexpr size_t kMostKept = 4;
  static constexpr u64 kLargestImageKept = 64 * 1024;

  // What decides a map's encoding: its description, the quality flag and
  // its pixels (shared, never changed).
  struct tKey {
    tuthMapDescription description;
    int highQuality;
    std::shared_ptr<const std::vector<u8>> pixels;
    bool operator==(const tKey& other) const;
  };

  // The writer's.
  static CuthKeptEncodings& shared();

  CuthKeptEncodings() : m_kept(kMostKept) {}
  CuthKeptEncodings(const CuthKeptEncodings&) = delete;
  CuthKeptEncodings& operator=(const CuthKeptEncodings&) = delete;

  // The key of the map as it is now with the flag: false when the map has
  // no pixels or more than kLargestImageKept bytes of them.
  static bool keyOf(CPixelMap* map, int highQuality, tKey* key);
  // A new pack holding the bytes kept for `key` in *pack: 1, or 0 with
  // *pack null when none are kept or the pack cannot be made.
  int find(const tKey& key, IPack** pack);
  // Keeps the bytes of `pack`, made of the map of `key`, as the latest.
  void keep(const tKey& key, IPack* pack);

 private:
  CRecentValues<tKey, std::shared_ptr<const std::vector<u8>>> m_kept;
};

#endif  // UTH_KEPT_ENCODINGS_H

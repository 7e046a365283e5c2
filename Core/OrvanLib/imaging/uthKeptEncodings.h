// CuthKeptEncodings: the latest thumbnail packs the writer made
// (uthCompressThumbnail, uthThumbnail.h), each with the map and quality
// flag it was made of, so that a map met again is not encoded again. The
// cataloger writes the same picture into many records: a file type's icon
// stands for every member of an archive without a picture of its own, and
// encoding it was a tenth of such a member's time. The encoders are
// deterministic, so a copy of the kept pack is byte for byte the pack a
// new encoding would give.
//
// A map matches when its description (size, depth, sample order,
// alignment, row bytes, colour kind and table) and every byte of its
// pixels are the same. At most kMostKept packs are kept, the latest
// first, of maps of at most kLargestImageKept bytes. Safe on any thread.

#ifndef UTH_KEPT_ENCODINGS_H
#define UTH_KEPT_ENCODINGS_H

#include <list>
#include <mutex>
#include <vector>

#include "CInterfacePtr.h"
#include "CPixelMap.h"
#include "IPack.h"

class CuthKeptEncodings {
 public:
  static constexpr unsigned kMostKept = 8;
  static constexpr u64 kLargestImageKept = 256 * 1024;

  // The writer's.
  static CuthKeptEncodings& shared();

  CuthKeptEncodings() = default;
  CuthKeptEncodings(const CuthKeptEncodings&) = delete;
  CuthKeptEncodings& operator=(const CuthKeptEncodings&) = delete;

  // A new copy of the pack kept for the map (with pixels) and flag in
  // *pack: 1, or 0 with *pack null when none is kept or the copy fails.
  int find(CPixelMap* map, int highQuality, IPack** pack);
  // Keeps a copy of `pack`, made of the map (with pixels) and flag, as the
  // latest, dropping the oldest beyond kMostKept; maps above
  // kLargestImageKept bytes are not kept, nor any when the copy fails.
  void keep(CPixelMap* map, int highQuality, IPack* pack);

 private:
  // What decides a map's encoding besides its pixels.
  struct tDescription {
    u32 width, height, bitsPerPixel, rowBytes;
    upmSampleOrder sampleOrder;
    upmAlignment alignment;
    int isColor, hasColorTable;
    const upmColorTabEntry* colorTable;
    int highQuality;
    bool operator==(const tDescription&) const = default;
  };
  struct tEncoding {
    tDescription description;
    std::vector<u8> pixels;
    CInterfacePtr<IPack> pack;
  };

  static tDescription describe(const CPixelMap& map, int highQuality);

  std::mutex m_lock;
  std::list<tEncoding> m_kept;
};

#endif  // UTH_KEPT_ENCODINGS_H

// CPictureCache: the thumbnail images (ThumbnailImages.h) the web service
// made last, each by a key of its record and the entity tag of the stored
// thumbnail it was made of, so that a thumbnail that many pages show is
// encoded once. A call looks its image up only after the user's read of
// the record gave it the tag, so the cache lets nobody see more. At most a
// given number of bytes of images is kept, the least recently used going
// first. Safe from any thread.

#ifndef VELMORA_WEB_PICTURE_CACHE_H
#define VELMORA_WEB_PICTURE_CACHE_H

#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "ThumbnailImages.h"

class CPictureCache {
 public:
  // The bytes of images kept at most (an image larger is not kept).
  explicit CPictureCache(size_t limit) : m_limit(limit) {}
  CPictureCache(const CPictureCache&) = delete;
  CPictureCache& operator=(const CPictureCache&) = delete;

  // The image kept for `key`: true, or false when none is.
  bool find(const std::string& key, tThumbnailImage* image);
  // Keeps `image` for `key`, letting go of the least recently used images
  // past the limit.
  void keep(const std::string& key, const tThumbnailImage& image);
  // The bytes of the images kept.
  size_t size() const;

 private:
  struct tEntry {
    std::string key;
    tThumbnailImage image;
  };

  const size_t m_limit;
  mutable std::mutex m_lock;
  std::list<tEntry> m_entries;  // most recently used first
  std::unordered_map<std::string, std::list<tEntry>::iterator> m_byKey;
  size_t m_size = 0;
};

#endif  // VELMORA_WEB_PICTURE_CACHE_H

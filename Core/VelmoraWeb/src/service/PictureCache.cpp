// The thumbnail images the web service keeps (PictureCache.h).

#include "service/PictureCache.h"

// Keeps recent images in a list ordered by use, with a map from key to list position, both under
// one lock. A hit moves its entry to the front, which leaves the stored iterators valid, and keep
// drops entries from the back.
bool CPictureCache::find(const std::string& key, tThumbnailImage* image) {
  std::lock_guard<std::mutex> guard(m_lock);
  const auto found = m_byKey.find(key);
  if (found == m_byKey.end()) return false;
  m_entries.splice(m_entries.begin(), m_entries, found->second);
  *image = found->second->image;
  return true;
}

void CPictureCache::keep(const std::string& key, const tThumbnailImage& image) {
  if (image.bytes.size() > m_limit) return;
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_byKey.count(key)) return;
  m_entries.push_front({key, image});
  m_byKey[key] = m_entries.begin();
  m_size += image.bytes.size();
  // The new image fits the limit by itself, so the loop ends before it reaches that front entry.
  while (m_size > m_limit) {
    m_size -= m_entries.back().image.bytes.size();
    m_byKey.erase(m_entries.back().key);
    m_entries.pop_back();
  }
}

size_t CPictureCache::size() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_size;
}

// The thumbnail source order (ThumbnailSources.h).

#include "ThumbnailSources.h"

std::vector<std::pair<int, int>> thumbnailAttempts(int source, int size) {
  std::vector<std::pair<int, int>> attempts{{source, size}};
  if (source == 0) {
    // The kept preview is asked for twice, as catalogs made before were
    // read; the readers keep no state, so it costs one more read at most.
    attempts.insert(attempts.end(), {{1, size}, {1, size}});
  } else if (source == 1) {
    attempts.emplace_back(0, 0);
  } else {
    attempts.insert(attempts.end(), {{0, 0}, {1, size}});
  }
  return attempts;
}

IPixmap* thumbnailBySourceRule(int source, int size, const tThumbnailSource& read) {
  for (const auto& [from, atSize] : thumbnailAttempts(source, size)) {
    IPixmap* pixmap = nullptr;
    if (read(from, atSize, &pixmap) && pixmap) return pixmap;
  }
  return nullptr;
}

// The order in which the FlashPix, Revit and Zeiss readers are asked for a
// thumbnail. Source 0 is a picture made from the image data, 1 the preview
// the file keeps, 2 (Zeiss only) the kept preview when its larger side
// reaches the size; the preferred source comes from the thumbnail options.

#ifndef THUMBNAIL_SOURCES_H
#define THUMBNAIL_SOURCES_H

#include <functional>
#include <utility>
#include <vector>

class IPixmap;

// (source, size) pairs in the order they are tried: the preferred source
// first, then 0 → (1, size) twice, 1 → (0, 0), any other → (0, 0), (1, size).
std::vector<std::pair<int, int>> thumbnailAttempts(int source, int size);

// A reader's way to a picture: true with the pixmap (one reference).
using tThumbnailSource = std::function<bool(int source, int size, IPixmap** pixmap)>;

// The first pixmap the attempts give, or null.
IPixmap* thumbnailBySourceRule(int source, int size, const tThumbnailSource& read);

#endif  // THUMBNAIL_SOURCES_H

// The image files of records' stored thumbnails: what a browser, a viewer
// or a contact sheet shows of a record's picture. A thumbnail field holds a
// thumbnail pack in stream byte order (uthThumbnail.h); its image is JPEG,
// or PNG where the thumbnail holds transparency, at the thumbnail's own
// size.

#ifndef THUMBNAIL_IMAGES_H
#define THUMBNAIL_IMAGES_H

#include <string>

#include "OrvanTypes.h"

class IRecord;

// The quality of the thumbnails written as JPEG (1 to 100): they are read
// once more at their own size, so that little is lost.
inline constexpr int kThumbnailImageQuality = 92;

struct tThumbnailImage {
  std::string bytes;
  bool png = false;  // else JPEG
};

// The stored bytes of the thumbnail field `field` (its short ID) of
// `record`: 1, or 0 (no error) when the record holds no value of it.
int thumbnailBytesOf(IRecord* record, u32 field, std::string* bytes);
// The image of the stored thumbnail `bytes`: 1, or 0 (no error) when they
// are no thumbnail or cannot be encoded.
int thumbnailImageOf(const std::string& bytes, tThumbnailImage* image);

#endif  // THUMBNAIL_IMAGES_H

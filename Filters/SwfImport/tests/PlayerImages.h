// Images for the player core's tests, over the C allocator and freed by
// their holder.
#pragma once

#include <memory>

#include "render/Image.h"

struct PlayerImageDeleter {
  void operator()(_ddImage* image) const;
};
using PlayerImage = std::unique_ptr<_ddImage, PlayerImageDeleter>;

void* playerImageMalloc(unsigned size);
void playerImageFree(void* p);

// An image of width x height pixels, every pixel 0 (transparent).
PlayerImage newClearedImage(int width, int height);

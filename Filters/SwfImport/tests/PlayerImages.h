// Images for the player core's tests, over the C allocator and freed by
// their holder.
#pragma once

#include <cstdint>
#include <memory>

#include "render/Image.h"

// Opaque colour words the tests draw with.
inline constexpr uint32_t kRed = 0xFF0000FF;
inline constexpr uint32_t kGreen = 0x00FF00FF;
inline constexpr uint32_t kBlue = 0x0000FFFF;

struct PlayerImageDeleter {
  void operator()(_ddImage* image) const;
};
using PlayerImage = std::unique_ptr<_ddImage, PlayerImageDeleter>;

void* playerImageMalloc(unsigned size);
void playerImageFree(void* p);

// An image of width x height pixels, every pixel 0 (transparent).
PlayerImage newClearedImage(int width, int height);

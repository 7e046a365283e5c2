// Test images over the C allocator.

#include "PlayerImages.h"

#include <cstdlib>

void* playerImageMalloc(unsigned size) { return std::malloc(size); }
void playerImageFree(void* p) { std::free(p); }

void PlayerImageDeleter::operator()(_ddImage* image) const { dd_destroyImage(image, playerImageFree); }

PlayerImage newClearedImage(int width, int height) {
  PlayerImage image(dd_newImage(width, height, playerImageMalloc));
  if (image) ddImage_clearBlack(image.get());
  return image;
}

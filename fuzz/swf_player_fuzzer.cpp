// Plays arbitrary bytes as an SWF movie: the player reads it, draws it into
// a small image and steps four frames, with the pointer moved, pressed and
// released between them, so that frame actions run on the movie's own
// clips (properties, methods, duplicates, drags, frame calls, onEnterFrame
// code) and the clips come and go as the timelines say. Destroying the
// player gives everything back through its memory list; nothing may read
// outside the bytes.
//
// Allocations are capped per input (a runaway script meets failing
// allocations within its step budget, which keeps runs short) and blocks
// above 64 MiB are refused, as a player's allocator may.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "player/Player.h"
#include "render/Image.h"

namespace {

constexpr unsigned kAllocationsPerInput = 20000;
constexpr unsigned kLargestBlock = 64u << 20;
constexpr int kFrames = 4;
unsigned g_allocationsLeft = 0;

void* cappedMalloc(unsigned size) {
  if (g_allocationsLeft == 0 || size > kLargestBlock) return nullptr;
  --g_allocationsLeft;
  return std::malloc(size);
}
void* cappedRealloc(void* p, unsigned size) { return size <= kLargestBlock ? std::realloc(p, size) : nullptr; }
void plainFree(void* p) { std::free(p); }
void quiet(const char*, ...) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  _ddImage* image = dd_newImage(32, 24, [](unsigned n) { return std::malloc(n); });
  if (image == nullptr) return 0;
  g_allocationsLeft = kAllocationsPerInput;
  _ddPlayer* player =
      dd_newPlayer_Buffer(data, static_cast<int>(size), nullptr, cappedMalloc, cappedRealloc, plainFree, quiet, quiet);
  if (player != nullptr && ddPlayer_readMovie(player) == 0) {
    ddPlayer_setImage(player, image);
    for (int frame = 0; frame < kFrames; ++frame) {
      ddPlayer_doMouseMove(player, 4 * frame, 3 * frame);
      if (frame == 1) ddPlayer_doMouseDown(player);
      if (frame == 2) ddPlayer_doMouseUp(player, 8, 6);
      ddPlayer_step(player);
    }
  }
  dd_destroyPlayer(player);
  dd_destroyImage(image, plainFree);
  return 0;
}

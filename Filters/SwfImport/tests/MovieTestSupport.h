// What the tests of the movie's definitions share: counting the blocks a
// memory list still holds, and reading a timeline frame as depth order.
#pragma once

#include <vector>

#include "movie/Timeline.h"

// One pixel in the player core's units.
inline constexpr int32_t kPx = 1024;

// Blocks handed out and not yet freed.
unsigned liveBlocks(const _MemoryIO* io);

struct PlacedItem {
  int depth;
  const _ddCharacter* character;
  bool operator==(const PlacedItem&) const = default;
};

// The items of frame in list order.
std::vector<PlacedItem> frameItems(const _ddTimeline* timeline, int frame);

#include "MovieTestSupport.h"

unsigned liveBlocks(const _MemoryIO* io) {
  unsigned n = 0;
  for (unsigned i = 0; i < io->nPtrs; ++i) n += io->ptrs[i] != nullptr ? 1 : 0;
  return n;
}

std::vector<PlacedItem> frameItems(const _ddTimeline* timeline, int frame) {
  std::vector<PlacedItem> items;
  const _ddTimelineFrame* f = ddTimeline_getFrame(timeline, frame);
  for (const _ddTimelineItem* item = f != nullptr ? f->items : nullptr; item != nullptr; item = item->next) {
    items.push_back({item->depth, item->character});
  }
  return items;
}

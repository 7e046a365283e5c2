/*
 * Builds the frames of a timeline and frees them. A new timeline already has one frame, so
 * placements have a last frame to change; ddTimeline_nextFrame copies that frame's items, and
 * placing or removing by depth afterwards leaves the earlier frame alone. Items belong to their
 * frame, while event blocks are shared between the copies and belong to the timeline. Frame
 * pointers go stale when a frame is added, since the array may move; item pointers do not.
 */
#include "movie/Timeline.h"

#include <cstring>

#include "action/Action.h"
#include "movie/LoggedArray.h"

namespace {

_ddTimelineItem* newItem(_MemoryIO* io) {
  auto* item = static_cast<_ddTimelineItem*>(io->loggedMalloc(sizeof(_ddTimelineItem), io));
  if (item == nullptr) return nullptr;
  // Leaves the links, name, character and event actions null; the fields set below are those whose
  // unset value is not zero.
  std::memset(item, 0, sizeof(*item));
  item->depth = -1;
  item->ratio = -1;
  item->clipDepth = -1;
  item->matrix = ddIdentityMatrix;
  item->cxform = ddEmptyCXform;
  return item;
}

void destroyItems(_ddTimelineItem* item, _MemoryIO* io) {
  while (item != nullptr) {
    _ddTimelineItem* next = item->next;
    dd_destroyTimelineItem(item, io);
    item = next;
  }
}

// The link that points at the first item of the frame at depth, or the end.
_ddTimelineItem** linkAtDepth(_ddTimelineFrame* frame, int depth) {
  // Returning the link and not the item lets callers insert or unlink without a special case for
  // the head. With depths 1, 3, 3, 5, asking for 3 gives the link to the first 3, and asking for 4
  // gives the link to 5.
  _ddTimelineItem** link = &frame->items;
  while (*link != nullptr && (*link)->depth < depth) link = &(*link)->next;
  return link;
}

_ddTimelineFrame* lastFrame(const _ddTimeline* timeline) {
  return timeline->nFrames > 0 ? &timeline->frames[timeline->nFrames - 1] : nullptr;
}

void unlinkFirst(_ddTimeline* timeline, int depth, const _ddCharacter* character, bool anyCharacter) {
  _ddTimelineFrame* frame = lastFrame(timeline);
  if (frame == nullptr) return;
  _ddTimelineItem** link = linkAtDepth(frame, depth);
  _ddTimelineItem* item = *link;
  // The link may lead to a deeper item: with depths 1 and 5, asking for 3 lands on 5, and nothing
  // is removed.
  if (item == nullptr || item->depth != depth) return;
  if (!anyCharacter && item->character != character) return;
  *link = item->next;
  dd_destroyTimelineItem(item, timeline->memoryIO);
}

}  // namespace

_ddTimeline* dd_newTimeline(_MemoryIO* memoryIO) {
  auto* timeline = static_cast<_ddTimeline*>(memoryIO->loggedMalloc(sizeof(_ddTimeline), memoryIO));
  if (timeline == nullptr) return nullptr;
  // The fields are set before the first frame is added, since ddTimeline_nextFrame and, on
  // failure, dd_destroyTimeline read them.
  timeline->nFrames = 0;
  timeline->frames = nullptr;
  timeline->eventBlocks = nullptr;
  timeline->nEventBlocks = 0;
  timeline->memoryIO = memoryIO;
  if (ddTimeline_nextFrame(timeline) != 0) {
    dd_destroyTimeline(timeline);
    return nullptr;
  }
  return timeline;
}

_ddTimeline* dd_newButtonTimeline(_MemoryIO* memoryIO) {
  _ddTimeline* timeline = dd_newTimeline(memoryIO);
  // One frame comes from dd_newTimeline and four from here, all empty because there is nothing to
  // copy yet. A failure sets timeline to null, which also ends the loop.
  for (int i = 0; timeline != nullptr && i < 4; ++i) {
    if (ddTimeline_nextFrame(timeline) != 0) {
      dd_destroyTimeline(timeline);
      timeline = nullptr;
    }
  }
  return timeline;
}

void dd_destroyTimeline(_ddTimeline* timeline) {
  if (timeline == nullptr) return;
  _MemoryIO* io = timeline->memoryIO;
  for (int i = 0; i < timeline->nFrames; ++i) dd_destroyTimelineFrame(&timeline->frames[i], io);
  io->loggedFree(timeline->frames, io);
  // Destroying the items above did not touch these blocks. A block not yet reached may still point
  // at one already destroyed, but its link is overwritten here and not followed.
  for (int i = 0; i < timeline->nEventBlocks; ++i) {
    timeline->eventBlocks[i]->next = nullptr;
    dd_destroyAction(timeline->eventBlocks[i], io);
  }
  io->loggedFree(timeline->eventBlocks, io);
  io->loggedFree(timeline, io);
}

// Empties the frame without freeing it, because it is an element of the timeline's array.
void dd_destroyTimelineFrame(_ddTimelineFrame* frame, _MemoryIO* memoryIO) {
  destroyItems(frame->items, memoryIO);
  dd_destroyAction(frame->actions, memoryIO);
  frame->items = nullptr;
  frame->actions = frame->lastAction = nullptr;
}

// The event actions are left alone, since copies of the item in other frames point at the same
// blocks.
void dd_destroyTimelineItem(_ddTimelineItem* item, _MemoryIO* memoryIO) {
  if (item == nullptr) return;
  memoryIO->loggedFree(item->name, memoryIO);
  memoryIO->loggedFree(item, memoryIO);
}

_ddTimelineItem* ddTimelineItem_duplicate(const _ddTimelineItem* item, _MemoryIO* memoryIO) {
  _ddTimelineItem* first = nullptr;
  _ddTimelineItem** link = &first;
  // A frame may hold thousands of layers: copied in a loop, not by recursion.
  for (; item != nullptr; item = item->next) {
    _ddTimelineItem* copy = newItem(memoryIO);
    if (copy == nullptr) {
      destroyItems(first, memoryIO);
      return nullptr;
    }
    *copy = *item;
    copy->next = nullptr;
    *link = copy;
    link = &copy->next;
    // The struct copy above has put the source's name pointer into copy. Assigning the new string
    // inside the test replaces it with null on failure, so destroyItems does not free a name that
    // still belongs to the source.
    if (item->name != nullptr && (copy->name = memoryIO->loggedStrdup(item->name, memoryIO)) == nullptr) {
      destroyItems(first, memoryIO);
      return nullptr;
    }
  }
  return first;
}

int ddTimeline_nextFrame(_ddTimeline* timeline) {
  _MemoryIO* io = timeline->memoryIO;
  _ddTimelineItem* items = nullptr;
  // A null result from the copy means failure only when there was something to copy, so an empty
  // last frame skips the call. The copy is made first, while last still points into the array that
  // the realloc may move.
  if (const _ddTimelineFrame* last = lastFrame(timeline); last != nullptr && last->items != nullptr) {
    items = ddTimelineItem_duplicate(last->items, io);
    if (items == nullptr) return -1;
  }
  const unsigned size = static_cast<unsigned>(timeline->nFrames + 1) * sizeof(_ddTimelineFrame);
  auto* frames = static_cast<_ddTimelineFrame*>(io->loggedRealloc(timeline->frames, size, io));
  if (frames == nullptr) {
    // A failed realloc leaves the old array in place, so only the copied items have to go.
    destroyItems(items, io);
    return -1;
  }
  timeline->frames = frames;
  frames[timeline->nFrames] = _ddTimelineFrame{items, nullptr, nullptr};
  ++timeline->nFrames;
  return 0;
}

_ddTimelineFrame* ddTimeline_getFrame(const _ddTimeline* timeline, int frame) {
  if (frame < 0 || frame >= timeline->nFrames) return nullptr;
  return &timeline->frames[frame];
}

_ddTimelineItem* ddTimeline_findItem(const _ddTimeline* timeline, int depth) {
  const _ddTimelineFrame* frame = lastFrame(timeline);
  for (_ddTimelineItem* item = frame != nullptr ? frame->items : nullptr; item != nullptr; item = item->next) {
    if (item->depth == depth) return item;
    if (item->depth > depth) break;
  }
  return nullptr;
}

_ddTimelineItem* ddTimeline_addItem(_ddTimeline* timeline, int depth, int frame) {
  _ddTimelineFrame* target = ddTimeline_getFrame(timeline, frame);
  if (target == nullptr) return nullptr;
  _ddTimelineItem* item = newItem(timeline->memoryIO);
  if (item == nullptr) return nullptr;
  item->depth = depth;
  // An item already at this depth ends up behind the new one, so ddTimeline_findItem and the
  // removals meet the newest first.
  _ddTimelineItem** link = linkAtDepth(target, depth);
  item->next = *link;
  *link = item;
  return item;
}

void ddTimeline_removeItem(_ddTimeline* timeline, int depth) { unlinkFirst(timeline, depth, nullptr, true); }

void ddTimeline_removeCharacter(_ddTimeline* timeline, const _ddCharacter* character, int depth) {
  unlinkFirst(timeline, depth, character, false);
}

_ddTimelineItem* ddTimeline_placeCharacter(_ddTimeline* timeline, _ddCharacter* character, int depth, _ddMatrix matrix,
                                           _ddCXform cxform, int ratio, int clipDepth) {
  // The item found may be the copy carried over from the frame before. A placement that only moves
  // it passes a null character and -1 twice, and the item then keeps its character, ratio and clip
  // depth, as well as its name and event actions.
  _ddTimelineItem* item = ddTimeline_findItem(timeline, depth);
  if (item == nullptr) item = ddTimeline_addItem(timeline, depth, timeline->nFrames - 1);
  if (item == nullptr) return nullptr;
  if (character != nullptr) item->character = character;
  item->matrix = matrix;
  item->cxform = cxform;
  if (ratio != -1) item->ratio = ratio;
  if (clipDepth != -1) item->clipDepth = clipDepth;
  return item;
}

_ddTimelineItem* ddTimeline_placeButtonCharacter(_ddTimeline* timeline, _ddCharacter* character, int state, int depth,
                                                 _ddMatrix matrix, _ddCXform cxform) {
  // The state serves directly as the frame index, so a state outside the timeline gives null.
  _ddTimelineItem* item = ddTimeline_addItem(timeline, depth, state);
  if (item == nullptr) return nullptr;
  item->character = character;
  item->matrix = matrix;
  item->cxform = cxform;
  return item;
}

int ddTimeline_addEventAction(_ddTimeline* timeline, _ddTimelineItem* item, int event, _ddAction* action) {
  _MemoryIO* io = timeline->memoryIO;
  if (action == nullptr) return -1;
  // The append comes before any linking, so a failure leaves the item's chain unchanged.
  _ddAction** slot = event >= 0 && event < ddTimelineEventCount
                         ? ddLoggedArray_append(&timeline->eventBlocks, &timeline->nEventBlocks, io)
                         : nullptr;
  if (slot == nullptr) {
    dd_destroyAction(action, io);
    return -1;
  }
  *slot = action;
  // Newest first: adding A and then B leaves the chain as B, A. Copies of the item made before
  // this call still start at their old head.
  action->next = item->eventActions[event];
  item->eventActions[event] = action;
  return 0;
}

void ddTimeline_addAction(_ddTimeline* timeline, _ddAction* action) {
  _ddTimelineFrame* frame = lastFrame(timeline);
  if (frame == nullptr || action == nullptr) return;
  // lastAction is null as long as the frame has no actions; keeping it saves a walk along the
  // whole chain at each append.
  if (frame->lastAction == nullptr) {
    frame->actions = action;
  } else {
    frame->lastAction->next = action;
  }
  // The chain given may be longer than one block.
  while (action->next != nullptr) action = action->next;
  frame->lastAction = action;
}

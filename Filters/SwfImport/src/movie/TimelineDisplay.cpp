/*
 * Brings a display list to one frame of a timeline and hands a frame's actions to the player.
 * Clips and buttons share showFrame, with a DisplayOwner supplying the list and the way to add to
 * it. Each item updates the drawable at its depth, or replaces it when the character differs, and
 * marks it; the pass ends by removing what stayed unmarked.
 */
#include "movie/TimelineDisplay.h"

#include "display/DisplayList.h"
#include "display/DrawButton.h"
#include "display/DrawClip.h"
#include "display/DrawMorph.h"
#include "movie/MovieClip.h"
#include "movie/Timeline.h"
#include "player/Player.h"

namespace {

void warnFrame(const _ddTimeline* timeline) { timeline->memoryIO->warningFunc("frameNum > timeline->nFrames"); }

// Who holds the display list being brought to a frame, and how it adds.
struct DisplayOwner {
  _ddDisplayList* list;
  // The function casts owner back to its real type, so the two have to match: addToClip with a
  // clip, addToButton with a button.
  _ddDrawable* (*add)(_ddPlayer* player, void* owner, const _ddTimelineItem* item);
  void* owner;
};

_ddDrawable* addToClip(_ddPlayer* player, void* owner, const _ddTimelineItem* item) {
  return ddDrawClip_addDisplayItem(player, static_cast<_ddDrawClip*>(owner), item->character, item->depth, item->name,
                                   item->clipDepth);
}

_ddDrawable* addToButton(_ddPlayer* player, void* owner, const _ddTimelineItem* item) {
  return ddDrawButton_addDisplayItem(player, static_cast<_ddDrawButton*>(owner), item->character, item->depth,
                                     item->clipDepth);
}

// Brings the drawable at the item's depth to the item; answers it, or null
// when the item shows nothing.
_ddDrawable* showItem(_ddPlayer* player, const DisplayOwner& owner, const _ddTimelineItem* item, bool* added) {
  _ddDrawable* d = ddDisplayList_drawableAtLevel(owner.list, item->depth);
  *added = false;
  // The same character keeps its drawable, so its state carries on from frame to frame; a drawable
  // of another character has to make room first.
  if (d != nullptr && d->character != item->character) {
    ddDisplayList_removeDrawableAtLevel(player, owner.list, item->depth);
    d = nullptr;
  }
  if (d == nullptr) {
    // A null character does not match a drawable that has one, so such an item first clears its
    // depth and then ends here.
    if (item->character == nullptr) return nullptr;
    d = owner.add(player, owner.owner, item);
    if (d == nullptr) return nullptr;
    *added = true;
  }
  ddDrawable_setMatrix(d, item->matrix);
  ddDrawable_setCXform(d, item->cxform, 1);
  // A ratio of -1 leaves the morph at the ratio it already has.
  if (d->type == ddDrawableMorph && item->ratio != -1) {
    ddDrawMorph_setRatio(reinterpret_cast<_ddDrawMorph*>(d), item->ratio);
  }
  // Without the mark, the ddDisplayList_clearUnmarked call that ends showFrame would take the
  // drawable away again.
  d->flags |= ddDrawableMarked;
  return d;
}

// The frame's items onto the owner's list; stepClips: a new clip also runs
// its first step, as on a clip's timeline.
void showFrame(_ddPlayer* player, const _ddTimelineFrame* frame, const DisplayOwner& owner, bool stepClips) {
  for (const _ddTimelineItem* item = frame->items; item != nullptr; item = item->next) {
    bool added = false;
    _ddDrawable* d = showItem(player, owner, item, &added);
    // Just the clips added in this pass go further. One that stayed from an earlier frame was
    // given its handlers when it was added, and must not get them a second time.
    if (d == nullptr || !added || d->type != ddDrawableClip) continue;
    auto* child = reinterpret_cast<_ddDrawClip*>(d);
    // Handlers come first, so that the load action is already set when the clip takes its first
    // step.
    ddTimelineItem_registerEventHandlers(player, item, child);
    if (!stepClips) continue;
    ddDrawClip_step(player, child);
    // A clip with a single frame has none to move on to, so it is asked to stop once that step is
    // done.
    if (child->movieClip != nullptr && child->movieClip->nFrames == 1) child->clipFlags |= ddClipStopRequested;
  }
  ddDisplayList_clearUnmarked(player, owner.list);
}

}  // namespace

void ddTimelineItem_registerEventHandlers(_ddPlayer* player, const _ddTimelineItem* item, _ddDrawClip* drawClip) {
  _ddEventHandlerSet& set = player->eventHandlers;
  // By event bit: load, enter frame, unload, mouse move, mouse down, mouse
  // up, key down, key up, data.
  _ddEventHandler** const lists[ddTimelineEventCount] = {nullptr,
                                                         &set.enterFrameHandlers,
                                                         nullptr,
                                                         &set.mouseMoveHandlers,
                                                         &set.mouseDownHandlers,
                                                         &set.mouseUpHandlers,
                                                         &set.keyDownHandlers,
                                                         &set.keyUpHandlers,
                                                         nullptr};
  // The load action goes to the clip itself, so entry 0 of the table is null and the loop starts
  // at 1. Event 4, for example, goes to the mouse-down list, while events 2 and 8 find null and
  // are passed over.
  if (item->eventActions[0] != nullptr) ddDrawClip_setOnLoadAction(drawClip, item->eventActions[0]);
  for (int event = 1; event < ddTimelineEventCount; ++event) {
    if (item->eventActions[event] != nullptr && lists[event] != nullptr) {
      ddEventHandler_addHandler(lists[event], drawClip->actionObject, item->eventActions[event], player->memoryIO);
    }
  }
}

void ddTimeline_updateClipDisplay(_ddPlayer* player, _ddTimeline* timeline, _ddDrawClip* drawClip) {
  const _ddTimelineFrame* frame = ddTimeline_getFrame(timeline, drawClip->currentFrame);
  // Returning before showFrame leaves the display list as it was; nothing is removed.
  if (frame == nullptr) {
    warnFrame(timeline);
    return;
  }
  showFrame(player, frame, DisplayOwner{drawClip->displayList, addToClip, drawClip}, true);
}

void ddTimeline_updateButtonDisplay(_ddPlayer* player, _ddTimeline* timeline, _ddDrawButton* drawButton, int state) {
  // A button's timeline has a fifth frame, index 4, which ddTimeline_getFrame would accept, so the
  // range is checked here too.
  const _ddTimelineFrame* frame = state >= 0 && state <= 3 ? ddTimeline_getFrame(timeline, state) : nullptr;
  if (frame == nullptr) return;
  showFrame(player, frame, DisplayOwner{drawButton->displayList, addToButton, drawButton}, false);
}

void ddTimeline_scheduleActions(_ddPlayer* player, _ddTimeline* timeline, _ddDrawClip* drawClip, int frame) {
  // The frame is the caller's choice and need not be the clip's current one.
  const _ddTimelineFrame* f = ddTimeline_getFrame(timeline, frame);
  if (f == nullptr) {
    warnFrame(timeline);
    return;
  }
  if (f->actions != nullptr) ddPlayer_addFrameAction(player, f->actions, drawClip->actionObject);
}

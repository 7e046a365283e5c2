// What a movie clip or a button shows, frame by frame: every frame keeps the
// complete list of placed items sorted by depth, so that any frame can be
// shown without replaying the ones before it. Frames are added as the reader
// meets ShowFrame; placements always change the last frame.
#pragma once

#include <cstdint>

#include "player/MemoryIO.h"
#include "render/CXform.h"
#include "render/Matrix.h"

struct _ddAction;
struct _ddCharacter;

// Clip events, by their bit in a placement's event flags.
inline constexpr int ddTimelineEventCount = 9;

struct _ddTimelineItem {
  _ddTimelineItem* next;  // next in ascending depth
  int depth;
  int ratio;                // morph ratio; -1: not set
  int clipDepth;            // last depth this layer masks; -1: not a mask
  char* name;               // owned
  _ddCharacter* character;  // the dictionary's
  _ddMatrix matrix;
  _ddCXform cxform;
  // Shared by the copies of a placement in later frames; none owns them.
  _ddAction* eventActions[ddTimelineEventCount];
};

struct _ddTimelineFrame {
  _ddTimelineItem* items;  // owned, ascending depth
  _ddAction* actions;      // owned chain, linked through next
  _ddAction* lastAction;
};

struct _ddTimeline {
  int nFrames;
  _ddTimelineFrame* frames;  // owned
  // Owned: every block that items' event actions hold, each once. Their
  // next links chain the blocks of one event and point only at blocks of
  // this array, so they are cut before each block is destroyed.
  _ddAction** eventBlocks;
  int nEventBlocks;
  _MemoryIO* memoryIO;
};

// A timeline with one empty frame; null when memory runs out.
_ddTimeline* dd_newTimeline(_MemoryIO* memoryIO);
// Five frames: up, over, down, hit test, and one spare.
_ddTimeline* dd_newButtonTimeline(_MemoryIO* memoryIO);
void dd_destroyTimeline(_ddTimeline* timeline);
void dd_destroyTimelineFrame(_ddTimelineFrame* frame, _MemoryIO* memoryIO);
void dd_destroyTimelineItem(_ddTimelineItem* item, _MemoryIO* memoryIO);

// Appends a frame holding a copy of the last frame's items and no actions.
// Answers 0, or -1 when memory runs out (nothing is appended).
int ddTimeline_nextFrame(_ddTimeline* timeline);
// A copy of item and of the list behind it, with names copied and event
// actions shared; null when memory runs out (nothing is left behind).
_ddTimelineItem* ddTimelineItem_duplicate(const _ddTimelineItem* item, _MemoryIO* memoryIO);

// The item at depth in the last frame, or null.
_ddTimelineItem* ddTimeline_findItem(const _ddTimeline* timeline, int depth);
// A new item with the defaults, put before the first item of the frame whose
// depth is not smaller. Null for a frame outside the timeline or without
// memory.
_ddTimelineItem* ddTimeline_addItem(_ddTimeline* timeline, int depth, int frame);
// Unlinks and destroys the first item of the last frame at depth.
void ddTimeline_removeItem(_ddTimeline* timeline, int depth);
// The same, only when that item holds character.
void ddTimeline_removeCharacter(_ddTimeline* timeline, const _ddCharacter* character, int depth);
// Changes the item at depth in the last frame, or a new one there: the
// character when given, matrix and colour transform always, ratio and clip
// depth when not -1. Null without memory.
_ddTimelineItem* ddTimeline_placeCharacter(_ddTimeline* timeline, _ddCharacter* character, int depth, _ddMatrix matrix,
                                           _ddCXform cxform, int ratio, int clipDepth);
// Always a new item in frame state of a button's timeline.
_ddTimelineItem* ddTimeline_placeButtonCharacter(_ddTimeline* timeline, _ddCharacter* character, int state, int depth,
                                                 _ddMatrix matrix, _ddCXform cxform);
// Makes action (a single block) the head of the item's chain for event:
// its next link becomes the chain's previous head. The timeline owns the
// block from then on. Answers 0, or -1 for no action, an event outside
// the nine or no memory (action destroyed).
int ddTimeline_addEventAction(_ddTimeline* timeline, _ddTimelineItem* item, int event, _ddAction* action);
// Appends the action chain to the last frame's actions.
void ddTimeline_addAction(_ddTimeline* timeline, _ddAction* action);
// The frame, or null outside the timeline.
_ddTimelineFrame* ddTimeline_getFrame(const _ddTimeline* timeline, int frame);

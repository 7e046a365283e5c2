// Showing a timeline's frame: bringing a clip's display list to the frame's
// placements, and queuing the frame's actions.
#pragma once

struct _ddDrawButton;
struct _ddDrawClip;
struct _ddPlayer;
struct _ddTimeline;
struct _ddTimelineItem;

// Adds, replaces and moves the clip's drawables to match the clip's current
// frame, and removes those the frame no longer places.
void ddTimeline_updateClipDisplay(_ddPlayer* player, _ddTimeline* timeline, _ddDrawClip* drawClip);
// The same for a button's state 0 to 3; other states are ignored.
void ddTimeline_updateButtonDisplay(_ddPlayer* player, _ddTimeline* timeline, _ddDrawButton* drawButton, int state);
// Queues the frame's actions for the clip's script object.
void ddTimeline_scheduleActions(_ddPlayer* player, _ddTimeline* timeline, _ddDrawClip* drawClip, int frame);
// Gives a newly placed clip the placement's clip events: the load action to
// the clip, mouse, key and enter-frame actions to the player's handler
// lists. Unload and data events are not registered.
void ddTimelineItem_registerEventHandlers(_ddPlayer* player, const _ddTimelineItem* item, _ddDrawClip* drawClip);

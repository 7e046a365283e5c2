// The drawable of a button: the drawables of its current state, those of
// its hit-test state (which only hit tests see), and the transitions the
// mouse drives, each running the button's actions for it.
#pragma once

#include "display/Drawable.h"

struct _ddButton;
struct _ddDisplayList;
struct _ddDrawClip;

enum : int { ddButtonUp = 0, ddButtonOver = 1, ddButtonDown = 2, ddButtonHitTest = 3 };

// How deep buttons nest in buttons: a button's states are made with it, so
// a button inside a button is made by recursion, and the passes recurse
// over the nesting. A button that would lie in more buttons than this is
// not made, its record passed over as one of an unknown character is. A
// clip in a button lies in the button's clip (ddMaxClipNesting), so that a
// chain of sprites and buttons nests at most (ddMaxClipNesting + 1) times
// (ddMaxButtonNesting + 1) deep.
inline constexpr int ddMaxButtonNesting = 16;

struct _ddDrawButton {
  _ddDrawable parent;
  _ddButton* button;
  int state;
  _ddDrawClip* parentClip;
  _ddDisplayList* displayList;  // owned: the current state
  _ddDisplayList* hitList;      // owned: the hit-test state
};

// Shows the up state, and makes the hit-test state's drawables; null when
// memory runs out.
_ddDrawButton* dd_newDrawButton(_ddPlayer* player, _ddButton* button);
void dd_destroyDrawButton(_ddDrawButton* drawButton);
void ddDrawButton_getUpdateList(_ddDrawButton* drawButton, _ddUpdateList* updateList, _ddMatrix parentMatrix);
void ddDrawButton_drawInImage(_ddDrawButton* drawButton, _ddImage* image, _ddUpdateList* updateList,
                              _ddMatrix parentMatrix, _ddCXform parentCXform, _ddRect clip);
// Follows the hit-test state only.
bool ddDrawButton_hitTest(_ddDrawButton* drawButton, int32_t x, int32_t y);
_ddDrawable* ddDrawButton_addDisplayItem(_ddPlayer* player, _ddDrawButton* drawButton, _ddCharacter* character,
                                         int depth, int clipDepth);
void ddDrawButton_addChildClipToParent(_ddDrawButton* drawButton, _ddDrawClip* clip, int depth);
void ddDrawButton_setParentClip(_ddDrawButton* drawButton, _ddDrawClip* clip);
void ddDrawButton_unlink(_ddPlayer* player, _ddDrawButton* drawButton, _ddUpdateList* updateList);

void ddDrawButton_gotoUpState(_ddPlayer* player, _ddDrawButton* drawButton);
void ddDrawButton_gotoOverState(_ddPlayer* player, _ddDrawButton* drawButton);
void ddDrawButton_gotoDownState(_ddPlayer* player, _ddDrawButton* drawButton);
// Runs, in order, the button's actions whose condition has a bit of
// condition, for the parent clip; none without a parent clip.
void ddDrawButton_executeActions(_ddPlayer* player, _ddDrawButton* drawButton, int condition);

// The mouse's transitions: each moves to its state and runs its actions.
void ddDrawButton_outUpToOverUp(_ddPlayer* player, _ddDrawButton* drawButton);
void ddDrawButton_overUpToOutUp(_ddPlayer* player, _ddDrawButton* drawButton);
void ddDrawButton_overUpToOverDown(_ddPlayer* player, _ddDrawButton* drawButton);
void ddDrawButton_overDownToOverUp(_ddPlayer* player, _ddDrawButton* drawButton);
void ddDrawButton_overDownToOutDown(_ddPlayer* player, _ddDrawButton* drawButton);
void ddDrawButton_outDownToOverDown(_ddPlayer* player, _ddDrawButton* drawButton);
void ddDrawButton_outDownToOutUp(_ddPlayer* player, _ddDrawButton* drawButton);

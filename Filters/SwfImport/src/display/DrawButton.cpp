#include "display/DrawButton.h"

#include <cstdio>

#include "action/ActionContext.h"
#include "action/ActionMovieClip.h"
#include "display/DisplayList.h"
#include "display/DrawClip.h"
#include "movie/Button.h"
#include "movie/Timeline.h"
#include "movie/TimelineDisplay.h"
#include "player/Player.h"

namespace {

void updateHook(_ddDrawable* d, _ddUpdateList* updateList, _ddMatrix parentMatrix) {
  ddDrawButton_getUpdateList(reinterpret_cast<_ddDrawButton*>(d), updateList, parentMatrix);
}

void drawHook(_ddDrawable* d, _ddImage* image, _ddUpdateList* updateList, _ddMatrix parentMatrix,
              _ddCXform parentCXform, _ddRect clip) {
  ddDrawButton_drawInImage(reinterpret_cast<_ddDrawButton*>(d), image, updateList, parentMatrix, parentCXform, clip);
}

void destroyHook(_ddDrawable* d) { dd_destroyDrawButton(reinterpret_cast<_ddDrawButton*>(d)); }

void gotoState(_ddPlayer* player, _ddDrawButton* drawButton, int state) {
  if (drawButton->state == state) return;
  drawButton->state = state;
  ddTimeline_updateButtonDisplay(player, drawButton->button->timeline, drawButton, state);
}

void transition(_ddPlayer* player, _ddDrawButton* drawButton, int state, int condition) {
  gotoState(player, drawButton, state);
  ddDrawButton_executeActions(player, drawButton, condition);
}

// Whether a drawable of `character` may be made in the button: a clip not
// deeper than ddMaxClipNesting, a button in no more buttons than
// ddMaxButtonNesting.
bool mayHold(const _ddPlayer* player, const _ddDrawButton* button, const _ddCharacter* character) {
  if (character == nullptr) return true;
  if (character->type == ddCharacterMovieClip) return !ddDrawClip_isTooDeepForClips(button->parentClip);
  return character->type != ddCharacterButton || player->buttonsBeingMade < ddMaxButtonNesting;
}

bool fillHitList(_ddPlayer* player, _ddDrawButton* self) {
  const _ddTimelineFrame* hit = ddTimeline_getFrame(self->button->timeline, ddButtonHitTest);
  for (const _ddTimelineItem* item = hit != nullptr ? hit->items : nullptr; item != nullptr; item = item->next) {
    if (item->character == nullptr || !mayHold(player, self, item->character)) continue;
    _ddDrawable* d = ddDisplayList_addCharacter(player, self->hitList, item->character, item->depth, item->clipDepth);
    if (d == nullptr) return false;
    ddDrawable_setMatrix(d, item->matrix);
  }
  return true;
}

}  // namespace

_ddDrawButton* dd_newDrawButton(_ddPlayer* player, _ddButton* button) {
  _MemoryIO* io = player->memoryIO;
  auto* self = static_cast<_ddDrawButton*>(io->loggedMalloc(sizeof(_ddDrawButton), io));
  if (self == nullptr) return nullptr;
  ddDrawable_init(&self->parent, ddDrawableButton, io, player->maskBuffer, player->scanlineBuffer, updateHook, drawHook,
                  destroyHook);
  self->parent.character = &button->parent;
  self->button = button;
  self->state = ddButtonUp;
  self->parentClip = nullptr;
  self->displayList = dd_newDisplayList(io);
  self->hitList = dd_newDisplayList(io);
  ++player->buttonsBeingMade;
  const bool filled = self->displayList != nullptr && self->hitList != nullptr && fillHitList(player, self);
  if (filled) {
    self->parent.bounds = self->displayList->bounds;
    ddTimeline_updateButtonDisplay(player, button->timeline, self, ddButtonUp);
  }
  --player->buttonsBeingMade;
  if (!filled) {
    dd_destroyDrawButton(self);
    return nullptr;
  }
  return self;
}

void dd_destroyDrawButton(_ddDrawButton* drawButton) {
  if (drawButton == nullptr) return;
  _MemoryIO* io = drawButton->parent.memoryIO;
  // The player tracks the button under the pointer without a reference.
  if (drawButton->parentClip != nullptr && drawButton->parentClip->player != nullptr)
    ddPlayer_removeActiveButton(drawButton->parentClip->player, drawButton);
  dd_destroyDisplayList(drawButton->displayList);
  dd_destroyDisplayList(drawButton->hitList);
  io->loggedFree(drawButton, io);
}

void ddDrawButton_getUpdateList(_ddDrawButton* drawButton, _ddUpdateList* updateList, _ddMatrix parentMatrix) {
  const _ddMatrix m = ddMatrix_multiply(parentMatrix, drawButton->parent.matrix);
  ddDisplayList_getUpdateList(drawButton->displayList, updateList, m);
  drawButton->parent.bounds = drawButton->displayList->bounds;
  ddDisplayList_getUpdateList(drawButton->hitList, nullptr, m);
}

void ddDrawButton_drawInImage(_ddDrawButton* drawButton, _ddImage* image, _ddUpdateList* updateList,
                              _ddMatrix parentMatrix, _ddCXform parentCXform, _ddRect clip) {
  ddDisplayList_drawInImage(drawButton->displayList, image, updateList,
                            ddMatrix_multiply(parentMatrix, drawButton->parent.matrix),
                            ddCXform_compose(parentCXform, drawButton->parent.cxform), clip);
}

bool ddDrawButton_hitTest(_ddDrawButton* drawButton, int32_t x, int32_t y) {
  return ddDisplayList_hitTest(drawButton->hitList, x, y);
}

_ddDrawable* ddDrawButton_addDisplayItem(_ddPlayer* player, _ddDrawButton* drawButton, _ddCharacter* character,
                                         int depth, int clipDepth) {
  if (!mayHold(player, drawButton, character)) return nullptr;
  _ddDrawable* d = ddDisplayList_addCharacter(player, drawButton->displayList, character, depth, clipDepth);
  if (d != nullptr && d->type == ddDrawableClip && drawButton->parentClip != nullptr) {
    ddDrawButton_addChildClipToParent(drawButton, reinterpret_cast<_ddDrawClip*>(d), depth);
  }
  return d;
}

void ddDrawButton_addChildClipToParent(_ddDrawButton* drawButton, _ddDrawClip* clip, int depth) {
  auto* object = reinterpret_cast<_ddActionMovieClip*>(clip->actionObject);
  if (object != nullptr && ddActionMovieClip_getName(object) == nullptr) {
    char name[16];
    std::snprintf(name, sizeof name, "instance%i", depth);
    ddActionMovieClip_setName(object, drawButton->parent.memoryIO->loggedStrdup(name, drawButton->parent.memoryIO));
  }
  clip->parentClip = drawButton->parentClip;
  _ddDrawClip* parent = drawButton->parentClip;
  if (parent != nullptr)
    ddActionMovieClip_addChild(reinterpret_cast<_ddActionMovieClip*>(parent->actionObject), object);
}

void ddDrawButton_setParentClip(_ddDrawButton* drawButton, _ddDrawClip* clip) {
  drawButton->parentClip = clip;
  for (_ddDrawable* d = drawButton->displayList->head; d != nullptr; d = d->next) {
    if (d->type == ddDrawableClip)
      ddDrawButton_addChildClipToParent(drawButton, reinterpret_cast<_ddDrawClip*>(d), d->depth);
  }
}

void ddDrawButton_unlink(_ddPlayer* player, _ddDrawButton* drawButton, _ddUpdateList* updateList) {
  ddDisplayList_unlink(player, drawButton->displayList, updateList);
}

void ddDrawButton_gotoUpState(_ddPlayer* player, _ddDrawButton* drawButton) {
  gotoState(player, drawButton, ddButtonUp);
}
void ddDrawButton_gotoOverState(_ddPlayer* player, _ddDrawButton* drawButton) {
  gotoState(player, drawButton, ddButtonOver);
}
void ddDrawButton_gotoDownState(_ddPlayer* player, _ddDrawButton* drawButton) {
  gotoState(player, drawButton, ddButtonDown);
}

void ddDrawButton_executeActions(_ddPlayer* player, _ddDrawButton* drawButton, int condition) {
  if (drawButton->parentClip == nullptr) return;
  const _ddButton* button = drawButton->button;
  for (int i = 0; i < button->nActions; ++i) {
    if ((button->actions[i].condition & condition) != 0) {
      ddAction_execute(player, button->actions[i].action, drawButton->parentClip->actionObject);
    }
  }
}

void ddDrawButton_outUpToOverUp(_ddPlayer* p, _ddDrawButton* b) { transition(p, b, ddButtonOver, 0x01); }
void ddDrawButton_overUpToOutUp(_ddPlayer* p, _ddDrawButton* b) { transition(p, b, ddButtonUp, 0x02); }
void ddDrawButton_overUpToOverDown(_ddPlayer* p, _ddDrawButton* b) { transition(p, b, ddButtonDown, 0x04); }
void ddDrawButton_overDownToOverUp(_ddPlayer* p, _ddDrawButton* b) { transition(p, b, ddButtonOver, 0x08); }
void ddDrawButton_overDownToOutDown(_ddPlayer* p, _ddDrawButton* b) { transition(p, b, ddButtonOver, 0x10); }
void ddDrawButton_outDownToOverDown(_ddPlayer* p, _ddDrawButton* b) { transition(p, b, ddButtonDown, 0x20); }
void ddDrawButton_outDownToOutUp(_ddPlayer* p, _ddDrawButton* b) { transition(p, b, ddButtonUp, 0x40); }

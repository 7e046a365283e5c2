/*
 * Builds a button as a character whose state pictures are placements on its own timeline, so one
 * character may sit on several frames. Creation installs the destroy and instantiate callbacks,
 * through which code holding only the parent character reaches the button. Actions and the
 * timeline are freed with the button, while placed characters and sounds are only referred to.
 */
#include "movie/Button.h"

#include <cstring>

#include "action/Action.h"
#include "display/DrawButton.h"
#include "movie/LoggedArray.h"
#include "movie/Timeline.h"

namespace {

void destroyButtonCharacter(_ddCharacter* character, _MemoryIO*) {
  dd_destroyButton(reinterpret_cast<_ddButton*>(character));
}

_ddDrawable* instantiateButton(_ddPlayer* player, _ddCharacter* character) {
  _ddDrawButton* drawable = dd_newDrawButton(player, reinterpret_cast<_ddButton*>(character));
  return drawable != nullptr ? &drawable->parent : nullptr;
}

}  // namespace

_ddButton* dd_newButton(_MemoryIO* memoryIO) {
  auto* button = static_cast<_ddButton*>(memoryIO->loggedMalloc(sizeof(_ddButton), memoryIO));
  if (button == nullptr) return nullptr;
  // Zeroing leaves no actions and null sounds, so the destroy call below can run on a half-built
  // button.
  std::memset(button, 0, sizeof(*button));
  ddCharacter_init(&button->parent, ddCharacterButton, destroyButtonCharacter);
  button->parent.instantiate = instantiateButton;
  button->memoryIO = memoryIO;
  button->timeline = dd_newButtonTimeline(memoryIO);
  if (button->timeline == nullptr) {
    dd_destroyButton(button);
    return nullptr;
  }
  return button;
}

void dd_destroyButton(_ddButton* button) {
  if (button == nullptr) return;
  _MemoryIO* io = button->memoryIO;
  // Each action goes before the array that holds its pointer.
  for (int i = 0; i < button->nActions; ++i) dd_destroyAction(button->actions[i].action, io);
  io->loggedFree(button->actions, io);
  dd_destroyTimeline(button->timeline);
  io->loggedFree(button, io);
}

int ddButton_addCharacter(_ddButton* button, _ddCharacter* character, int depth, _ddMatrix matrix, _ddCXform cxform,
                          int flags) {
  struct StateFrame {
    int flag, frame;
  };
  // The hit test state first, as the movie's own player files them.
  static constexpr StateFrame kStates[] = {
      {ddButtonStateHitTest, 3}, {ddButtonStateUp, 0}, {ddButtonStateDown, 2}, {ddButtonStateOver, 1}};
  int result = 0;
  // Flags 0x09 place the character on frame 3, then on frame 0. A failed placement sets the result
  // but does not stop the remaining states, and earlier placements stay.
  for (const StateFrame& state : kStates) {
    if ((flags & state.flag) == 0) continue;
    if (ddTimeline_placeButtonCharacter(button->timeline, character, state.frame, depth, matrix, cxform) == nullptr) {
      result = -1;
    }
  }
  return result;
}

int ddButton_addAction(_ddButton* button, _ddAction* action, int condition) {
  _ddButtonAction* slot = ddLoggedArray_append(&button->actions, &button->nActions, button->memoryIO);
  if (slot == nullptr) {
    // The caller has already given the action up, so it must be freed here or it leaks.
    dd_destroyAction(action, button->memoryIO);
    return -1;
  }
  *slot = _ddButtonAction{action, condition};
  return 0;
}

void ddButton_addSoundInstance(_ddButton* button, _ddSound* sound, int kind) {
  // A kind's position here is its slot: kind 2 goes to sounds[0], kind 1 to sounds[1]. A second
  // sound of the same kind replaces the first.
  static constexpr int kKinds[] = {2, 1, 4, 8};
  for (int slot = 0; slot < 4; ++slot) {
    if (kKinds[slot] == kind) button->sounds[slot] = sound;
  }
}

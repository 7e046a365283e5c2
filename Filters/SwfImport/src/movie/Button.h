// A button definition: the characters of its four states on a five-frame
// timeline (up, over, down, hit test), its actions with their conditions and
// its sounds.
#pragma once

#include "movie/Character.h"
#include "render/CXform.h"
#include "render/Matrix.h"

struct _ddAction;
struct _ddSound;
struct _ddTimeline;

// State flags of a button record, and the frames they fill.
enum : int {
  ddButtonStateUp = 0x01,
  ddButtonStateOver = 0x02,
  ddButtonStateDown = 0x04,
  ddButtonStateHitTest = 0x08,
};

struct _ddButtonAction {
  _ddAction* action;  // owned
  int condition;
};

struct _ddButton {
  _ddCharacter parent;
  _ddTimeline* timeline;     // owned
  int trackAsMenu;           // the DefineButton2 flags byte; 0 for DefineButton
  _ddButtonAction* actions;  // owned
  int nActions;
  _ddSound* sounds[4];  // by kind 2, 1, 4, 8; not owned
  _MemoryIO* memoryIO;
};

// Null when memory runs out.
_ddButton* dd_newButton(_MemoryIO* memoryIO);
void dd_destroyButton(_ddButton* button);
// One placement per state flag set. Answers 0, or -1 when a placement could
// not be made.
int ddButton_addCharacter(_ddButton* button, _ddCharacter* character, int depth, _ddMatrix matrix, _ddCXform cxform,
                          int flags);
// Takes over action. Answers 0, or -1 without memory (action destroyed).
int ddButton_addAction(_ddButton* button, _ddAction* action, int condition);
// Kinds other than 1, 2, 4 and 8 are ignored.
void ddButton_addSoundInstance(_ddButton* button, _ddSound* sound, int kind);

// Start and end of a player's script engine: the classes, the global object
// and the Key object.
#pragma once

#include "player/Player.h"

// Seeds the random generator, makes the classes record and the global
// object and stores the global classes and objects in it. Answers 0, or -1
// when any of them could not be made (what could be made is kept, so the
// player can still be torn down as usual).
int dd_initActionEngine(_ddPlayer* player);
// Destroys the global object and the Key object, whatever their counts; the
// player destroys the classes record afterwards.
void dd_destroyActionEngine(_ddPlayer* player);
void dd_setActionTraceFunction(_ddPlayer* player, ddActionTraceFunc function, void* data);

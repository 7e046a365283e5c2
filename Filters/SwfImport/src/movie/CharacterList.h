// A movie's dictionary: characters by their 16-bit ID. The root movie owns
// one; sprites share their parent's.
#pragma once

#include "player/MemoryIO.h"

struct _ddCharacter;

struct _ddCharacterList {
  int count;                  // entries in characters, present or not
  _ddCharacter** characters;  // owned array; the characters are owned too
  int nReplaced;
  _ddCharacter** replaced;    // owned: characters an ID was given to again
  _MemoryIO* memoryIO;
};

// An empty dictionary; null when memory runs out.
_ddCharacterList* dd_newCharacterList(_MemoryIO* memoryIO);
// Destroys every present and every replaced character, the arrays and the
// list. Null: nothing.
void dd_destroyCharacterList(_ddCharacterList* list);
// Grows the array to at least id + 1 entries when needed (at least doubling
// it, up to the 65,536 IDs) and sets the entry. A character already under
// id is replaced, not destroyed: drawables may still show it, so it is kept
// until the list goes. Answers 0, or -1 for a negative id or when an array
// cannot grow (the list is then unchanged).
int ddCharacterList_addCharacter(_ddCharacterList* list, int id, _ddCharacter* character);
// The entry, or null when id is outside the array.
_ddCharacter* ddCharacterList_getCharacter(const _ddCharacterList* list, int id);

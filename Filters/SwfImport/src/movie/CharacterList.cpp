#include "movie/CharacterList.h"

#include <algorithm>
#include <cstring>

#include "movie/Character.h"
#include "movie/LoggedArray.h"

_ddCharacterList* dd_newCharacterList(_MemoryIO* memoryIO) {
  auto* list = static_cast<_ddCharacterList*>(memoryIO->loggedMalloc(sizeof(_ddCharacterList), memoryIO));
  if (list == nullptr) return nullptr;
  list->count = 0;
  list->characters = nullptr;
  list->nReplaced = 0;
  list->replaced = nullptr;
  list->memoryIO = memoryIO;
  return list;
}

void dd_destroyCharacterList(_ddCharacterList* list) {
  if (list == nullptr) return;
  _MemoryIO* io = list->memoryIO;
  for (int i = 0; i < list->count; ++i) dd_destroyCharacter(list->characters[i], io);
  io->loggedFree(list->characters, io);
  for (int i = 0; i < list->nReplaced; ++i) dd_destroyCharacter(list->replaced[i], io);
  io->loggedFree(list->replaced, io);
  io->loggedFree(list, io);
}

int ddCharacterList_addCharacter(_ddCharacterList* list, int id, _ddCharacter* character) {
  // IDs come from 16 bits of the movie; anything larger is a caller's fault.
  if (id < 0 || id > 0xFFFF) return -1;
  if (id >= list->count) {
    // At least doubled, so that a movie defining IDs one after another
    // costs O(n) copying, not O(n^2); never past the 16-bit IDs.
    constexpr int kIDs = 0x10000;
    const int entries = std::max(id + 1, std::min(2 * list->count, kIDs));
    _MemoryIO* io = list->memoryIO;
    const unsigned size = static_cast<unsigned>(entries) * sizeof(_ddCharacter*);
    auto* grown = static_cast<_ddCharacter**>(io->loggedRealloc(list->characters, size, io));
    if (grown == nullptr) return -1;
    std::memset(grown + list->count, 0, static_cast<size_t>(entries - list->count) * sizeof(_ddCharacter*));
    list->characters = grown;
    list->count = entries;
  }
  if (_ddCharacter* const earlier = list->characters[id]; earlier != nullptr && earlier != character) {
    _ddCharacter** const kept = ddLoggedArray_append(&list->replaced, &list->nReplaced, list->memoryIO);
    if (kept == nullptr) return -1;
    *kept = earlier;
  }
  list->characters[id] = character;
  return 0;
}

_ddCharacter* ddCharacterList_getCharacter(const _ddCharacterList* list, int id) {
  if (list == nullptr || id < 0 || id >= list->count) return nullptr;
  return list->characters[id];
}

// Tag records, as the movie's tag loop and a sprite's inner loop read
// them: the header (a 10-bit code and a 6-bit length, 0x3F meaning a
// 32-bit length follows), a body that the tag's reader sees cut at the
// tag's declared end, and the dictionary that definition tags fill.
#pragma once

#include <cstdint>

#include "Reader.h"

struct _ddCharacter;

struct _ddTagRecord {
  int code;
  uint64_t end;  // offset of the byte after the body, as declared
};

// The header at the reader's position. False when no tag can follow: the
// header is cut, its body would start at or past limit, or it declares
// 2^31 bytes or more.
bool readTagRecord(_ddReader* reader, uint64_t limit, _ddTagRecord* tag);

// Calls read(reader, code, context) with the reader's bytes cut at the
// tag's end (or the end of the data, when the tag claims more), at the same
// offsets; then restores the bytes and moves to the tag's declared end,
// whatever read consumed.
void readTagBody(_ddReader* reader, const _ddTagRecord& tag, void (*read)(_ddReader*, int, void*), void* context);

// Stores a definition under id in the movie's dictionary (which sprites
// share); when it cannot be stored, it is destroyed. Null: nothing.
void keepCharacter(_ddReader* reader, int id, _ddCharacter* character);
// The dictionary's entry under id; null when it names nothing.
_ddCharacter* dictionaryEntry(const _ddReader* reader, int id);

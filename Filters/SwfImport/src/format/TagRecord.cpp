// Tag records: headers, bodies narrowed to their tags, and definitions
// handed to the dictionary.

#include "TagRecord.h"

#include "ReaderValues.h"
#include "movie/Character.h"
#include "movie/MovieClip.h"

bool readTagRecord(_ddReader* reader, uint64_t limit, _ddTagRecord* tag) {
  const uint32_t header = readUInt16(reader);
  uint64_t length = header & 0x3F;
  // The low six bits hold the length: header 0x0085 gives code 2 and length 5.
  if (length == 0x3F) length = readUInt32(reader);
  const uint64_t start = ddReader_getOffset(reader);
  // Only the start is held to limit; a body that runs past it is accepted here and cut in
  // readTagBody.
  if (reader->bytes.failed() || start >= limit || length >= 0x80000000u) return false;
  tag->code = static_cast<int>(header >> 6);
  tag->end = start + length;
  return true;
}

void readTagBody(_ddReader* reader, const _ddTagRecord& tag, void (*read)(_ddReader*, int, void*), void* context) {
  const CByteReader outer = ddReader_narrow(reader, ddReader_getOffset(reader), tag.end);
  read(reader, tag.code, context);
  // Restoring replaces the narrowed bytes, so a fail() raised inside the body does not stop the
  // tags after it. It comes before the move because tag.end is the narrowed end.
  reader->bytes = outer;
  ddReader_setOffset(reader, tag.end);
}

void keepCharacter(_ddReader* reader, int id, _ddCharacter* character) {
  if (character != nullptr && ddMovieClip_addCharacter(reader->playclip, id, character) != 0) {
    dd_destroyCharacter(character, reader->memoryIO);
  }
}

_ddCharacter* dictionaryEntry(const _ddReader* reader, int id) {
  return reader->playclip != nullptr ? ddMovieClip_getCharacter(reader->playclip, id) : nullptr;
}

#include "movie/Text.h"

#include <cstring>

#include "display/DrawText.h"
#include "movie/LoggedArray.h"
#include "player/Player.h"
#include "render/FixedMath.h"

namespace {

void destroyTextCharacter(_ddCharacter* character, _MemoryIO*) {
  dd_destroyText(reinterpret_cast<_ddText*>(character));
}

_ddTextRecord* newRecord(_MemoryIO* io) {
  auto* record = static_cast<_ddTextRecord*>(io->loggedMalloc(sizeof(_ddTextRecord), io));
  if (record == nullptr) return nullptr;
  std::memset(record, 0, sizeof(*record));
  record->color = 0x000000FF;
  record->height = 1024;
  return record;
}

_ddDrawable* instantiateText(_ddPlayer* player, _ddCharacter* character) {
  _ddDrawText* drawable = dd_newDrawText(reinterpret_cast<_ddText*>(character), player->memoryIO, player->maskBuffer,
                                         player->scanlineBuffer);
  return drawable != nullptr ? &drawable->parent : nullptr;
}

}  // namespace

_ddText* dd_newText(_MemoryIO* memoryIO) {
  auto* text = static_cast<_ddText*>(memoryIO->loggedMalloc(sizeof(_ddText), memoryIO));
  if (text == nullptr) return nullptr;
  ddCharacter_init(&text->parent, ddCharacterText, destroyTextCharacter);
  text->parent.instantiate = instantiateText;
  text->bounds = ddInvalidRect;
  text->matrix = ddIdentityMatrix;
  text->memoryIO = memoryIO;
  text->firstRecord = text->lastRecord = newRecord(memoryIO);
  if (text->firstRecord == nullptr) {
    memoryIO->loggedFree(text, memoryIO);
    return nullptr;
  }
  return text;
}

void dd_destroyText(_ddText* text) {
  if (text == nullptr) return;
  _MemoryIO* io = text->memoryIO;
  for (_ddTextRecord* record = text->firstRecord; record != nullptr;) {
    _ddTextRecord* next = record->next;
    io->loggedFree(record->glyphIndices, io);
    io->loggedFree(record->glyphAdvances, io);
    io->loggedFree(record, io);
    record = next;
  }
  io->loggedFree(text, io);
}

int ddText_newRecord(_ddText* text) {
  _ddTextRecord* record = newRecord(text->memoryIO);
  if (record == nullptr) return -1;
  const _ddTextRecord* previous = text->lastRecord;
  record->font = previous->font;
  record->color = previous->color;
  record->height = previous->height;
  record->yOffset = previous->yOffset;
  record->xOffset = record->penX = previous->penX;
  text->lastRecord->next = record;
  text->lastRecord = record;
  return 0;
}

void ddText_setFont(_ddText* text, _ddFont* font) { text->lastRecord->font = font; }
void ddText_setColor(_ddText* text, uint32_t color) { text->lastRecord->color = color; }
void ddText_setHeight(_ddText* text, int32_t height) { text->lastRecord->height = height; }
void ddText_setYOffset(_ddText* text, int32_t y) { text->lastRecord->yOffset = y; }

void ddText_setXOffset(_ddText* text, int32_t x) {
  text->lastRecord->xOffset = x;
  text->lastRecord->penX = x;
}

int ddText_addGlyph(_ddText* text, int index, int32_t advance) {
  _ddTextRecord* record = text->lastRecord;
  _MemoryIO* io = text->memoryIO;
  int advances = record->nGlyphs;
  int32_t* advanceSlot = ddLoggedArray_append(&record->glyphAdvances, &advances, io);
  if (advanceSlot == nullptr) return -1;
  int* indexSlot = ddLoggedArray_append(&record->glyphIndices, &record->nGlyphs, io);
  if (indexSlot == nullptr) return -1;
  *indexSlot = index;
  *advanceSlot = advance;
  // Advances are the movie's; their sum wraps instead of overflowing.
  record->penX = wrap32(int64_t{record->penX} + advance);
  return 0;
}

void ddText_setBounds(_ddText* text, _ddRect bounds) { text->bounds = bounds; }
void ddText_setMatrix(_ddText* text, _ddMatrix matrix) { text->matrix = matrix; }

/*
 * Builds, edits and frees the definition of an edit-text field, whose parent member lets it pass
 * as a plain character. The instantiate hook makes a separate drawable that points back at this
 * definition, so the definition has to outlive its drawables.
 */
#include "movie/TextField.h"

#include <cstring>

#include "player/DrawTextField.h"
#include "player/Player.h"

namespace {

void destroyFieldCharacter(_ddCharacter* character, _MemoryIO*) {
  dd_destroyTextField(reinterpret_cast<_ddTextField*>(character));
}

_ddDrawable* instantiateField(_ddPlayer* player, _ddCharacter* character) {
  _ddDrawTextField* drawable = dd_newDrawTextField(reinterpret_cast<_ddTextField*>(character), player->memoryIO,
                                                   player->maskBuffer, player->scanlineBuffer);
  return drawable != nullptr ? &drawable->parent : nullptr;
}

// Copies before it frees, so a failed copy leaves the slot as it was, and text may even be the
// slot's own string.
int replaceText(char** slot, const char* text, _MemoryIO* io) {
  char* copy = io->loggedStrdup(text, io);
  if (copy == nullptr) return -1;
  io->loggedFree(*slot, io);
  *slot = copy;
  return 0;
}

}  // namespace

_ddTextField* dd_newTextField(_MemoryIO* memoryIO) {
  auto* field = static_cast<_ddTextField*>(memoryIO->loggedMalloc(sizeof(_ddTextField), memoryIO));
  if (field == nullptr) return nullptr;
  std::memset(field, 0, sizeof(*field));
  ddCharacter_init(&field->parent, ddCharacterTextField, destroyFieldCharacter);
  field->parent.instantiate = instantiateField;
  field->bounds = ddInvalidRect;
  field->memoryIO = memoryIO;
  return field;
}

void dd_destroyTextField(_ddTextField* field) {
  if (field == nullptr) return;
  // Kept aside because the last call frees the field that holds it.
  _MemoryIO* io = field->memoryIO;
  io->loggedFree(field->initialText, io);
  io->loggedFree(field->variableName, io);
  io->loggedFree(field, io);
}

int ddTextField_setInitialText(_ddTextField* field, const char* text) {
  return replaceText(&field->initialText, text, field->memoryIO);
}

int ddTextField_setVariableName(_ddTextField* field, const char* name) {
  return replaceText(&field->variableName, name, field->memoryIO);
}

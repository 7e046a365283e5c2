// Button tags. A button record puts one character on each state frame of
// the button's timeline that its flags name.

#include "ButtonTags.h"

#include "ReaderValues.h"
#include "TagRecord.h"
#include "action/ActionReader.h"
#include "movie/Button.h"

namespace {

// The condition of DefineButton's actions: released over the button.
constexpr int kConditionRelease = 8;

// One button record; false at the record that ends the list. Version 2
// records carry a colour transform with alpha.
bool readButtonRecord(_ddReader* reader, _ddButton* button, int version) {
  const int flags = readUInt8(reader);
  if (flags == 0 || reader->bytes.failed()) return false;
  _ddCharacter* character = dictionaryEntry(reader, readUInt16(reader));
  const int depth = readUInt16(reader);
  const _ddMatrix matrix = readMatrix(reader);
  const _ddCXform cxform = version == 2 ? readCXform(reader, true) : ddEmptyCXform;
  ddButton_addCharacter(button, character, depth, matrix, cxform, flags);
  return true;
}

void addAction(_ddReader* reader, _ddButton* button, int64_t length, int condition) {
  if (_ddAction* action = readAction(reader, length); action != nullptr) ddButton_addAction(button, action, condition);
}

// Conditions from the reader's position: each a size (the distance to the
// next, 0 for the last, which runs to the end), a condition and its block.
void readButton2ActionConditions(_ddReader* reader, _ddButton* button) {
  while (!reader->bytes.atEnd()) {
    const uint64_t at = ddReader_getOffset(reader);
    const int size = readUInt16(reader);
    const int condition = readUInt16(reader);
    addAction(reader, button, size != 0 ? size - 4 : static_cast<int64_t>(reader->bytes.left()), condition);
    if (size == 0) return;
    ddReader_setOffset(reader, at + unsigned(size));
  }
}

}  // namespace

void readDefineButton(_ddReader* reader) {
  const int id = readUInt16(reader);
  _ddButton* button = dd_newButton(reader->memoryIO);
  if (button == nullptr) return;
  while (readButtonRecord(reader, button, 1)) {
  }
  addAction(reader, button, static_cast<int64_t>(reader->bytes.left()), kConditionRelease);
  keepCharacter(reader, id, &button->parent);
}

void readDefineButton2(_ddReader* reader) {
  const int id = readUInt16(reader);
  _ddButton* button = dd_newButton(reader->memoryIO);
  if (button == nullptr) return;
  button->trackAsMenu = readUInt8(reader);
  const uint64_t offsetAt = ddReader_getOffset(reader);
  const int actionOffset = readUInt16(reader);
  while (readButtonRecord(reader, button, 2)) {
  }
  if (actionOffset > 0) {
    ddReader_setOffset(reader, offsetAt + unsigned(actionOffset));
    readButton2ActionConditions(reader, button);
  }
  keepCharacter(reader, id, &button->parent);
}

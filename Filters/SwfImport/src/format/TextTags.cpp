// Text tags. A static text's records are bit fields of glyph entries, each
// record starting on a byte boundary.

#include "TextTags.h"

#include "FontTags.h"
#include "ReaderValues.h"
#include "TagRecord.h"
#include "movie/Text.h"
#include "movie/TextField.h"

namespace {

constexpr int kDefineText2 = 33;

enum : uint32_t {
  kRecordXOffset = 0x01,
  kRecordYOffset = 0x02,
  kRecordColor = 0x04,
  kRecordFont = 0x08,
};

// Edit-text flags, the first byte low.
enum : uint32_t {
  kFieldHasFont = 0x0001,
  kFieldHasMaxLength = 0x0002,
  kFieldHasColor = 0x0004,
  kFieldHasText = 0x0080,
  kFieldHasLayout = 0x2000,
};

struct GlyphWidths {
  int index;
  int advance;
};

// One text record; false at the record that ends the text. started tells
// whether glyphs came before, so that this record is a new one.
bool readTextRecord(_ddReader* reader, _ddText* text, int code, GlyphWidths widths, bool* started) {
  const uint32_t flags = readUInt8(reader);
  if (flags == 0 || reader->bytes.failed()) return false;
  if (*started && ddText_newRecord(text) != 0) return false;
  if ((flags & kRecordFont) != 0) ddText_setFont(text, readFontReference(reader, false));
  if ((flags & kRecordColor) != 0) ddText_setColor(text, code == kDefineText2 ? readRGBA(reader) : readRGB(reader));
  if ((flags & kRecordXOffset) != 0) ddText_setXOffset(text, dd_twipsToUnits(readSInt16(reader)));
  if ((flags & kRecordYOffset) != 0) ddText_setYOffset(text, dd_twipsToUnits(readSInt16(reader)));
  if ((flags & kRecordFont) != 0) ddText_setHeight(text, readUInt16(reader));
  const int count = readUInt8(reader);
  for (int i = 0; i < count; ++i) {
    const int index = static_cast<int>(readBits(reader, widths.index));
    const int32_t advance = dd_twipsToUnits(readSBits(reader, widths.advance));
    if (ddText_addGlyph(text, index, advance) != 0) return false;
  }
  *started = *started || count > 0;
  return true;
}

// Bit-field widths above 32 cannot be read; such a text is damaged.
int fieldWidth(_ddReader* reader) {
  const int width = readUInt8(reader);
  if (width <= 32) return width;
  reader->bytes.fail();
  return 0;
}

}  // namespace

void readDefineText(_ddReader* reader, int code) {
  const int id = readUInt16(reader);
  _ddText* text = dd_newText(reader->memoryIO);
  if (text == nullptr) return;
  ddText_setBounds(text, readRect(reader));
  byteAlign(reader);
  ddText_setMatrix(text, readMatrix(reader));
  GlyphWidths widths{};
  widths.index = fieldWidth(reader);
  widths.advance = fieldWidth(reader);
  bool started = false;
  while (!reader->bytes.atEnd() && readTextRecord(reader, text, code, widths, &started)) {
  }
  keepCharacter(reader, id, &text->parent);
}

void readTextField(_ddReader* reader) {
  _ddTextField* field = dd_newTextField(reader->memoryIO);
  if (field == nullptr) return;
  const int id = readUInt16(reader);
  field->bounds = readRect(reader);
  const uint32_t flags = readUInt16(reader);
  field->flags = static_cast<int>(flags);
  if ((flags & kFieldHasFont) != 0) {
    // A field names its font for its text to show at all: one that names
    // nothing is reported too.
    field->font = readFontReference(reader, true);
    field->height = readUInt16(reader);
  }
  if ((flags & kFieldHasColor) != 0) field->color = readRGBA(reader);
  if ((flags & kFieldHasMaxLength) != 0) field->maxLength = readUInt16(reader);
  if ((flags & kFieldHasLayout) != 0) {
    field->alignment = readUInt8(reader);
    field->leftMargin = readUInt16(reader);
    field->rightMargin = readUInt16(reader);
    field->indent = readUInt16(reader);
    field->leading = readUInt16(reader);
  }
  if (char* name = readString(reader); name != nullptr) {
    ddTextField_setVariableName(field, name);
    reader->memoryIO->loggedFree(name, reader->memoryIO);
  }
  if ((flags & kFieldHasText) != 0 && !reader->bytes.atEnd()) {
    if (char* initial = readString(reader); initial != nullptr) {
      ddTextField_setInitialText(field, initial);
      reader->memoryIO->loggedFree(initial, reader->memoryIO);
    }
  }
  keepCharacter(reader, id, &field->parent);
}

// Font tags. Each glyph is read with the reader's bytes cut at the
// glyph's end, so a damaged glyph cannot reach into the next one.

#include "FontTags.h"

#include "ReaderValues.h"
#include "ShapeTags.h"
#include "TagRecord.h"
#include "movie/Font.h"

namespace {

enum : uint32_t {
  kFont2WideCodes = 0x04,
  kFont2WideOffsets = 0x08,
  kFont2Layout = 0x80,
  kFontInfoWideCodes = 0x01,
};

enum : uint32_t {
  kGlyphMove = 0x01,
  kGlyphFill0 = 0x02,
  kGlyphFill1 = 0x04,
  kGlyphLine = 0x08,
};

// One glyph record; false at the end of the glyph.
bool readFontShapeRec(_ddReader* reader, _ddShape* shape, int fillBits, int lineBits) {
  if (readBits(reader, 1) != 0) {
    readShapeEdge(reader, shape);
    return true;
  }
  if (readBits(reader, 1) != 0) return true;  // new styles: glyphs have none
  const uint32_t flags = readBits(reader, 4);
  if (flags == 0) return false;
  if ((flags & kGlyphMove) != 0) {
    const int bits = static_cast<int>(readBits(reader, 5));
    reader->x = readSBits(reader, bits);
    reader->y = readSBits(reader, bits);
    ddShape_moveTo(shape, dd_twipsToUnits(reader->x), dd_twipsToUnits(reader->y));
  }
  if ((flags & kGlyphFill0) != 0) {
    readBits(reader, fillBits);
    ddShape_setLeftFill(shape, 0, 1);
  }
  if ((flags & kGlyphFill1) != 0) {
    readBits(reader, fillBits);
    ddShape_setRightFill(shape, 0, 1);
  }
  if ((flags & kGlyphLine) != 0) {
    readBits(reader, lineBits);
    ddShape_setLine(shape, 0, 0);
  }
  return true;
}

// The glyph between the two offsets; null for one without bytes (an empty
// glyph) or when memory runs out.
_ddShape* readGlyph(_ddReader* reader, uint64_t start, uint64_t end) {
  if (end <= start) return nullptr;
  const CByteReader outer = ddReader_narrow(reader, start, end);
  _ddShape* shape = reader->bytes.atEnd() ? nullptr : dd_newShape(reader->memoryIO);
  if (shape != nullptr) {
    reader->x = reader->y = 0;
    const int fillBits = static_cast<int>(readBits(reader, 4));
    const int lineBits = static_cast<int>(readBits(reader, 4));
    while (!(reader->bytes.atEnd() && reader->bitCount == 0) && readFontShapeRec(reader, shape, fillBits, lineBits)) {
    }
    ddShape_end(shape);
  }
  reader->bytes = outer;
  ddReader_setOffset(reader, end);
  return shape;
}

// Entry i of the offset table at tableStart, whose entries of width bytes
// count from the table's start, as an offset in the reader's bytes.
uint64_t glyphOffset(_ddReader* reader, uint64_t tableStart, int width, int i) {
  ddReader_setOffset(reader, tableStart + uint64_t(i) * unsigned(width));
  return tableStart + (width == 4 ? readUInt32(reader) : readUInt16(reader));
}

// Glyph i spans entries i and i + 1; the last glyph ends at lastEnd.
void readGlyphs(_ddReader* reader, _ddFont* font, uint64_t tableStart, int width, uint64_t lastEnd) {
  const int count = font->nGlyphs;
  for (int i = 0; i < count; ++i) {
    const uint64_t start = glyphOffset(reader, tableStart, width, i);
    const uint64_t end = i + 1 < count ? glyphOffset(reader, tableStart, width, i + 1) : lastEnd;
    ddFont_addGlyph(font, readGlyph(reader, start, end), i);
  }
}

_ddFont* fontOf(_ddReader* reader, int id) {
  _ddCharacter* character = dictionaryEntry(reader, id);
  return character != nullptr && character->type == ddCharacterFont ? reinterpret_cast<_ddFont*>(character) : nullptr;
}

// A name of length bytes at the reader's position becomes the font's name.
void readFontName(_ddReader* reader, _ddFont* font, int length) {
  char name[256];
  readBlockIntoBuffer(reader, static_cast<uint32_t>(length), reinterpret_cast<unsigned char*>(name));
  name[length] = '\0';
  ddFont_setName(font, name);
}

// Code i maps to glyph i, for the rest of the reader's bytes.
void readInfoCodes(_ddReader* reader, _ddFont* font, bool wide) {
  for (int i = 0; reader->bytes.left() >= (wide ? 2u : 1u); ++i) {
    ddFont_addCharCode(font, i, wide ? readUInt16(reader) : readUInt8(reader));
  }
}

// The ID, the name length and, when the ID names a font, its name.
_ddFont* readInfoHead(_ddReader* reader) {
  _ddFont* font = fontOf(reader, readUInt16(reader));
  const int length = readUInt8(reader);
  if (font != nullptr) readFontName(reader, font, length);
  return font;
}

}  // namespace

void readDefineFont(_ddReader* reader) {
  const int id = readUInt16(reader);
  const uint64_t tableStart = ddReader_getOffset(reader);
  const int first = readUInt16(reader);
  const int count = first / 2;
  if (uint64_t(count) * 2 > reader->bytes.size() - tableStart) return;
  _ddFont* font = dd_newFont(count, reader->memoryIO);
  if (font == nullptr) return;
  readGlyphs(reader, font, tableStart, 2, reader->bytes.size());
  keepCharacter(reader, id, &font->parent);
}

void readDefineFont2(_ddReader* reader) {
  const int id = readUInt16(reader);
  const uint32_t flags = readUInt8(reader);
  readUInt8(reader);                     // language
  skipBytes(reader, readUInt8(reader));  // name, not kept
  const int count = readUInt16(reader);
  const int width = (flags & kFont2WideOffsets) != 0 ? 4 : 2;
  const uint64_t tableStart = ddReader_getOffset(reader);
  if (reader->bytes.failed() || uint64_t(count + 1) * unsigned(width) > reader->bytes.left()) return;
  _ddFont* font = dd_newFont(count, reader->memoryIO);
  if (font == nullptr) return;
  // The entry after the last glyph's gives the code table's offset.
  const uint64_t codeTable = glyphOffset(reader, tableStart, width, count);
  readGlyphs(reader, font, tableStart, width, codeTable);
  ddReader_setOffset(reader, codeTable);
  const bool wideCodes = (flags & kFont2WideCodes) != 0;
  for (int i = 0; i < count; ++i) ddFont_addCharCode(font, i, wideCodes ? readUInt16(reader) : readUInt8(reader));
  if ((flags & kFont2Layout) != 0) {
    font->ascent = dd_twipsToUnits(readSInt16(reader));
    font->descent = dd_twipsToUnits(readSInt16(reader));
    font->leading = dd_twipsToUnits(readSInt16(reader));
    for (int i = 0; i < count; ++i) ddFont_setGlyphAdvance(font, i, dd_twipsToUnits(readSInt16(reader)));
    // The glyphs' bounds and the kerning table that follow are not used.
  }
  keepCharacter(reader, id, &font->parent);
}

void readFontInfo(_ddReader* reader) {
  _ddFont* font = readInfoHead(reader);
  if (font == nullptr) return;
  readInfoCodes(reader, font, (readUInt8(reader) & kFontInfoWideCodes) != 0);
}

void readFontInfo2(_ddReader* reader) {
  _ddFont* font = readInfoHead(reader);
  if (font == nullptr) return;
  readUInt8(reader);  // flags: the codes are always 16-bit
  readUInt8(reader);  // language
  readInfoCodes(reader, font, true);
}

_ddFont* readFontReference(_ddReader* reader, bool reportMissing) {
  _ddCharacter* character = dictionaryEntry(reader, readUInt16(reader));
  if (character == nullptr && !reportMissing) return nullptr;
  if (character == nullptr || character->type != ddCharacterFont) {
    reader->memoryIO->errorFunc("Selected character isn't a font!\n");
    return nullptr;
  }
  return reinterpret_cast<_ddFont*>(character);
}

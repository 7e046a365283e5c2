// A font definition: glyph outlines, their advances, and the table from
// 8-bit character codes to glyphs that edit-text fields look glyphs up in.
#pragma once

#include <cstdint>

#include "movie/Character.h"

struct _ddFont {
  _ddCharacter parent;
  int nGlyphs;
  _ddShape** glyphs;  // owned; null for an empty glyph
  int32_t* advances;  // owned, 1/1024 pixel; 0: not given
  int32_t ascent, descent, leading;
  char* name;      // owned
  int* codeTable;  // owned, 256 entries; -1: unmapped
  _MemoryIO* memoryIO;
};

// count empty glyphs; null when memory runs out.
_ddFont* dd_newFont(int count, _MemoryIO* memoryIO);
void dd_destroyFont(_ddFont* font);
// Takes over shape (may be null: an empty glyph). The arrays grow to index + 1
// entries when needed. Answers 0, or -1 for a negative index or without
// memory (shape destroyed).
int ddFont_addGlyph(_ddFont* font, _ddShape* shape, int index);
// The glyph, or null outside the font.
_ddShape* ddFont_getGlyph(const _ddFont* font, int index);
void ddFont_setGlyphAdvance(_ddFont* font, int index, int32_t advance);
// The stored advance, else the width of the glyph's bounds; 0 outside the
// font and for an empty glyph without advance.
int32_t ddFont_getGlyphAdvance(const _ddFont* font, int index);
// Codes outside 0 to 255 are ignored.
void ddFont_addCharCode(_ddFont* font, int glyphIndex, int code);
// The glyph of code, or -1.
int ddFont_getGlyphCode(const _ddFont* font, int code);
// Copies name. Answers 0, or -1 without memory (the old name kept).
int ddFont_setName(_ddFont* font, const char* name);

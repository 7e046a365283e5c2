// A static text definition: runs of glyphs (text records), each with its
// font, colour, height and position, in the text's own coordinates.
#pragma once

#include <cstdint>

#include "movie/Character.h"
#include "render/Matrix.h"
#include "render/Rect.h"

struct _ddFont;

struct _ddTextRecord {
  _ddTextRecord* next;
  _ddFont* font;   // the dictionary's
  uint32_t color;  // 0xRRGGBBAA
  int32_t height;  // 1/1024 pixel
  int32_t xOffset, yOffset;
  int32_t penX;  // where the next glyph starts
  int nGlyphs;
  int* glyphIndices;       // owned
  int32_t* glyphAdvances;  // owned
};

struct _ddText {
  _ddCharacter parent;
  _ddTextRecord* firstRecord;  // owned list
  _ddTextRecord* lastRecord;
  _ddRect bounds;
  _ddMatrix matrix;
  _MemoryIO* memoryIO;
};

// A text with one empty record; null when memory runs out.
_ddText* dd_newText(_MemoryIO* memoryIO);
void dd_destroyText(_ddText* text);
// A new last record that keeps the previous one's font, colour, height and
// y offset and starts where its pen stopped. Answers 0, or -1 without memory.
int ddText_newRecord(_ddText* text);
// These set the last record.
void ddText_setFont(_ddText* text, _ddFont* font);
void ddText_setColor(_ddText* text, uint32_t color);
void ddText_setHeight(_ddText* text, int32_t height);
void ddText_setYOffset(_ddText* text, int32_t y);
// Moves the pen too.
void ddText_setXOffset(_ddText* text, int32_t x);
// Appends to the last record and moves its pen by advance. Answers 0, or -1
// without memory (the record unchanged).
int ddText_addGlyph(_ddText* text, int index, int32_t advance);
void ddText_setBounds(_ddText* text, _ddRect bounds);
void ddText_setMatrix(_ddText* text, _ddMatrix matrix);

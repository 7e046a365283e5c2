// An edit-text field definition, as DefineEditText gives it.
#pragma once

#include <cstdint>

#include "movie/Character.h"
#include "render/Rect.h"

struct _ddFont;

struct _ddTextField {
  _ddCharacter parent;
  _ddRect bounds;
  int flags;
  int alignment;
  uint32_t color;  // 0xRRGGBBAA
  _ddFont* font;   // the dictionary's
  int32_t height;
  int maxLength;
  char* initialText;   // owned
  char* variableName;  // owned
  int32_t leftMargin, rightMargin, leading, indent;
  _MemoryIO* memoryIO;
};

// An empty field with invalid bounds; null when memory runs out.
_ddTextField* dd_newTextField(_MemoryIO* memoryIO);
void dd_destroyTextField(_ddTextField* field);
// Copy text; each answers 0, or -1 without memory (the old text kept).
int ddTextField_setInitialText(_ddTextField* field, const char* text);
int ddTextField_setVariableName(_ddTextField* field, const char* name);

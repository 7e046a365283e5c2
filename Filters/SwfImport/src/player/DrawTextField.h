// The drawable of an edit-text field: the field's text laid out as one row
// of glyph instances from the field's font, rebuilt whenever the text
// changes. The script engine reads the text through ddDrawTextField_getText.
#pragma once

#include "display/Drawable.h"

struct _ddDrawClip;
struct _ddShapeInstance;
struct _ddTextField;

struct _ddDrawTextField {
  _ddDrawable parent;
  _ddTextField* textField;  // the character
  _ddDrawClip* parentClip;
  char* variableName;  // owned, or null
  int nGlyphs;
  _ddShapeInstance** glyphInstances;  // owned
  int32_t* glyphX;                    // owned: each glyph's pen position
  char* text;                         // owned
  int textChanged;
};

// Starts with the field's initial text (or none); null when memory runs out.
_ddDrawTextField* dd_newDrawTextField(_ddTextField* textField, _MemoryIO* memoryIO, uint8_t* maskBuffer,
                                      uint32_t* scanlineBuffer);
void dd_destroyDrawTextField(_ddDrawTextField* field);
// A field with a variable first takes the string that variable holds on its
// parent clip's script object (any other value leaves the text).
void ddDrawTextField_getUpdateList(_ddDrawTextField* field, _ddUpdateList* updateList, _ddMatrix parentMatrix);
void ddDrawTextField_drawInImage(_ddDrawTextField* field, _ddImage* image, _ddMatrix parentMatrix,
                                 _ddCXform parentCXform, _ddRect clip);
// Takes over text (logged); the glyphs follow at the next update pass.
void ddDrawTextField_setText(_ddDrawTextField* field, char* text);
// The field's current text, or null when it has none.
const char* ddDrawTextField_getText(const _ddDrawTextField* field);
// Stores a copy. Answers 0, or -1 without memory (the old name kept).
int ddDrawTextField_setVariableName(_ddDrawTextField* field, const char* name);
void ddDrawTextField_setParentClip(_ddDrawTextField* field, _ddDrawClip* clip);

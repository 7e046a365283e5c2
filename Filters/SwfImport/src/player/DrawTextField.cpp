/*
 * Turns a field's text into glyph shapes and draws them. The update pass works in a fixed order:
 * it reads the bound variable, lays the glyphs out again if the text has changed, then updates
 * each glyph and gathers the bounds. Drawing uses the glyphs of the last update and does no
 * layout, so a text set in between shows after the next pass. Font, colour and height come from
 * the shared definition, while text, variable name and glyphs belong to the drawable.
 */
#include "player/DrawTextField.h"

#include <cstring>

#include "action/ActionContext.h"
#include "action/ActionMovieClip.h"
#include "action/ActionObject.h"
#include "display/DrawClip.h"
#include "movie/Font.h"
#include "movie/TextField.h"
#include "player/Player.h"
#include "render/FixedMath.h"
#include "render/ShapeInstance.h"

namespace {

// The casts in this and the other hooks rely on parent being the first member of _ddDrawTextField.
void updateHook(_ddDrawable* d, _ddUpdateList* updateList, _ddMatrix parentMatrix) {
  ddDrawTextField_getUpdateList(reinterpret_cast<_ddDrawTextField*>(d), updateList, parentMatrix);
}

void drawHook(_ddDrawable* d, _ddImage* image, _ddUpdateList*, _ddMatrix parentMatrix, _ddCXform parentCXform,
              _ddRect clip) {
  ddDrawTextField_drawInImage(reinterpret_cast<_ddDrawTextField*>(d), image, parentMatrix, parentCXform, clip);
}

void destroyHook(_ddDrawable* d) { dd_destroyDrawTextField(reinterpret_cast<_ddDrawTextField*>(d)); }

// Also clears up a layout that got only one of its two arrays: nGlyphs is then still 0, so the
// loop touches no instance.
void clearGlyphs(_ddDrawTextField* field) {
  _MemoryIO* io = field->parent.memoryIO;
  for (int i = 0; i < field->nGlyphs; ++i) dd_destroyShapeInstance(field->glyphInstances[i]);
  io->loggedFree(field->glyphInstances, io);
  io->loggedFree(field->glyphX, io);
  field->glyphInstances = nullptr;
  field->glyphX = nullptr;
  field->nGlyphs = 0;
}

// One instance per character of the text that the font has a glyph for.
void layOut(_ddDrawTextField* field) {
  clearGlyphs(field);
  const _ddTextField* character = field->textField;
  _ddFont* font = character->font;
  if (font == nullptr || field->text == nullptr) return;
  _MemoryIO* io = field->parent.memoryIO;
  int length = 0;
  while (field->text[length] != '\0') ++length;
  if (length == 0) return;
  // One slot per byte is the upper limit, since characters without a glyph take none. With three
  // characters of which the font lacks the second, nGlyphs ends at 2 and the third slot stays
  // unused.
  field->glyphInstances =
      static_cast<_ddShapeInstance**>(io->loggedMalloc(static_cast<unsigned>(length) * sizeof(_ddShapeInstance*), io));
  field->glyphX = static_cast<int32_t*>(io->loggedMalloc(static_cast<unsigned>(length) * sizeof(int32_t), io));
  if (field->glyphInstances == nullptr || field->glyphX == nullptr) {
    clearGlyphs(field);
    return;
  }
  int32_t x = 0;
  for (int i = 0; i < length; ++i) {
    // Bytes above 0x7F are negative codes, which no glyph has.
    const int glyph = ddFont_getGlyphCode(font, static_cast<signed char>(field->text[i]));
    _ddShape* outline = glyph >= 0 ? ddFont_getGlyph(font, glyph) : nullptr;
    // A missing glyph takes no width either: x stays where it is, and the next glyph closes the
    // gap.
    if (outline == nullptr) continue;
    _ddShapeInstance* instance = dd_newShapeInstance(outline, io);
    // Without memory the row ends here, and the glyphs made so far are kept.
    if (instance == nullptr) break;
    ddShapeInstance_setGlyphColor(instance, character->color);
    field->glyphInstances[field->nGlyphs] = instance;
    field->glyphX[field->nGlyphs] = x;
    ++field->nGlyphs;
    x = wrap32(int64_t{x} + ddFont_getGlyphAdvance(font, glyph));
  }
}

// The field shows the string its variable holds on the parent clip's script
// object. The read is borrowed, and for a field bound under its own variable
// it is the field's own text, so it is copied before the old text goes and is
// never released. An unchanged text keeps its glyphs.
void readVariable(_ddDrawTextField* field) {
  const _ddDrawClip* clip = field->parentClip;
  // A field without a variable name or a parent clip leaves here and keeps its own text.
  if (field->variableName == nullptr || clip == nullptr || clip->actionObject == nullptr || clip->player == nullptr)
    return;
  _ddPlayer* player = clip->player;
  _ddActionContext* context = dd_newActionContext(player, clip->actionObject);
  if (context == nullptr) return;
  const _ddActionValue value =
      ddActionObject_getProperty(context, clip->actionObject, field->variableName, player->actionClasses);
  // This runs in every update pass, and ddDrawTextField_setText would force a new layout each
  // time, hence the comparison first.
  if (value.type == ACTIONVAL_STRING && value.data.stringValue != nullptr &&
      (field->text == nullptr || std::strcmp(value.data.stringValue, field->text) != 0)) {
    _MemoryIO* io = field->parent.memoryIO;
    // If the copy fails, the old text and its glyphs stay.
    if (char* copy = io->loggedStrdup(value.data.stringValue, io)) ddDrawTextField_setText(field, copy);
  }
  dd_destroyActionContext(context);
}

_ddMatrix glyphMatrix(const _ddDrawTextField* field, int i, _ddMatrix parentMatrix) {
  const int32_t h = field->textField->height;
  // The glyph's own matrix goes innermost: it scales by the height and shifts along the row, and
  // the field's and parent's matrices then act on the result.
  const _ddMatrix m = ddMatrix_multiply(parentMatrix, field->parent.matrix);
  // Pen positions are in 1/1024 of the height, hence the shift. With h 20480 and glyphX 200000 the
  // product is 4096000000, too large for a signed 32-bit value, and the shift brings it down to
  // 4000000. The y offset does not depend on i, which keeps the glyphs on one line.
  return ddMatrix_multiply(
      m, _ddMatrix{h, 0, 0, h, wrap32((int64_t{h} * field->glyphX[i]) >> 10), wrap32(int64_t{h} * 38)});
}

}  // namespace

_ddDrawTextField* dd_newDrawTextField(_ddTextField* textField, _MemoryIO* memoryIO, uint8_t* maskBuffer,
                                      uint32_t* scanlineBuffer) {
  auto* self = static_cast<_ddDrawTextField*>(memoryIO->loggedMalloc(sizeof(_ddDrawTextField), memoryIO));
  if (self == nullptr) return nullptr;
  *self = _ddDrawTextField{};
  ddDrawable_init(&self->parent, ddDrawableTextField, memoryIO, maskBuffer, scanlineBuffer, updateHook, drawHook,
                  destroyHook);
  self->parent.character = &textField->parent;
  self->textField = textField;
  self->text = memoryIO->loggedStrdup(textField->initialText != nullptr ? textField->initialText : "", memoryIO);
  // Makes the first update pass lay the text out.
  self->textChanged = 1;
  if (self->text == nullptr) {
    memoryIO->loggedFree(self, memoryIO);
    return nullptr;
  }
  return self;
}

void dd_destroyDrawTextField(_ddDrawTextField* field) {
  if (field == nullptr) return;
  // The parent clip and its script object are still used below, so a field that has a parent clip
  // must be destroyed before them.
  _MemoryIO* io = field->parent.memoryIO;
  // No script may reach the field once it is gone.
  if (field->parentClip != nullptr)
    ddActionMovieClip_removeTextField(reinterpret_cast<_ddActionMovieClip*>(field->parentClip->actionObject), field);
  clearGlyphs(field);
  io->loggedFree(field->text, io);
  io->loggedFree(field->variableName, io);
  io->loggedFree(field, io);
}

void ddDrawTextField_getUpdateList(_ddDrawTextField* field, _ddUpdateList* updateList, _ddMatrix parentMatrix) {
  // Starting from the invalid rectangle drops the extent of an earlier, longer text. With no
  // glyphs the bounds stay invalid.
  field->parent.bounds = ddInvalidRect;
  // Comes before the test of textChanged, so that a new value of the variable is laid out in this
  // same pass.
  readVariable(field);
  if (field->textChanged != 0) {
    layOut(field);
    field->textChanged = 0;
  }
  for (int i = 0; i < field->nGlyphs; ++i) {
    // Each instance gets its new matrix before its bounds are read for the union.
    ddShapeInstance_getUpdateList(field->glyphInstances[i], updateList, glyphMatrix(field, i, parentMatrix));
    field->parent.bounds =
        ddRect_containRect(field->parent.bounds, ddShapeInstance_getBounds(field->glyphInstances[i]));
  }
}

void ddDrawTextField_drawInImage(_ddDrawTextField* field, _ddImage* image, _ddMatrix parentMatrix,
                                 _ddCXform parentCXform, _ddRect clip) {
  const _ddDrawable& head = field->parent;
  const _ddCXform cxform = ddCXform_compose(parentCXform, head.cxform);
  // The matrices are worked out again from the same glyphX values, so drawing needs the same
  // parentMatrix as the update to land in the same place.
  for (int i = 0; i < field->nGlyphs; ++i) {
    ddShapeInstance_drawInImage(field->glyphInstances[i], image, glyphMatrix(field, i, parentMatrix), cxform, clip,
                                head.maskBuffer, head.scanlineBuffer);
  }
}

// The old text is freed first, so text must be a separate block from the same _MemoryIO, never the
// pointer ddDrawTextField_getText gave. Null is accepted and lays out no glyphs.
void ddDrawTextField_setText(_ddDrawTextField* field, char* text) {
  _MemoryIO* io = field->parent.memoryIO;
  io->loggedFree(field->text, io);
  field->text = text;
  field->textChanged = 1;
}

const char* ddDrawTextField_getText(const _ddDrawTextField* field) { return field->text; }

int ddDrawTextField_setVariableName(_ddDrawTextField* field, const char* name) {
  _MemoryIO* io = field->parent.memoryIO;
  // Copied before the old name is freed, so name may be the field's current one.
  char* copy = io->loggedStrdup(name, io);
  if (copy == nullptr) return -1;
  io->loggedFree(field->variableName, io);
  field->variableName = copy;
  return 0;
}

// The clip is borrowed: readVariable looks the variable up on its script object, and
// dd_destroyDrawTextField goes through it to take the field away from scripts.
void ddDrawTextField_setParentClip(_ddDrawTextField* field, _ddDrawClip* clip) { field->parentClip = clip; }

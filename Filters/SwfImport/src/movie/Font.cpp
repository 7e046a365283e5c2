#include "movie/Font.h"

#include <cstring>

#include "render/Shape.h"

namespace {

constexpr int kCodeCount = 256;

void destroyFontCharacter(_ddCharacter* character, _MemoryIO*) {
  dd_destroyFont(reinterpret_cast<_ddFont*>(character));
}

// Grows the glyph and advance arrays to count entries, the new ones empty.
bool growGlyphs(_ddFont* font, int count) {
  _MemoryIO* io = font->memoryIO;
  auto* glyphs =
      static_cast<_ddShape**>(io->loggedRealloc(font->glyphs, static_cast<unsigned>(count) * sizeof(_ddShape*), io));
  if (glyphs == nullptr) return false;
  font->glyphs = glyphs;
  auto* advances =
      static_cast<int32_t*>(io->loggedRealloc(font->advances, static_cast<unsigned>(count) * sizeof(int32_t), io));
  if (advances == nullptr) return false;
  font->advances = advances;
  std::memset(glyphs + font->nGlyphs, 0, static_cast<size_t>(count - font->nGlyphs) * sizeof(_ddShape*));
  std::memset(advances + font->nGlyphs, 0, static_cast<size_t>(count - font->nGlyphs) * sizeof(int32_t));
  font->nGlyphs = count;
  return true;
}

}  // namespace

_ddFont* dd_newFont(int count, _MemoryIO* memoryIO) {
  if (count < 0) return nullptr;
  auto* font = static_cast<_ddFont*>(memoryIO->loggedMalloc(sizeof(_ddFont), memoryIO));
  if (font == nullptr) return nullptr;
  std::memset(font, 0, sizeof(*font));
  ddCharacter_init(&font->parent, ddCharacterFont, destroyFontCharacter);
  font->memoryIO = memoryIO;
  font->codeTable = static_cast<int*>(memoryIO->loggedMalloc(kCodeCount * sizeof(int), memoryIO));
  if (font->codeTable == nullptr || (count > 0 && !growGlyphs(font, count))) {
    dd_destroyFont(font);
    return nullptr;
  }
  for (int i = 0; i < kCodeCount; ++i) font->codeTable[i] = -1;
  return font;
}

void dd_destroyFont(_ddFont* font) {
  if (font == nullptr) return;
  _MemoryIO* io = font->memoryIO;
  for (int i = 0; i < font->nGlyphs; ++i) dd_destroyShape(font->glyphs[i]);
  io->loggedFree(font->glyphs, io);
  io->loggedFree(font->advances, io);
  io->loggedFree(font->codeTable, io);
  io->loggedFree(font->name, io);
  io->loggedFree(font, io);
}

int ddFont_addGlyph(_ddFont* font, _ddShape* shape, int index) {
  // Glyph indices come from 16 bits of the movie.
  if (index < 0 || index > 0xFFFF || (index >= font->nGlyphs && !growGlyphs(font, index + 1))) {
    dd_destroyShape(shape);
    return -1;
  }
  font->glyphs[index] = shape;
  return 0;
}

_ddShape* ddFont_getGlyph(const _ddFont* font, int index) {
  return index >= 0 && index < font->nGlyphs ? font->glyphs[index] : nullptr;
}

void ddFont_setGlyphAdvance(_ddFont* font, int index, int32_t advance) {
  if (index >= 0 && index < font->nGlyphs) font->advances[index] = advance;
}

int32_t ddFont_getGlyphAdvance(const _ddFont* font, int index) {
  if (index < 0 || index >= font->nGlyphs) return 0;
  if (font->advances[index] != 0) return font->advances[index];
  const _ddShape* glyph = font->glyphs[index];
  return glyph != nullptr ? ddRect_getWidth(ddShape_getBounds(glyph)) : 0;
}

void ddFont_addCharCode(_ddFont* font, int glyphIndex, int code) {
  if (code >= 0 && code < kCodeCount) font->codeTable[code] = glyphIndex;
}

int ddFont_getGlyphCode(const _ddFont* font, int code) {
  return code >= 0 && code < kCodeCount ? font->codeTable[code] : -1;
}

int ddFont_setName(_ddFont* font, const char* name) {
  _MemoryIO* io = font->memoryIO;
  char* copy = io->loggedStrdup(name, io);
  if (copy == nullptr) return -1;
  io->loggedFree(font->name, io);
  font->name = copy;
  return 0;
}

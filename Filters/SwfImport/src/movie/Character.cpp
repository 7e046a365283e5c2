#include "movie/Character.h"

#include "display/DrawMorph.h"
#include "display/DrawShape.h"
#include "player/Player.h"
#include "render/Image.h"
#include "render/Shape.h"

void ddCharacter_init(_ddCharacter* character, int type, ddCharacterDestroyFunc destroy) {
  character->type = type;
  character->instantiate = nullptr;
  character->destroy = destroy;
}

void dd_destroyCharacter(_ddCharacter* character, _MemoryIO* memoryIO) {
  if (character != nullptr && character->destroy != nullptr) character->destroy(character, memoryIO);
}

namespace {

void destroyShapeCharacter(_ddCharacter* character, _MemoryIO* memoryIO) {
  auto* self = reinterpret_cast<_ddShapeCharacter*>(character);
  dd_destroyShape(self->shape);
  memoryIO->loggedFree(self, memoryIO);
}

void destroyMorphShape(_ddCharacter* character, _MemoryIO* memoryIO) {
  auto* self = reinterpret_cast<_ddMorphShape*>(character);
  dd_destroyShape(self->start);
  dd_destroyShape(self->end);
  memoryIO->loggedFree(self, memoryIO);
}

void destroyBitmapCharacter(_ddCharacter* character, _MemoryIO* memoryIO) {
  auto* self = reinterpret_cast<_ddBitmapCharacter*>(character);
  dd_destroyImage(self->image, memoryIO->freeFunc);
  memoryIO->loggedFree(self, memoryIO);
}

_ddDrawable* instantiateShape(_ddPlayer* player, _ddCharacter* character) {
  _MemoryIO* io = player->memoryIO;
  _ddShapeInstance* instance = dd_newShapeInstance(reinterpret_cast<_ddShapeCharacter*>(character)->shape, io);
  _ddDrawShape* drawable = dd_newDrawShape(instance, io, player->maskBuffer, player->scanlineBuffer);
  return drawable != nullptr ? &drawable->parent : nullptr;
}

_ddDrawable* instantiateMorph(_ddPlayer* player, _ddCharacter* character) {
  _ddDrawMorph* drawable = dd_newDrawMorph(reinterpret_cast<_ddMorphShape*>(character), player->memoryIO,
                                           player->maskBuffer, player->scanlineBuffer);
  if (drawable == nullptr) return nullptr;
  ddDrawMorph_setRatio(drawable, 0);
  return &drawable->parent;
}

}  // namespace

_ddCharacter* dd_newShapeCharacter(_ddShape* shape, _MemoryIO* memoryIO) {
  if (shape == nullptr) return nullptr;
  auto* self = static_cast<_ddShapeCharacter*>(memoryIO->loggedMalloc(sizeof(_ddShapeCharacter), memoryIO));
  if (self == nullptr) return nullptr;
  ddCharacter_init(&self->parent, ddCharacterShape, destroyShapeCharacter);
  self->parent.instantiate = instantiateShape;
  self->shape = shape;
  return &self->parent;
}

_ddCharacter* dd_newMorphShape(_ddShape* start, _ddShape* end, _MemoryIO* memoryIO) {
  if (start == nullptr || end == nullptr) return nullptr;
  auto* self = static_cast<_ddMorphShape*>(memoryIO->loggedMalloc(sizeof(_ddMorphShape), memoryIO));
  if (self == nullptr) return nullptr;
  ddCharacter_init(&self->parent, ddCharacterMorphShape, destroyMorphShape);
  self->parent.instantiate = instantiateMorph;
  self->start = start;
  self->end = end;
  return &self->parent;
}

_ddCharacter* dd_newBitmapCharacter(_ddImage* image, _MemoryIO* memoryIO) {
  if (image == nullptr) return nullptr;
  auto* self = static_cast<_ddBitmapCharacter*>(memoryIO->loggedMalloc(sizeof(_ddBitmapCharacter), memoryIO));
  if (self == nullptr) return nullptr;
  ddCharacter_init(&self->parent, ddCharacterBitmap, destroyBitmapCharacter);
  self->image = image;
  return &self->parent;
}

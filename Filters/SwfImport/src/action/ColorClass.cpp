// The Color class: a Color object names one clip object, whose drawable's
// colour transform its methods read and set. The transform's eight terms
// cross to scripts scaled by 100/256, the add terms as well as the
// multipliers.

#include "action/ActionHash.h"
#include "action/ActionMovieClip.h"
#include "action/BuiltinClasses.h"
#include "action/NativeClass.h"
#include "action/NativeMethod.h"
#include "display/DrawClip.h"

#include <cstdint>

namespace {

struct _ddActionColor {
  _ddActionObject head;
  _ddActionObject* clipObject;  // one reference
};

void Color_destroy(_ddActionObject* object) {
  auto* color = reinterpret_cast<_ddActionColor*>(object);
  ddActionObject_release(color->clipObject);
  color->clipObject = nullptr;
}

// The clip object the argument names: a text is a property of the target
// (one level, no path), an object is taken as it is. One reference, or null.
_ddActionObject* namedClip(_ddActionContext* context, _ddActionValue argument) {
  _ddPlayer* player = context->player;
  _ddActionValue named = argument;
  if (argument.type == ACTIONVAL_STRING && argument.data.stringValue != nullptr)
    named = ddActionObject_getProperty(context, context->target, argument.data.stringValue, player->actionClasses);
  _ddActionObject* object = ddActionValue_peekObject(named);
  _ddActionClass* clipClass = player->actionClasses->movieClipClass;
  if (object == nullptr || clipClass == nullptr || !ddActionObject_isKindOfClass(object, clipClass)) return nullptr;
  return ddActionObject_retain(object);
}

_ddActionValue Color_constructor(_ddActionObject*, _ddActionContext* context, int32_t) {
  _ddPlayer* player = context->player;
  _MemoryIO* io = player->memoryIO;
  _ddActionValue argument = ddActionContext_popValue(context);
  _ddActionObject* clip = namedClip(context, argument);
  ddActionValue_release(argument, io);
  if (clip == nullptr) return ddNullValue;
  auto* color = static_cast<_ddActionColor*>(io->loggedMalloc(sizeof(_ddActionColor), io));
  if (color == nullptr) {
    ddActionObject_release(clip);
    return ddNullValue;
  }
  ddActionObject_init(&color->head, player->actionClasses, io);
  ddActionObject_setClass(&color->head, player->actionClasses->colorClass);
  color->clipObject = clip;
  return dd_newActionValue_object(&color->head);
}

_ddActionColor* asColor(_ddActionObject* self, const _ddActionContext* context) {
  _ddActionClass* colorClass = context->player->actionClasses->colorClass;
  if (!ddActionObject_isMadeAs(self, colorClass)) return nullptr;
  return reinterpret_cast<_ddActionColor*>(self);
}

// The drawable of the Color's clip, or null while the clip is off stage.
_ddDrawable* drawableOf(const _ddActionColor* color, const _ddActionContext* context) {
  _ddActionMovieClip* clip = ddActionMovieClip_cast(context->player->actionClasses, color->clipObject);
  _ddDrawClip* drawClip = clip != nullptr ? ddActionMovieClip_getDrawClip(clip) : nullptr;
  return drawClip != nullptr ? &drawClip->parent : nullptr;
}

// The terms in the order scripts name them.
struct Term {
  const char* name;
  int16_t _ddCXform::*field;
};

const Term kTerms[] = {
    {"aa", &_ddCXform::aMult}, {"ra", &_ddCXform::rMult}, {"ga", &_ddCXform::gMult}, {"ba", &_ddCXform::bMult},
    {"ab", &_ddCXform::aAdd},  {"rb", &_ddCXform::rAdd},  {"gb", &_ddCXform::gAdd},  {"bb", &_ddCXform::bAdd},
};

_ddActionValue getRGB(_ddActionObject* self, _ddActionContext* context, int32_t) {
  _ddActionColor* color = asColor(self, context);
  _ddDrawable* drawable = color != nullptr ? drawableOf(color, context) : nullptr;
  if (drawable == nullptr) return ddUndefValue;
  const _ddCXform cx = ddDrawable_getCXform(drawable);
  const auto term = [](int16_t v, int shift) { return static_cast<uint32_t>(static_cast<int32_t>(v)) << shift; };
  return dd_newActionValue_int(static_cast<int32_t>(term(cx.rAdd, 16) | term(cx.gAdd, 8) | term(cx.bAdd, 0)));
}

_ddActionValue setRGB(_ddActionObject* self, _ddActionContext* context, int32_t) {
  _ddActionValue argument = ddActionContext_popValue(context);
  const auto v = static_cast<uint32_t>(ddActionValue_getIntValue(argument));
  ddActionValue_release(argument, context->player->memoryIO);
  _ddActionColor* color = asColor(self, context);
  if (color == nullptr) return ddUndefValue;
  if (_ddDrawable* drawable = drawableOf(color, context)) {
    const _ddCXform cx = dd_makeCXform(0, 0, 0, 256, static_cast<int16_t>((v >> 16) & 0xFF),
                                       static_cast<int16_t>((v >> 8) & 0xFF), static_cast<int16_t>(v & 0xFF), 0);
    ddDrawable_setCXform(drawable, cx, 0);
  }
  return ddNullValue;
}

_ddActionValue getTransform(_ddActionObject* self, _ddActionContext* context, int32_t) {
  _ddActionColor* color = asColor(self, context);
  _ddDrawable* drawable = color != nullptr ? drawableOf(color, context) : nullptr;
  if (drawable == nullptr) return ddUndefValue;
  _MemoryIO* io = context->player->memoryIO;
  _ddActionObject* object = dd_newActionObject(context->player->actionClasses, io);
  if (object == nullptr) return ddNullValue;
  const _ddCXform cx = ddDrawable_getCXform(drawable);
  for (const Term& t : kTerms) {
    if (char* name = io->loggedStrdup(t.name, io))
      ddActionHash_addValue(object->properties, name, dd_newActionValue_int(cx.*t.field * 100 / 256));
  }
  return dd_newActionValue_object(object);
}

_ddActionValue setTransform(_ddActionObject* self, _ddActionContext* context, int32_t) {
  _ddPlayer* player = context->player;
  _ddActionValue argument = ddActionContext_popValue(context);
  _ddActionObject* object = ddActionValue_getObjectValue(argument, player);
  ddActionValue_release(argument, player->memoryIO);
  _ddActionColor* color = asColor(self, context);
  _ddDrawable* drawable = color != nullptr ? drawableOf(color, context) : nullptr;
  if (object != nullptr && drawable != nullptr) {
    _ddCXform cx{};
    for (const Term& t : kTerms) {
      const _ddActionValue v = ddActionObject_getProperty(context, object, t.name, player->actionClasses);
      const int64_t scaled = v.type == ACTIONVAL_UNDEF ? 0 : int64_t{ddActionValue_getIntValue(v)} * 256 / 100;
      cx.*t.field = static_cast<int16_t>(scaled);
    }
    ddDrawable_setCXform(drawable, cx, 0);
  }
  ddActionObject_release(object);
  return color != nullptr ? ddNullValue : ddUndefValue;
}

const ddNativeMethodEntry kMethods[] = {
    {"getRGB", getRGB, 0},
    {"setRGB", setRGB, 1},
    {"getTransform", getTransform, 0},
    {"setTransform", setTransform, 1},
};

}  // namespace

_ddActionFunction* dd_initColorClass(_ddPlayer* player) {
  if (player == nullptr || player->actionClasses == nullptr) return nullptr;
  _ddActionClass* colorClass = ddNativeClass_slot(player, &player->actionClasses->colorClass);
  if (colorClass == nullptr) return nullptr;
  colorClass->destroyMethod = Color_destroy;
  ddNativeClass_addMethods(player, &colorClass->head, kMethods);
  return ddNativeClass_constructor(player, colorClass, Color_constructor, 1);
}

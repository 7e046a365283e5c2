// The Color class: a Color object names one clip object, whose drawable's
// colour transform its methods read and set. The clip's drawable is not
// reachable from its script object yet, so every method on a Color object
// reports that and answers as for a clip without a drawable.

#include "action/BuiltinClasses.h"
#include "action/NativeClass.h"
#include "action/NativeMethod.h"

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

// Whether self is a Color; one that is reports the missing drawable.
bool isColor(_ddActionObject* self, _ddActionContext* context) {
  _ddActionClass* colorClass = context->player->actionClasses->colorClass;
  if (self == nullptr || colorClass == nullptr || !ddActionObject_isKindOfClass(self, colorClass)) return false;
  context->player->memoryIO->errorFunc("Color: a clip's drawable: not implemented (0x80000001)");
  return true;
}

// getRGB and getTransform: undefined without a drawable.
_ddActionValue readsTransform(_ddActionObject* self, _ddActionContext* context, int32_t) {
  isColor(self, context);
  return ddUndefValue;
}

// setRGB and setTransform: null without a drawable, undefined on no Color.
_ddActionValue setsTransform(_ddActionObject* self, _ddActionContext* context, int32_t) {
  ddActionNative_dropArguments(context, 1);
  return isColor(self, context) ? ddNullValue : ddUndefValue;
}

const ddNativeMethodEntry kMethods[] = {
    {"getRGB", readsTransform, 0},
    {"setRGB", setsTransform, 1},
    {"getTransform", readsTransform, 0},
    {"setTransform", setsTransform, 1},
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

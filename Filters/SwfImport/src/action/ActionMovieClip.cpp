// Clip script objects: their making, naming and binding into the parent's
// properties, and the getter and setter that map the "_" properties onto
// the clip on stage.

#include "action/ActionMovieClip.h"

#include <strings.h>
#include <cmath>
#include <cstring>

#include "action/ActionContext.h"
#include "action/ActionHash.h"
#include "action/ActionVariables.h"
#include "display/DrawClip.h"
#include "movie/TextField.h"
#include "player/DrawTextField.h"
#include "player/MemoryIO.h"
#include "player/Player.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Properties read by name only.
enum : int32_t { propertyParent = -2, propertyRoot = -3, propertyNone = -1 };

struct NamedProperty {
  const char* name;  // without the leading '_'
  int32_t number;
};

const NamedProperty kNamedProperties[] = {
    {"x", ddClipPropertyX},
    {"y", ddClipPropertyY},
    {"xscale", ddClipPropertyXScale},
    {"yscale", ddClipPropertyYScale},
    {"currentframe", ddClipPropertyCurrentFrame},
    {"totalframes", ddClipPropertyTotalFrames},
    {"alpha", ddClipPropertyAlpha},
    {"visible", ddClipPropertyVisible},
    {"width", ddClipPropertyWidth},
    {"height", ddClipPropertyHeight},
    {"rotation", ddClipPropertyRotation},
    {"framesloaded", ddClipPropertyFramesLoaded},
    {"name", ddClipPropertyName},
    {"xmouse", ddClipPropertyXMouse},
    {"ymouse", ddClipPropertyYMouse},
    {"parent", propertyParent},
    {"root", propertyRoot},
    {"level0", propertyRoot},
};

int32_t propertyNumber(const char* name) {
  for (const NamedProperty& p : kNamedProperties)
    if (strcasecmp(p.name, name) == 0) return p.number;
  return propertyNone;
}

_ddActionMovieClip* asClip(_ddActionObject* object) { return reinterpret_cast<_ddActionMovieClip*>(object); }

// A script length in pixels as 1/1024 pixel.
double toUnits(double pixels) { return std::floor(pixels * 1024 + 0.5); }

_ddActionValue nameValue(const _ddActionMovieClip* clip) {
  if (clip->name == nullptr) return ddNullValue;
  _ddActionValue value{ACTIONVAL_STRING, {}};
  value.data.stringValue = clip->name;
  return value;
}

_ddActionValue objectValue(_ddActionMovieClip* clip) {
  return clip != nullptr ? dd_newActionValue_object(&clip->head) : ddNullValue;
}

_ddActionMovieClip* parentObject(const _ddActionMovieClip* clip) {
  if (clip->drawClip == nullptr || clip->drawClip->parentClip == nullptr) return nullptr;
  return asClip(clip->drawClip->parentClip->actionObject);
}

// The value of a property of a clip object with a clip; borrowed.
_ddActionValue readProperty(_ddPlayer* player, _ddActionMovieClip* object, int32_t number) {
  _ddDrawClip* clip = object->drawClip;
  switch (number) {
    case ddClipPropertyX:
      return dd_newActionValue_double(ddDrawClip_getX(clip) / 1024);
    case ddClipPropertyY:
      return dd_newActionValue_double(ddDrawClip_getY(clip) / 1024);
    case ddClipPropertyXScale:
      return dd_newActionValue_double(ddDrawClip_getXScale(clip) * 100);
    case ddClipPropertyYScale:
      return dd_newActionValue_double(ddDrawClip_getYScale(clip) * 100);
    case ddClipPropertyCurrentFrame:
      return dd_newActionValue_int(ddDrawClip_getCurrentFrame(clip));
    case ddClipPropertyTotalFrames:
      return dd_newActionValue_int(ddDrawClip_getTotalFrames(clip));
    case ddClipPropertyAlpha:
      return dd_newActionValue_double(ddDrawClip_getAlpha(clip) * 100);
    case ddClipPropertyVisible:
      return ddDrawClip_isVisible(clip) ? ddTrueValue : ddFalseValue;
    case ddClipPropertyWidth:
      return dd_newActionValue_double(ddDrawClip_getWidth(clip) / 1024);
    case ddClipPropertyHeight:
      return dd_newActionValue_double(ddDrawClip_getHeight(clip) / 1024);
    case ddClipPropertyRotation:
      return dd_newActionValue_double(ddDrawClip_getRotation(clip) * 180 / kPi);
    case ddClipPropertyFramesLoaded:
      return dd_newActionValue_int(ddDrawClip_getFramesLoaded(clip));
    case ddClipPropertyName:
      return nameValue(object);
    case ddClipPropertyXMouse:
      return dd_newActionValue_double(ddDrawClip_getXMouse(player, clip) / 1024);
    case ddClipPropertyYMouse:
      return dd_newActionValue_double(ddDrawClip_getYMouse(player, clip) / 1024);
    case propertyParent:
      return objectValue(parentObject(object));
    case propertyRoot:
      return objectValue(object->rootClip);
    default:
      return ddNullValue;
  }
}

// Answers whether the number is writable (and so was written).
bool writeProperty(_ddDrawClip* clip, int32_t number, _ddActionValue value) {
  const double v = ddActionValue_getDoubleValue(value);
  switch (number) {
    case ddClipPropertyX:
      ddDrawClip_setX(clip, toUnits(v));
      return true;
    case ddClipPropertyY:
      ddDrawClip_setY(clip, toUnits(v));
      return true;
    case ddClipPropertyXScale:
      ddDrawClip_setXScale(clip, v / 100);
      return true;
    case ddClipPropertyYScale:
      ddDrawClip_setYScale(clip, v / 100);
      return true;
    case ddClipPropertyAlpha:
      ddDrawClip_setAlpha(clip, v / 100);
      return true;
    case ddClipPropertyVisible:
      ddDrawClip_setVisible(clip, ddActionValue_getBooleanValue(value));
      return true;
    case ddClipPropertyWidth:
      ddDrawClip_setWidth(clip, toUnits(v));
      return true;
    case ddClipPropertyHeight:
      ddDrawClip_setHeight(clip, toUnits(v));
      return true;
    case ddClipPropertyRotation:
      ddDrawClip_setRotation(clip, v * kPi / 180);
      return true;
    default:
      return false;
  }
}

_ddActionValue ownEntry(const _ddActionObject* object, const char* name) {
  return object->properties != nullptr ? ddActionHash_findValue(object->properties, name) : ddUndefValue;
}

// The field's text as a borrowed string value; an empty text without one.
_ddActionValue fieldText(const _ddDrawTextField* field) {
  static char empty[] = "";
  const char* text = ddDrawTextField_getText(field);
  _ddActionValue value{ACTIONVAL_STRING, {}};
  value.data.stringValue = text != nullptr ? const_cast<char*>(text) : empty;
  return value;
}

// The object a path names, read with object as the target; one reference.
_ddActionObject* objectAtPath(_ddActionContext* context, _ddActionObject* object, char* path) {
  _ddActionObject* target = context->target;
  context->target = object;
  _ddActionObject* found = ddActionValue_getObjectValue(getSlashPath(context, path), context->player);
  context->target = target;
  return found;
}

_ddActionValue textFieldValue(_ddDrawTextField* field) {
  _ddActionValue value{ACTIONVAL_TEXTFIELD, {}};
  value.data.textFieldValue = field;
  return value;
}

}  // namespace

_ddActionMovieClip* ddActionMovieClip_cast(const _ddActionClasses* classes, _ddActionObject* object) {
  if (object == nullptr || classes == nullptr || classes->movieClipClass == nullptr) return nullptr;
  return object->objectClass == classes->movieClipClass ? asClip(object) : nullptr;
}

_ddActionMovieClip* dd_newActionMovieClip(_ddPlayer* player, _ddDrawClip* drawClip) {
  _MemoryIO* io = player->memoryIO;
  auto* object = static_cast<_ddActionMovieClip*>(io->loggedMalloc(sizeof(_ddActionMovieClip), io));
  if (object == nullptr) return nullptr;
  ddActionObject_init(&object->head, player->actionClasses, io);
  _ddActionClass* clipClass = player->actionClasses != nullptr ? player->actionClasses->movieClipClass : nullptr;
  if (clipClass != nullptr)
    ddActionObject_setClass(&object->head, clipClass);
  else
    io->errorFunc("dd_newActionMovieClip called before dd_initMovieClipObject!");
  object->drawClip = drawClip;
  object->name = nullptr;
  _ddActionObject* root = ddPlayer_getRootClip(player);
  object->rootClip = root != nullptr ? asClip(root) : object;
  return object;
}

void dd_destroyActionMovieClip(_ddActionObject* object) {
  _ddActionMovieClip* clip = asClip(object);
  object->memoryIO->loggedFree(clip->name, object->memoryIO);
  clip->name = nullptr;
}

void ddActionMovieClip_releaseMovieClip(_ddActionMovieClip* object) { object->drawClip = nullptr; }

_ddDrawClip* ddActionMovieClip_getDrawClip(const _ddActionMovieClip* object) { return object->drawClip; }

void ddActionMovieClip_setName(_ddActionMovieClip* object, char* name) {
  _MemoryIO* io = object->head.memoryIO;
  io->loggedFree(object->name, io);
  object->name = name;
}

const char* ddActionMovieClip_getName(const _ddActionMovieClip* object) { return object->name; }

_ddActionMovieClip* ddActionMovieClip_duplicate(_ddPlayer* player, _ddActionMovieClip* object) {
  if (object->drawClip == nullptr) return nullptr;
  _ddDrawClip* copy = ddDrawClip_duplicate(player, object->drawClip);
  return copy != nullptr ? asClip(copy->actionObject) : nullptr;
}

void ddActionMovieClip_addChild(_ddActionMovieClip* parent, _ddActionMovieClip* child) {
  if (parent == nullptr || child == nullptr) return;
  child->rootClip = parent->rootClip;
  if (child->name == nullptr || parent->head.properties == nullptr) return;
  _MemoryIO* io = parent->head.memoryIO;
  char* name = io->loggedStrdup(child->name, io);
  if (name != nullptr) ddActionHash_addValue(parent->head.properties, name, dd_newActionValue_object(&child->head));
}

void ddActionMovieClip_removeChild(_ddActionObject* parent, _ddActionObject* child) {
  const char* name = asClip(child)->name;
  if (parent == nullptr || name == nullptr || parent->properties == nullptr) return;
  ddActionHash_removeValue(parent->properties, name);
}

void ddActionMovieClip_detachChild(_ddActionMovieClip* parent, _ddActionMovieClip* child) {
  if (parent == nullptr || child == nullptr || child->name == nullptr) return;
  ddActionHash_removeHolding(parent->head.properties, child->name, dd_newActionValue_object(&child->head));
}

void ddActionMovieClip_addTextField(_ddActionMovieClip* object, _ddDrawTextField* field) {
  if (object == nullptr || field == nullptr) return;
  if (object->drawClip != nullptr) ddDrawTextField_setParentClip(field, object->drawClip);
  // A field placed from the movie is bound under its definition's variable.
  if (field->variableName == nullptr && field->textField != nullptr && field->textField->variableName != nullptr)
    ddDrawTextField_setVariableName(field, field->textField->variableName);
  if (field->variableName == nullptr || object->head.properties == nullptr) return;
  _MemoryIO* io = object->head.memoryIO;
  char* name = io->loggedStrdup(field->variableName, io);
  if (name == nullptr) return;
  ddActionHash_addValue(object->head.properties, name, textFieldValue(field));
}

void ddActionMovieClip_removeTextField(_ddActionMovieClip* object, _ddDrawTextField* field) {
  if (object == nullptr || field == nullptr || field->variableName == nullptr || object->head.properties == nullptr)
    return;
  ddActionHash_removeHolding(object->head.properties, field->variableName, textFieldValue(field));
}

_ddActionValue ddActionMovieClip_getProperty(_ddActionContext* context, _ddActionObject* object, const char* name,
                                             _ddActionClasses* classes) {
  _ddActionMovieClip* clip = ddActionMovieClip_cast(classes, object);
  if (clip == nullptr) return ddActionObject_getProperty_default(context, object, name, classes);
  const _ddActionValue own = ownEntry(object, name);
  if (own.type == ACTIONVAL_TEXTFIELD) return fieldText(own.data.textFieldValue);
  if (own.type != ACTIONVAL_UNDEF) return own;
  if (std::strcmp(name, "..") == 0) return objectValue(parentObject(clip));
  if (context != nullptr && name[0] == '_') {
    const int32_t number = propertyNumber(name + 1);
    if (clip->drawClip != nullptr && number != propertyNone) return readProperty(context->player, clip, number);
    if (clip->drawClip == nullptr && number == ddClipPropertyName) return nameValue(clip);
  }
  return ddActionObject_getProperty_default(context, object, name, classes);
}

void ddActionMovieClip_setProperty(_ddActionContext* context, _ddActionObject* object, char* name, _ddActionValue value,
                                   _ddActionClasses* classes) {
  _MemoryIO* io = object->memoryIO;
  _ddActionMovieClip* clip = ddActionMovieClip_cast(classes, object);
  if (clip == nullptr) {
    ddActionObject_setProperty_default(context, object, name, value, classes);
    return;
  }
  if (const _ddActionValue own = ownEntry(object, name); own.type == ACTIONVAL_TEXTFIELD) {
    // Without memory for the text the field keeps the one it shows.
    if (char* text = ddActionValue_getStringValue(context, value, io))
      ddDrawTextField_setText(own.data.textFieldValue, text);
    io->loggedFree(name, io);
    return;
  }
  if (name[0] == '_' && clip->drawClip != nullptr && clip->drawClip->movieClip != nullptr &&
      writeProperty(clip->drawClip, propertyNumber(name + 1), value)) {
    io->loggedFree(name, io);
    return;
  }
  ddActionObject_setProperty_default(context, object, name, value, classes);
}

_ddActionValue ddActionMovieClip_getPropertyNum(_ddPlayer* player, _ddActionObject* object, int32_t number) {
  _ddActionMovieClip* clip = ddActionMovieClip_cast(player->actionClasses, object);
  if (clip == nullptr || clip->drawClip == nullptr) return ddUndefValue;
  if (number < 0) return ddNullValue;
  return ddActionValue_copy(readProperty(player, clip, number), object->memoryIO);
}

void ddActionMovieClip_setPropertyNum(_ddActionObject* object, int32_t number, _ddActionValue value) {
  _ddDrawClip* clip = asClip(object)->drawClip;
  if (clip != nullptr && number >= 0) writeProperty(clip, number, value);
}

void ddActionMovieClip_gotoFrameLabel(_ddActionContext* context, _ddActionObject* object, const char* label,
                                      bool play) {
  if (label == nullptr) return;
  _ddPlayer* player = context->player;
  _ddActionObject* target = ddActionObject_retain(object);
  if (const char* colon = std::strchr(label, ':'); colon != nullptr) {
    _MemoryIO* io = player->memoryIO;
    char* path = io->loggedStrdup(label, io);
    ddActionObject_release(target);
    target = nullptr;
    if (path == nullptr) return;
    path[colon - label] = '\0';
    target = objectAtPath(context, object, path);
    io->loggedFree(path, io);
    label = colon + 1;
  }
  const _ddActionMovieClip* clipObject = ddActionMovieClip_cast(player->actionClasses, target);
  if (_ddDrawClip* clip = clipObject != nullptr ? clipObject->drawClip : nullptr; clip != nullptr) {
    ddDrawClip_gotoFrameLabel(player, clip, label);
    if (play)
      ddDrawClip_play(player, clip);
    else
      ddDrawClip_stop(player, clip);
  }
  ddActionObject_release(target);
}

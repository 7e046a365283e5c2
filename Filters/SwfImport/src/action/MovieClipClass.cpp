// The MovieClip class: its methods move a clip's playhead, place library
// symbols, duplicate, drag and hit-test clips and convert points between a
// clip's space and the stage. A method on an object that is no clip object
// answers undefined; on a clip object without a clip it answers null (false
// for hitTest) and does nothing.

#include "action/ActionHash.h"
#include "action/ActionMovieClip.h"
#include "action/BuiltinClasses.h"
#include "action/NativeClass.h"
#include "action/NativeMethod.h"
#include "display/DrawClip.h"
#include "movie/MovieClip.h"
#include "render/Rect.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A clip object record of the class: the class object itself, and plain
// objects whose chain runs through it, carry no clip fields.
bool isMovieClip(_ddActionObject* self, const _ddActionContext* context) {
  // A null self or a missing class answers false before either lookup. The methods rely on this
  // test: they reinterpret self as a clip object afterwards, and that is valid only when the
  // answer was true.
  _ddActionClass* clipClass = context->player->actionClasses->movieClipClass;
  return self != nullptr && clipClass != nullptr && ddActionObject_isKindOfClass(self, clipClass) &&
         ddActionMovieClip_cast(context->player->actionClasses, self) != nullptr;
}

// The cast checks nothing, so call this only after isMovieClip has answered true for the same
// object. Null means a clip object without a clip, a case each caller handles itself.
_ddDrawClip* drawClipOf(_ddActionObject* self) { return reinterpret_cast<_ddActionMovieClip*>(self)->drawClip; }

// A script length in pixels as 1/1024 pixel, converted as the engine
// converts any number (saturated, NaN as 0).
int32_t toUnits(double pixels) {
  // Rounds to the nearest unit, halves upwards: 1.5 pixels give floor(1536.5), which is 1536, and
  // -0.3 pixels give floor(-306.7), which is -307.
  return ddActionValue_getIntValue(dd_newActionValue_double(std::floor(pixels * 1024 + 0.5)));
}

// The arguments of a method declared for any number, first argument first.
struct Arguments {
  // Pops everything at once, so a method may return early at any point and still leave the stack
  // balanced. A count of 0 or less pops nothing.
  Arguments(_ddActionContext* context, int32_t count) : context(context) {
    for (int32_t i = 0; i < count; ++i) values.push_back(ddActionContext_popValue(context));
  }
  ~Arguments() {
    for (const _ddActionValue& v : values) ddActionValue_release(v, context->player->memoryIO);
  }
  // A copy would release the same values a second time in its destructor.
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;
  size_t size() const { return values.size(); }
  // The accessors do not check the index; compare it with size() first when the argument count is
  // variable.
  double number(size_t i) const { return ddActionValue_getDoubleValue(values[i]); }
  int32_t integer(size_t i) const { return ddActionValue_getIntValue(values[i]); }
  bool boolean(size_t i) const { return ddActionValue_getBooleanValue(values[i]); }
  // The text belongs to the caller, who gives it back through freeText. It is not released with
  // the arguments.
  char* text(size_t i) const { return ddActionValue_getStringValue(context, values[i], context->player->memoryIO); }

  _ddActionContext* context;
  std::vector<_ddActionValue> values;
};

void freeText(_ddActionContext* context, char* text) {
  context->player->memoryIO->loggedFree(text, context->player->memoryIO);
}

// gotoAndPlay and gotoAndStop take a 1-based frame.
template <bool play>
_ddActionValue gotoAnd(_ddActionObject* self, _ddActionContext* context, int32_t) {
  // Popped before self is tested, so the argument leaves the stack even when the method answers
  // undefined.
  _ddActionValue argument = ddActionContext_popValue(context);
  const int32_t frame = ddActionValue_getIntValue(argument);
  ddActionValue_release(argument, context->player->memoryIO);
  if (!isMovieClip(self, context)) return ddUndefValue;
  if (_ddDrawClip* clip = drawClipOf(self); clip != nullptr) {
    _ddPlayer* player = context->player;
    // The engine counts frames from 0, so script frame 1 becomes 0. The unsigned subtraction lets
    // the smallest integer wrap to 2147483647 where a signed one would overflow.
    ddDrawClip_gotoFrame(player, clip, static_cast<int32_t>(static_cast<uint32_t>(frame) - 1));
    // The play state is set after the jump, so it is this method and not the jump that decides
    // whether the clip runs on.
    if (play)
      ddDrawClip_play(player, clip);
    else
      ddDrawClip_stop(player, clip);
  }
  return ddNullValue;
}

// One body for play, stop, nextFrame and prevFrame. They are declared without arguments, so
// nothing is popped here.
template <void (*control)(_ddPlayer*, _ddDrawClip*)>
_ddActionValue frameControl(_ddActionObject* self, _ddActionContext* context, int32_t) {
  if (!isMovieClip(self, context)) return ddUndefValue;
  if (_ddDrawClip* clip = drawClipOf(self); clip != nullptr) control(context->player, clip);
  return ddNullValue;
}

void addNumber(_ddActionObject* object, const char* name, double value) {
  _MemoryIO* io = object->memoryIO;
  // When the name cannot be duplicated the property is left out and the object stays usable.
  // Otherwise the hash receives the key.
  if (char* key = io->loggedStrdup(name, io))
    ddActionHash_addValue(object->properties, key, dd_newActionValue_double(value));
}

_ddActionValue getBounds(_ddActionObject* self, _ddActionContext* context, int32_t) {
  if (!isMovieClip(self, context)) return ddUndefValue;
  _ddDrawClip* clip = drawClipOf(self);
  // An empty rectangle has no meaningful edges, so the script gets null and not an object full of
  // numbers.
  if (clip == nullptr || ddRect_isEmpty(clip->parent.bounds)) return ddNullValue;
  _ddActionObject* bounds = dd_newActionObject(context->player->actionClasses, context->player->memoryIO);
  if (bounds == nullptr) return ddNullValue;
  // The edges are held in 1/1024 pixel, hence the divisions below: 2560 units are reported as 2.5
  // pixels.
  const _ddRect r = clip->parent.bounds;
  addNumber(bounds, "xMin", r.left / 1024.0);
  addNumber(bounds, "xMax", r.right / 1024.0);
  addNumber(bounds, "yMin", r.top / 1024.0);
  addNumber(bounds, "yMax", r.bottom / 1024.0);
  return dd_newActionValue_object(bounds);
}

// Shared by getBytesLoaded and getBytesTotal, which differ only in the function passed as template
// argument.
template <int (*bytes)(const _ddDrawClip*)>
_ddActionValue getBytes(_ddActionObject* self, _ddActionContext* context, int32_t) {
  if (!isMovieClip(self, context)) return ddUndefValue;
  _ddDrawClip* clip = drawClipOf(self);
  return clip != nullptr ? dd_newActionValue_int(bytes(clip)) : ddNullValue;
}

// The new instance's object takes the registered class: its prototype, the
// init object's properties, then the class function as its constructor.
void applyClass(_ddPlayer* player, _ddDrawable* placed, _ddActionFunction* classFunction, _ddActionObject* init) {
  // Nothing happens for a symbol without a registered class or a failed placement. The type test
  // has to come before the cast below, since other drawables are no _ddDrawClip.
  if (placed == nullptr || placed->type != ddDrawableClip || classFunction == nullptr) return;
  _ddActionObject* object = reinterpret_cast<_ddDrawClip*>(placed)->actionObject;
  if (object == nullptr) return;
  // A function that never had a prototype gets one, as "new" would give it.
  if (_ddActionObject* proto = ddActionFunction_getPrototype(classFunction, player->actionClasses, player->memoryIO))
    ddActionObject_setPrototype(object, proto);
  // Copied before the constructor runs, so that the constructor can already read these properties
  // and may overwrite them.
  if (init != nullptr) ddActionObject_copyProperties(object, init);
  // Runs the class function on the object the clip already has; no second object is created.
  ddActionObject_construct(player, classFunction, object);
}

_ddActionValue attachMovie(_ddActionObject* self, _ddActionContext* context, int32_t nArgs) {
  Arguments args(context, nArgs);
  _ddPlayer* player = context->player;
  // Symbol, name and depth are all required. The object test precedes drawClipOf, which depends on
  // it.
  if (args.size() < 3 || !isMovieClip(self, context) || drawClipOf(self) == nullptr) return ddNullValue;
  // The symbol is looked up in the library of the root clip's movie, while the new instance is
  // placed inside self's own clip. Any missing link in the chain leaves movie null and the symbol
  // not found.
  _ddActionMovieClip* root = reinterpret_cast<_ddActionMovieClip*>(self)->rootClip;
  _ddDrawClip* rootClip = root != nullptr ? root->drawClip : nullptr;
  _ddMovieClip* movie = rootClip != nullptr ? rootClip->movieClip : nullptr;
  char* symbol = args.text(0);
  // Both are filled in by the lookup. They start as null so that a symbol without a class leaves
  // classFunction null, which applyClass takes as nothing to do.
  _ddCharacter* character = nullptr;
  _ddActionFunction* classFunction = nullptr;
  const bool found = movie != nullptr && symbol != nullptr &&
                     ddMovieClip_findLibrarySymbol(movie, symbol, &character, &classFunction) != 0;
  // Freed before the result is tested, so both outcomes give the text back.
  freeText(context, symbol);
  if (!found) return ddNullValue;
  char* name = args.text(1);
  _ddDrawable* placed = ddDrawClip_addDisplayItem(player, drawClipOf(self), character, args.integer(2), name, -1);
  freeText(context, name);
  // The optional fourth argument. getObjectValue hands out a reference of its own, which is
  // released after applyClass, independently of the one args holds.
  _ddActionObject* init = args.size() > 3 ? ddActionValue_getObjectValue(args.values[3], player) : nullptr;
  applyClass(player, placed, classFunction, init);
  ddActionObject_release(init);
  return ddNullValue;
}

_ddActionValue startDrag(_ddActionObject* self, _ddActionContext* context, int32_t nArgs) {
  Arguments args(context, nArgs);
  const bool lock = args.size() >= 1 && args.boolean(0);
  // Stays in force unless all four limits are given; a partial set of limits is ignored.
  _ddRect rect = ddInvalidRect;
  // The script passes left, top, right, bottom, but the rectangle lists left, right, top, bottom,
  // hence the order 1, 3, 2, 4. startDrag(true, 0, 10, 200, 50) gives 0, 204800, 10240, 51200
  // units.
  if (args.size() >= 5)
    rect = _ddRect{toUnits(args.number(1)), toUnits(args.number(3)), toUnits(args.number(2)), toUnits(args.number(4))};
  if (isMovieClip(self, context) && drawClipOf(self) != nullptr)
    ddPlayer_startDrag(context->player, drawClipOf(self), lock, rect);
  return ddNullValue;
}

_ddActionValue stopDrag(_ddActionObject*, _ddActionContext* context, int32_t) {
  // Acts on the player, so it ends the current drag whichever object it is called on.
  ddPlayer_stopDrag(context->player);
  return ddNullValue;
}

// The point's own "x" or "y" in 1/1024 pixel; false when it holds null.
bool ownCoordinate(const _ddActionObject* point, const char* name, int32_t* units) {
  // Looks in the point's own property table only; an inherited coordinate is not seen.
  const _ddActionValue v = ddActionHash_findValue(point->properties, name);
  // Null and undefined differ here: undefined counts as 0, while null makes convertPoint leave the
  // whole point unchanged.
  if (v.type == ACTIONVAL_NULL) return false;
  *units = v.type == ACTIONVAL_UNDEF ? 0 : toUnits(ddActionValue_getDoubleValue(v));
  return true;
}

void storeCoordinate(_ddActionObject* point, const char* name, int32_t units) {
  _MemoryIO* io = point->memoryIO;
  // Converts back to pixels, so 1536 units are stored as 1.5. If the name cannot be duplicated,
  // the old coordinate stays.
  if (char* key = io->loggedStrdup(name, io))
    ddActionHash_setValue(point->properties, key, dd_newActionValue_double(units / 1024.0));
}

template <void (*convert)(const _ddDrawClip*, int32_t*, int32_t*)>
_ddActionValue convertPoint(_ddActionObject* self, _ddActionContext* context, int32_t) {
  _ddPlayer* player = context->player;
  _ddActionValue argument = ddActionContext_popValue(context);
  // Takes a reference of its own so that the point outlives the argument released next. Every way
  // out of this method has to release it.
  _ddActionObject* point = ddActionValue_getObjectValue(argument, player);
  ddActionValue_release(argument, player->memoryIO);
  if (!isMovieClip(self, context)) {
    ddActionObject_release(point);
    return ddUndefValue;
  }
  int32_t x = 0, y = 0;
  _ddDrawClip* clip = drawClipOf(self);
  // Both coordinates are read before either is written. If y holds null, x is not touched either,
  // and the point never ends up half converted.
  if (point != nullptr && clip != nullptr && point->properties != nullptr && ownCoordinate(point, "x", &x) &&
      ownCoordinate(point, "y", &y)) {
    // Converts x and y in place and together, because with a rotated clip each result depends on
    // both inputs.
    convert(clip, &x, &y);
    storeCoordinate(point, "x", x);
    storeCoordinate(point, "y", y);
  }
  ddActionObject_release(point);
  return ddNullValue;
}

_ddActionValue duplicateMovieClip(_ddActionObject* self, _ddActionContext* context, int32_t) {
  Arguments args(context, 2);
  if (!isMovieClip(self, context)) return ddUndefValue;
  // The copy is placed in the clip's parent, so a clip without a parent is not duplicated.
  if (_ddDrawClip* clip = drawClipOf(self); clip != nullptr && clip->parentClip != nullptr) {
    char* name = args.text(0);
    ddDrawClip_duplicateClip(context->player, clip, clip->parentClip, args.integer(1), name);
    freeText(context, name);
  }
  return ddNullValue;
}

_ddActionValue hitTest(_ddActionObject* self, _ddActionContext* context, int32_t nArgs) {
  Arguments args(context, nArgs);
  if (!isMovieClip(self, context)) return ddUndefValue;
  // Without arguments there is nothing to test against, and the answer is false.
  if (args.size() == 0) return ddFalseValue;
  _ddDrawClip* clip = drawClipOf(self);
  if (args.size() == 1) {
    // Only peeked at, so there is no reference to release; args keeps the object alive until the
    // method returns.
    _ddActionObject* target = ddActionValue_peekObject(args.values[0]);
    if (!isMovieClip(target, context)) return ddUndefValue;
    _ddDrawClip* other = drawClipOf(target);
    // Two clips are compared by their bounding rectangles alone, so they can hit without their
    // shapes touching. A missing clip on either side counts as no hit.
    const bool hit =
        clip != nullptr && other != nullptr && ddRect_intersectsRect(clip->parent.bounds, other->parent.bounds);
    return hit ? ddTrueValue : ddFalseValue;
  }
  int32_t x = toUnits(args.number(0)), y = toUnits(args.number(1));
  // The shape flag is read only with exactly three arguments; with any other count from two up,
  // the bounding rectangle decides.
  const bool shape = args.size() == 3 && args.boolean(2);
  if (clip == nullptr) return ddFalseValue;
  ddDrawClip_localToGlobal(clip, &x, &y);
  const bool hit = shape ? ddDrawClip_hitTest(clip, x, y) : ddRect_containsPoint(clip->parent.bounds, x, y);
  return hit ? ddTrueValue : ddFalseValue;
}

// "_level0.a.b": the names from the root down, joined by dots.
_ddActionValue toString(_ddActionObject* self, _ddActionContext* context, int32_t) {
  if (!isMovieClip(self, context)) return ddUndefValue;
  _MemoryIO* io = context->player->memoryIO;
  std::string path;
  // Walks from the clip up to the root and puts each name in front: "b", then "a.b", then
  // "_level0.a.b". The dot is added only when something already follows.
  for (const _ddDrawClip* clip = drawClipOf(self); clip != nullptr; clip = clip->parentClip) {
    const auto* object = reinterpret_cast<const _ddActionMovieClip*>(clip->actionObject);
    const char* name = object != nullptr && object->name != nullptr ? object->name : "";
    path.insert(0, std::string(name) + (path.empty() ? "" : "."));
  }
  // Without a clip the loop above never ran, so the object's own name is the whole path.
  if (drawClipOf(self) == nullptr && reinterpret_cast<_ddActionMovieClip*>(self)->name != nullptr)
    path = reinterpret_cast<_ddActionMovieClip*>(self)->name;
  return dd_newActionValue_string(path.c_str(), io);
}

_ddActionValue swapDepths(_ddActionObject* self, _ddActionContext* context, int32_t) {
  _ddActionValue argument = ddActionContext_popValue(context);
  _ddActionValue result = ddUndefValue;
  if (isMovieClip(self, context)) {
    result = ddNullValue;
    // Borrowed from argument, which is therefore released only at the very end.
    _ddActionObject* other = ddActionValue_peekObject(argument);
    _ddDrawClip* clip = drawClipOf(self);
    if (clip != nullptr && isMovieClip(other, context)) {
      // A clip object without a clip names no depth.
      if (drawClipOf(other) != nullptr) ddDrawClip_swapDepths(clip, drawClipOf(other)->parent.depth);
    } else if (clip != nullptr) {
      // Any argument that is no clip object is read as a depth number.
      ddDrawClip_swapDepths(clip, ddActionValue_getIntValue(argument));
    }
  }
  ddActionValue_release(argument, context->player->memoryIO);
  return result;
}

_ddActionValue MovieClip_constructor(_ddActionObject*, _ddActionContext* context, int32_t) {
  // Makes a new clip record and ignores the object passed in. It is bound to no clip yet, so clip
  // methods called on it answer null or false.
  _ddActionMovieClip* object = dd_newActionMovieClip(context->player, nullptr);
  return object != nullptr ? dd_newActionValue_object(&object->head) : ddNullValue;
}

// Entries with -1 take their arguments through Arguments and the count of the call. Where the
// count is fixed, it must match what the method pops itself.
const ddNativeMethodEntry kMethods[] = {
    {"gotoAndPlay", gotoAnd<true>, 1},
    {"gotoAndStop", gotoAnd<false>, 1},
    {"nextFrame", frameControl<ddDrawClip_nextFrame>, 0},
    {"prevFrame", frameControl<ddDrawClip_prevFrame>, 0},
    {"play", frameControl<ddDrawClip_play>, 0},
    {"stop", frameControl<ddDrawClip_stop>, 0},
    {"getBounds", getBounds, 0},
    {"getBytesLoaded", getBytes<ddDrawClip_getBytesLoaded>, 0},
    {"getBytesTotal", getBytes<ddDrawClip_getBytesTotal>, 0},
    {"attachMovie", attachMovie, -1},
    {"startDrag", startDrag, -1},
    {"stopDrag", stopDrag, 0},
    {"globalToLocal", convertPoint<ddDrawClip_globalToLocal>, 1},
    {"localToGlobal", convertPoint<ddDrawClip_localToGlobal>, 1},
    {"duplicateMovieClip", duplicateMovieClip, 2},
    {"removeMovieClip", ddActionNative_doesNothing<0>, 0},
    {"unloadMovie", ddActionNative_doesNothing<2>, 2},
    {"hitTest", hitTest, -1},
    {"toString", toString, 0},
    {"swapDepths", swapDepths, 1},
    {"createEmptyMovieClip", ddActionNative_doesNothing<2>, 2},
};

}  // namespace

_ddActionFunction* dd_initMovieClipClass(_ddPlayer* player) {
  if (player == nullptr || player->actionClasses == nullptr) return nullptr;
  _ddActionClass* clipClass = ddNativeClass_slot(player, &player->actionClasses->movieClipClass);
  if (clipClass == nullptr) return nullptr;
  // Instances are clip records and not plain objects, so destroying them and reading or setting
  // their properties goes through the clip's own functions.
  clipClass->destroyMethod = dd_destroyActionMovieClip;
  clipClass->instanceSetProperty = ddActionMovieClip_setProperty;
  clipClass->instanceGetProperty = ddActionMovieClip_getProperty;
  // The methods are added to the class object itself, so instances reach them through their
  // prototype chain and each method has to test self.
  ddNativeClass_addMethods(player, &clipClass->head, kMethods);
  return ddNativeClass_constructor(player, clipClass, MovieClip_constructor, 0);
}

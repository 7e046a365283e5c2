// Engine start: the class of classes and the Object and Function classes
// first, then the global names in the order scripts enumerate them.

#include "action/ActionEngine.h"

#include "action/ActionFunction.h"
#include "action/ActionHash.h"
#include "action/BuiltinClasses.h"
#include "player/MemoryIO.h"
#include "player/Player.h"

#include <cstdlib>
#include <ctime>

namespace {

// Builds a player's script environment and takes it down again. makeClasses comes first, because
// the objects made afterwards are created from the player's class table; then the global object is
// made and filled through storeGlobal. A failed base class or global object stops the start at
// once, whereas a failed built-in is only remembered and reported at the end. References made here
// belong either to the global object or to the player, and dd_destroyActionEngine gives up the
// player's.
bool makeClasses(_ddPlayer* player) {
  _MemoryIO* io = player->memoryIO;
  _ddActionClasses* classes = ddActionClassesNew(io);
  player->actionClasses = classes;
  if (classes == nullptr) return false;
  classes->objectClass = dd_newActionClass(classes, io);
  if (classes->objectClass == nullptr) return false;
  classes->classClass = dd_newActionClass(classes, io);
  if (classes->classClass == nullptr) return false;
  // Object is a class with no prototype; the class of classes is an
  // instance of itself.
  classes->objectClass->head.objectClass = classes->classClass;
  classes->objectClass->head.proto = nullptr;
  classes->classClass->head.objectClass = classes->classClass;
  classes->functionClass = dd_newActionClass(classes, io);
  return classes->functionClass != nullptr;
}

// A function object must be stored as a function value, as call and "new" instructions look for
// one; others, such as Math, become plain object values. The cast relies on head being the first
// member of _ddActionFunction. A null object stores nothing and answers false.
bool storeGlobal(_ddPlayer* player, const char* name, _ddActionObject* object) {
  if (object == nullptr) return false;
  _MemoryIO* io = player->memoryIO;
  ddActionHash_addValue(player->globalObject->properties, io->loggedStrdup(name, io),
                        object->objectClass == player->actionClasses->functionClass
                            ? dd_newActionValue_function(reinterpret_cast<_ddActionFunction*>(object))
                            : dd_newActionValue_object(object));
  return true;
}

// Passes a failed start on as null, so that storeGlobal can detect it.
_ddActionObject* headOf(_ddActionFunction* function) {
  return function != nullptr ? &function->head : nullptr;
}

}  // namespace

int dd_initActionEngine(_ddPlayer* player) {
  // The seed has a resolution of one second and belongs to the whole process, so starting another
  // player restarts the sequence for all of them.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  if (!makeClasses(player)) return -1;
  player->globalObject = dd_newActionObject(player->actionClasses, player->memoryIO);
  if (player->globalObject == nullptr) return -1;
  // Unlike the objects in the table below, this one is not released after being stored: the player
  // keeps the reference until dd_destroyActionEngine.
  player->keyObject = dd_initKeyObject(player);
  bool complete = storeGlobal(player, "Key", player->keyObject);
  const struct {
    const char* name;
    _ddActionObject* (*make)(_ddPlayer*);
  } globals[] = {
      {"Object", [](_ddPlayer* p) { return headOf(dd_initObjectClass(p)); }},
      {"Function", [](_ddPlayer* p) { return headOf(dd_initFunctionClass(p)); }},
      {"Math", dd_initMathObject},
      {"Array", [](_ddPlayer* p) { return headOf(dd_initArrayClass(p)); }},
      {"String", [](_ddPlayer* p) { return headOf(dd_initStringClass(p)); }},
      {"Color", [](_ddPlayer* p) { return headOf(dd_initColorClass(p)); }},
      {"MovieClip", [](_ddPlayer* p) { return headOf(dd_initMovieClipClass(p)); }},
      {"Date", [](_ddPlayer* p) { return headOf(dd_initDateClass(p)); }},
  };
  for (const auto& global : globals) {
    _ddActionObject* object = global.make(player);
    // storeGlobal stands to the left of && so that it runs even after an earlier failure; the
    // other way round, one missing class would keep the later ones from being stored.
    complete = storeGlobal(player, global.name, object) && complete;
    // The global object holds its own reference now.
    ddActionObject_release(object);
  }
  return complete ? 0 : -1;
}

void dd_destroyActionEngine(_ddPlayer* player) {
  // Registers may hold the last references of objects the global object
  // reaches; they go first.
  if (player->registers != nullptr) {
    _MemoryIO* io = player->memoryIO;
    // Each value is released before the array is freed, and the pointer is then cleared so that
    // another call skips this block.
    for (int i = 0; i < ddPlayerRegisterCount; ++i) ddActionValue_release(player->registers[i], io);
    io->loggedFree(player->registers, io);
    player->registers = nullptr;
  }
  dd_destroyActionObject(player->globalObject);
  player->globalObject = nullptr;
  // The player's own reference, separate from the one held under the global name "Key".
  dd_destroyActionObject(player->keyObject);
  player->keyObject = nullptr;
}

// The data pointer is stored as it is and not freed here, so what it points to must stay valid for
// as long as the function may be called.
void dd_setActionTraceFunction(_ddPlayer* player, ddActionTraceFunc function, void* data) {
  player->traceFunc = function;
  player->traceData = data;
}

// The Key object. The player takes no keyboard input for scripts, so no key
// is ever down and listeners are accepted but never called; the key
// constants are ordinary properties.

#include "action/ActionHash.h"
#include "action/BuiltinClasses.h"
#include "action/NativeMethod.h"

namespace {

// Builds a plain object from two tables: methods with fixed answers and key names with integer
// codes. dd_initKeyObject creates the object and copies both tables into it; a called method then
// drops its argument and returns 0, false or nothing useful, without consulting any player state.
template <int32_t answer>
_ddActionValue answersInteger(_ddActionObject*, _ddActionContext* context, int32_t) {
  ddActionNative_dropArguments(context, 1);
  return dd_newActionValue_int(answer);
}

_ddActionValue answersFalse(_ddActionObject*, _ddActionContext* context, int32_t) {
  ddActionNative_dropArguments(context, 1);
  return ddFalseValue;
}

// The table has no argument count, because dd_initKeyObject registers every entry with one
// argument. The handlers here drop that same number, so a method with another count needs more
// than a new row.
const struct {
  const char* name;
  ddActionNativeCode code;
} kMethods[] = {
    {"getAscii", answersInteger<0>},
    {"getCode", answersInteger<0>},
    {"isDown", answersFalse},
    {"isToggled", answersFalse},
    {"addListener", ddActionNative_doesNothing<1>},
    {"removeListener", ddActionNative_doesNothing<1>},
};

const struct {
  const char* name;
  int32_t code;
} kKeys[] = {
    {"BACKSPACE", 8}, {"CAPSLOCK", 20}, {"CONTROL", 17}, {"DELETEKEY", 46}, {"DOWN", 40}, {"END", 35},
    {"ENTER", 13},    {"ESCAPE", 27},   {"HOME", 36},    {"INSERT", 45},    {"LEFT", 37}, {"PGDN", 34},
    {"PGUP", 33},     {"RIGHT", 39},    {"SHIFT", 16},   {"SPACE", 32},     {"TAB", 9},   {"UP", 38},
};

}  // namespace

_ddActionObject* dd_initKeyObject(_ddPlayer* player) {
  // The class table must exist before this call, since the object and its methods are made from
  // it.
  if (player == nullptr || player->actionClasses == nullptr) return nullptr;
  _MemoryIO* io = player->memoryIO;
  _ddActionObject* key = dd_newActionObject(player->actionClasses, io);
  if (key == nullptr) return nullptr;
  // Each name is duplicated with the player's allocator, so the object gets its own copy and not
  // the table's literal.
  for (const auto& method : kMethods)
    ddActionObject_addNativeMethod(key, io->loggedStrdup(method.name, io), method.code, 1, player->actionClasses, io);
  for (const auto& constant : kKeys)
    ddActionHash_addValue(key->properties, io->loggedStrdup(constant.name, io), dd_newActionValue_int(constant.code));
  return key;
}

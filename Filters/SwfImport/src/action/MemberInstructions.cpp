// The instructions on objects and their members: reading and setting
// members, literal arrays and objects, enumeration, type names, function
// definitions and the player's registers.

#include "action/ActionFunction.h"
#include "action/ActionHash.h"
#include "action/BuiltinClasses.h"
#include "action/InstructionSupport.h"

namespace {

// Carries out the instructions that read, set and list object members, build literals, define
// functions and use registers. ddInstruction_member picks the handler by opcode; the stack forms
// pop the member name, while the named forms take it from the opcode, and both meet in pushMember
// and setMember. Objects taken through popObject carry a reference that the handler releases when
// it is done. Registers belong to the player, not to the context, so contexts of one player share
// them.
enum : uint32_t {
  opDelete2 = 0x3B,
  opInitArray = 0x42,
  opInitObject = 0x43,
  opTypeOf = 0x44,
  opEnumerate = 0x46,
  opGetMember = 0x4E,
  opSetMember = 0x4F,
  opEnumerate2 = 0x55,
  opStoreRegister = 0x87,
  opDefineFunction = 0x9B,
  opGetMemberNamed = 0xA2,
  opSetMemberNamed = 0xA3,
  opDelete2Named = 0xA4,
  opPushRegister = 0xC2,
};

// Pops the object operand: one reference for the caller, or null.
_ddActionObject* popObject(_ddActionContext* context) {
  _ddActionValue value = ddActionContext_popValue(context);
  _ddActionObject* object = ddActionValue_getObjectValue(value, context->player);
  // The operand can go now because the object has a reference of its own; every caller of
  // popObject has to release that one.
  ddActionValue_release(value, ddInstruction_memory(context));
  return object;
}

void pushMember(_ddActionContext* context, _ddActionObject* object, const char* name) {
  // Reading a member of something that is no object yields null, so the instruction still pushes
  // exactly one value.
  _ddActionValue member = object != nullptr
                              ? ddActionObject_getProperty(context, object, name, context->player->actionClasses)
                              : ddNullValue;
  // The property still belongs to the object. Pushing a copy lets the caller release the object
  // afterwards, even if that was its last reference.
  ddInstruction_push(context, ddActionValue_copy(member, ddInstruction_memory(context)));
}

void getMember(_ddActionContext* context) {
  _MemoryIO* io = ddInstruction_memory(context);
  // The name lies on top of the object, so it has to be popped first.
  char* name = ddInstruction_popText(context);
  _ddActionObject* object = popObject(context);
  pushMember(context, object, name);
  ddActionObject_release(object);
  ddInstruction_freeText(io, name);
}

// Takes name over; value is borrowed (the setter stores a copy).
void setMember(_ddActionContext* context, _ddActionObject* object, char* name, _ddActionValue value) {
  // The setter takes the name over; without an object nobody would, so it is freed here. Either
  // way the caller must not use or free the name afterwards.
  if (object != nullptr)
    ddActionObject_setProperty(context, object, name, value, context->player->actionClasses);
  else
    ddInstruction_freeText(ddInstruction_memory(context), name);
}

void setMemberFromStack(_ddActionContext* context) {
  // Operands come off in reverse: value, then name, then object.
  _ddActionValue value = ddActionContext_popValue(context);
  char* name = ddInstruction_popText(context);
  _ddActionObject* object = popObject(context);
  setMember(context, object, name, value);
  ddActionObject_release(object);
  ddActionValue_release(value, ddInstruction_memory(context));
}

void initArray(_ddActionContext* context) {
  _MemoryIO* io = ddInstruction_memory(context);
  // The bound is applied after the count itself has left the stack. A count of 5 with 3 values
  // remaining becomes 3.
  int32_t n = ddInstruction_boundedCount(context, ddInstruction_popInt(context));
  _ddActionArray* array = dd_newActionArray_size(n, context->player);
  // The top of the stack becomes element 0, the value below it element 1. The loop also runs when
  // the array could not be made, so that the stack still loses its n operands.
  for (int32_t i = 0; i < n; ++i) {
    _ddActionValue element = ddActionContext_popValue(context);
    if (array != nullptr) ddActionArray_setMember(array, i, element);
    ddActionValue_release(element, io);
  }
  ddInstruction_push(context, array != nullptr ? dd_newActionValue_object(&array->head) : ddNullValue);
}

void initObject(_ddActionContext* context) {
  _MemoryIO* io = ddInstruction_memory(context);
  int32_t n = ddInstruction_popInt(context);
  _ddActionObject* object = dd_newActionObject(context->player->actionClasses, io);
  // Each pass takes two values, a value and then its name, so the loop watches the stack and does
  // not bound n up front. With n at 5 and 4 values left it stops after two passes; a negative n
  // runs none.
  for (int32_t i = 0; i < n && context->stack.count > 0; ++i) {
    _ddActionValue value = ddActionContext_popValue(context);
    // The popped name passes to setMember, which disposes of it even when object is null. The
    // value stays ours and is released next.
    setMember(context, object, ddInstruction_popText(context), value);
    ddActionValue_release(value, io);
  }
  ddInstruction_push(context, dd_newActionValue_object(object));
}

// A null below the names of object's visible own properties.
void pushKeys(_ddActionContext* context, _ddActionValue object) {
  // Pushed first so that a script popping names meets null after the last one. A value that is no
  // object leaves just the null, which reads as an empty list.
  ddInstruction_push(context, ddNullValue);
  if (ddActionValue_isObject(object))
    ddActionHash_pushKeys(ddActionValue_peekObject(object)->properties, &context->stack);
}

void enumerate(_ddActionContext* context) {
  _MemoryIO* io = ddInstruction_memory(context);
  char* name = ddInstruction_popText(context);
  // The property is only borrowed from the target, so it is not released here, unlike the operand
  // that enumerate2 pops.
  pushKeys(context, ddActionObject_getProperty(context, context->target, name, context->player->actionClasses));
  ddInstruction_freeText(io, name);
}

void enumerate2(_ddActionContext* context) {
  _ddActionValue object = ddActionContext_popValue(context);
  pushKeys(context, object);
  ddActionValue_release(object, ddInstruction_memory(context));
}

void typeOf(_ddActionContext* context) {
  _ddActionValue value = ddActionContext_popValue(context);
  // The type name is read before the value it describes is released.
  ddInstruction_push(context,
                     dd_newActionValue_string(ddActionValue_getTypeName(value), ddInstruction_memory(context)));
  ddActionValue_release(value, ddInstruction_memory(context));
}

void defineFunction(_ddActionContext* context, const _ddActionOpcode* opcode) {
  _MemoryIO* io = ddInstruction_memory(context);
  // With no target or no name nothing is defined, and the stack stays as it was.
  if (context->target == nullptr || opcode->str == nullptr) return;
  // The function becomes a property of the target clip's object. The name is duplicated because
  // the opcode keeps its own string.
  ddActionHash_setValue(context->target->properties, io->loggedStrdup(opcode->str, io), opcode->value);
}

// The register file, made on first use: every register starts as null.
_ddActionValue* registers(_ddPlayer* player) {
  if (player->registers == nullptr) {
    _MemoryIO* io = player->memoryIO;
    auto* made = static_cast<_ddActionValue*>(io->loggedMalloc(ddPlayerRegisterCount * sizeof(_ddActionValue), io));
    if (made == nullptr) return nullptr;
    // The memory comes back uninitialised, and storeRegister releases the old content before
    // writing, so every slot needs a valid value before the file is published in
    // player->registers.
    for (int i = 0; i < ddPlayerRegisterCount; ++i) made[i] = ddNullValue;
    player->registers = made;
  }
  return player->registers;
}

void storeRegister(_ddActionContext* context, uint8_t index) {
  _ddActionValue* file = registers(context->player);
  if (file == nullptr) return;
  _MemoryIO* io = ddInstruction_memory(context);
  // Releasing the old content first is fine even when it is the same object as the top of the
  // stack, because the stack holds its own reference.
  ddActionValue_release(file[index], io);
  // The value is copied from the top and not popped, so the next instruction still finds it there.
  file[index] = ddActionValue_copy(ddActionStack_top(&context->stack), io);
}

void pushRegister(_ddActionContext* context, uint8_t index) {
  // Reading does not create the register file; before the first store every register reads as
  // null.
  _ddActionValue* file = context->player->registers;
  _ddActionValue value = file != nullptr ? file[index] : ddNullValue;
  ddInstruction_push(context, ddActionValue_copy(value, ddInstruction_memory(context)));
}

}  // namespace

bool ddInstruction_member(_ddActionContext* context, const _ddActionOpcode* opcode) {
  _MemoryIO* io = ddInstruction_memory(context);
  switch (opcode->op) {
    case opGetMember:
      getMember(context);
      return true;
    case opGetMemberNamed: {
      _ddActionObject* object = popObject(context);
      // The name is borrowed from the opcode, so unlike in getMember there is nothing to free.
      pushMember(context, object, opcode->str);
      ddActionObject_release(object);
      return true;
    }
    case opSetMember:
      setMemberFromStack(context);
      return true;
    case opSetMemberNamed: {
      _ddActionObject* object = popObject(context);
      // setMember takes its name over, so it gets a duplicate and the opcode keeps its string for
      // the next run.
      char* name = opcode->str != nullptr ? io->loggedStrdup(opcode->str, io) : nullptr;
      setMember(context, object, name, opcode->value);
      ddActionObject_release(object);
      return true;
    }
    case opDelete2:
      ddActionValue_release(ddActionContext_popValue(context), io);
      io->warningFunc("delete action not implemented");
      return true;
    case opDelete2Named:
      io->warningFunc("delete action not implemented");
      return true;
    case opInitArray:
      initArray(context);
      return true;
    case opInitObject:
      initObject(context);
      return true;
    case opTypeOf:
      typeOf(context);
      return true;
    case opEnumerate:
      enumerate(context);
      return true;
    case opEnumerate2:
      enumerate2(context);
      return true;
    case opDefineFunction:
      defineFunction(context, opcode);
      return true;
    case opStoreRegister:
      storeRegister(context, opcode->byteArg);
      return true;
    case opPushRegister:
      pushRegister(context, opcode->byteArg);
      return true;
    default:
      return false;
  }
}

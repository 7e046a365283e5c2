// Branch resolution and recoding of decoded action records. A push of a
// literal directly followed by the instruction that consumes it becomes one
// instruction carrying the literal, so the engine dispatches once where the
// file had two or three records; nothing is fused across a branch target,
// since code that jumps there would lose the half it skipped.

#include "action/ActionOpcodeList.h"

#include <cstring>

#include "action/Action.h"
#include "player/MemoryIO.h"

namespace {

enum : uint32_t {
  opNot = 0x12,
  opSubtract = 0x0B,
  opMultiply = 0x0C,
  opDivide = 0x0D,
  opGetVariable = 0x1C,
  opSetVariable = 0x1D,
  opDelete2 = 0x3B,
  opDefineLocal = 0x3C,
  opCallFunction = 0x3D,
  opModulo = 0x3F,
  opNewObject = 0x40,
  opDefineLocal2 = 0x41,
  opAdd2 = 0x47,
  opLess2 = 0x48,
  opEquals2 = 0x49,
  opGetMember = 0x4E,
  opSetMember = 0x4F,
  opCallMethod = 0x52,
  opBitLShift = 0x63,
  opBitRShift = 0x64,
  opGreater = 0x67,
  opConstantPool = 0x88,
  opWith = 0x94,
  opJump = 0x99,
  opIf = 0x9D,
  opCall = 0x9E,
  opSetVariableNamed = 0xA1,
  opSetMemberNamed = 0xA3,
  opDefineLocalNamed = 0xA6,
  opCallFunctionCounted = 0xBF,
  opPushValue = 0xC1,
  opBranchIfFalse = 0xC3,
};

bool isBranch(uint32_t op) { return op == opJump || op == opIf || op == opWith || op == opBranchIfFalse; }

// Which operand of the fused instruction the literal becomes.
enum class Operand { text, value };

struct Fusion {
  ddActionValueType pushed;
  uint32_t next;
  uint32_t fused;
  Operand operand;
};

constexpr Fusion kFusions[] = {
    {ACTIONVAL_STRING, opGetVariable, 0xA0, Operand::text},
    {ACTIONVAL_STRING, opGetMember, 0xA2, Operand::text},
    {ACTIONVAL_STRING, opDelete2, 0xA4, Operand::text},
    {ACTIONVAL_STRING, opDefineLocal2, 0xA5, Operand::text},
    {ACTIONVAL_STRING, opNewObject, 0xA7, Operand::text},
    {ACTIONVAL_STRING, opEquals2, 0xAA, Operand::value},
    {ACTIONVAL_STRING, opLess2, 0xAD, Operand::value},
    {ACTIONVAL_STRING, opGreater, 0xB0, Operand::value},
    {ACTIONVAL_STRING, opAdd2, 0xB3, Operand::value},
    {ACTIONVAL_STRING, opCall, 0xBD, Operand::text},
    {ACTIONVAL_STRING, opCallFunction, 0xBE, Operand::text},
    {ACTIONVAL_STRING, opCallMethod, 0xC0, Operand::text},
    {ACTIONVAL_INTEGER, opEquals2, 0xA8, Operand::value},
    {ACTIONVAL_INTEGER, opLess2, 0xAB, Operand::value},
    {ACTIONVAL_INTEGER, opGreater, 0xAE, Operand::value},
    {ACTIONVAL_INTEGER, opAdd2, 0xB1, Operand::value},
    {ACTIONVAL_INTEGER, opSubtract, 0xB4, Operand::value},
    {ACTIONVAL_INTEGER, opMultiply, 0xB6, Operand::value},
    {ACTIONVAL_INTEGER, opDivide, 0xB8, Operand::value},
    {ACTIONVAL_INTEGER, opModulo, 0xBA, Operand::value},
    {ACTIONVAL_INTEGER, opBitLShift, 0xBB, Operand::value},
    {ACTIONVAL_INTEGER, opBitRShift, 0xBC, Operand::value},
    {ACTIONVAL_DOUBLE, opEquals2, 0xA9, Operand::value},
    {ACTIONVAL_DOUBLE, opLess2, 0xAC, Operand::value},
    {ACTIONVAL_DOUBLE, opGreater, 0xAF, Operand::value},
    {ACTIONVAL_DOUBLE, opAdd2, 0xB2, Operand::value},
    {ACTIONVAL_DOUBLE, opSubtract, 0xB5, Operand::value},
    {ACTIONVAL_DOUBLE, opMultiply, 0xB7, Operand::value},
    {ACTIONVAL_DOUBLE, opDivide, 0xB9, Operand::value},
};

const Fusion* fusionOf(ddActionValueType pushed, uint32_t next) {
  for (const Fusion& fusion : kFusions) {
    if (fusion.pushed == pushed && fusion.next == next) return &fusion;
  }
  return nullptr;
}

// The instruction a push of a string, then a push of a value, then this
// code become; 0 when they are not fused.
uint32_t storeFusionOf(uint32_t third) {
  switch (third) {
    case opSetVariable:
      return opSetVariableNamed;
    case opSetMember:
      return opSetMemberNamed;
    case opDefineLocal:
      return opDefineLocalNamed;
    default:
      return 0;
  }
}

bool pushes(const _ddActionRecord& record, ddActionValueType type) {
  return record.op == opPushValue && record.value.type == type;
}

bool isLiteral(ddActionValueType type) {
  return type == ACTIONVAL_STRING || type == ACTIONVAL_INTEGER || type == ACTIONVAL_DOUBLE;
}

// A pushed string's text, taken from its record.
char* takeText(_ddActionRecord& record) {
  char* text = record.value.data.stringValue;
  record.value = ddNullValue;
  return text;
}

_ddActionValue takeValue(_ddActionRecord& record) {
  _ddActionValue value = record.value;
  record.value = ddNullValue;
  return value;
}

class Recoder {
 public:
  Recoder(_ddActionOpcodeList* list, _ddAction* action, int32_t* map, _MemoryIO* io)
      : m_list(list), m_records(list->records), m_action(action), m_map(map), m_io(io) {}

  // False when memory runs out.
  bool run() {
    for (int32_t i = 0; i < m_list->count;) {
      m_map[i] = m_action->nOpcodes;
      const int32_t used = recodeAt(i);
      if (used < 0) return false;
      i += used;
    }
    m_map[m_list->count] = m_action->nOpcodes;
    resolveBranches();
    return true;
  }

 private:
  bool opensFusion(int32_t i, int32_t span) const {
    if (i + span > m_list->count) return false;
    for (int32_t k = 1; k < span; ++k) {
      if (m_records[i + k].isTarget) return false;
    }
    return true;
  }

  // Emits what record i (and any it fuses with) becomes; the number of
  // records consumed, or -1 when memory runs out.
  int32_t recodeAt(int32_t i) {
    _ddActionRecord& record = m_records[i];
    if (record.op == opConstantPool) return 1;
    if (record.op == opNot && opensFusion(i, 2)) {
      _ddActionRecord& next = m_records[i + 1];
      if (next.op == opNot) return 2;
      if (next.op == opIf) return emit(opBranchIfFalse, 0, nullptr, ddNullValue, next.target) ? 2 : -1;
    }
    if (record.op == opPushValue && opensFusion(i, 3)) {
      const int32_t used = recodeThree(i);
      if (used != 0) return used;
    }
    if (record.op == opPushValue && opensFusion(i, 2)) {
      const Fusion* fusion = fusionOf(record.value.type, m_records[i + 1].op);
      if (fusion != nullptr) {
        const bool done = fusion->operand == Operand::text
                              ? emit(fusion->fused, 0, takeText(record), ddNullValue, -1)
                              : emit(fusion->fused, 0, nullptr, takeValue(record), -1);
        return done ? 2 : -1;
      }
    }
    char* str = record.str;
    record.str = nullptr;
    return emit(record.op, record.byteArg, str, takeValue(record), record.target) ? 1 : -1;
  }

  // A store of a literal to a named place, or a call with a counted
  // argument list; 0 when records i to i + 2 are no such triple.
  int32_t recodeThree(int32_t i) {
    _ddActionRecord& first = m_records[i];
    _ddActionRecord& second = m_records[i + 1];
    const uint32_t third = m_records[i + 2].op;
    if (second.op != opPushValue) return 0;
    const uint32_t store = storeFusionOf(third);
    if (store != 0 && first.value.type == ACTIONVAL_STRING && isLiteral(second.value.type)) {
      return emit(store, 0, takeText(first), takeValue(second), -1) ? 3 : -1;
    }
    if (third == opCallFunction && pushes(first, ACTIONVAL_INTEGER) && pushes(second, ACTIONVAL_STRING)) {
      return emit(opCallFunctionCounted, 0, takeText(second), takeValue(first), -1) ? 3 : -1;
    }
    return 0;
  }

  // Appends one instruction; a branch remembers its target's list index
  // until every record has its place. Takes str and value over.
  bool emit(uint32_t op, uint8_t byteArg, char* str, _ddActionValue value, int32_t target) {
    _ddActionOpcode* opcode = ddAction_newOpcode(m_action, m_io);
    if (opcode == nullptr) {
      if (str != nullptr) m_io->loggedFree(str, m_io);
      ddActionValue_release(value, m_io);
      return false;
    }
    opcode->op = op;
    opcode->byteArg = byteArg;
    opcode->str = str;
    opcode->value = value;
    if (isBranch(op)) {
      ddActionValue_release(opcode->value, m_io);
      opcode->value = dd_newActionValue_int(target);
    }
    return true;
  }

  // A branch to a record that emitted nothing of its own, or to no record,
  // falls through.
  void resolveBranches() {
    for (int32_t own = 0; own < m_action->nOpcodes; ++own) {
      _ddActionOpcode& opcode = m_action->opcodes[own];
      if (!isBranch(opcode.op)) continue;
      const int32_t target = opcode.value.data.intValue;
      const bool mapped = target >= 0 && target <= m_list->count && m_map[target] >= 0;
      opcode.value = dd_newActionValue_int(mapped ? m_map[target] - own - 1 : 0);
    }
  }

  _ddActionOpcodeList* m_list;
  _ddActionRecord* m_records;
  _ddAction* m_action;
  int32_t* m_map;
  _MemoryIO* m_io;
};

// The engine's own copy of the pool the block was resolved with: the
// reader frees the pool's strings, the action frees its copy.
bool copyPool(_ddAction* action, const _ddActionOpcodeList* list, _MemoryIO* io) {
  if (list->poolCount == 0) return true;
  action->constants = static_cast<char**>(
      io->loggedMalloc(static_cast<unsigned>(list->poolCount) * sizeof(char*), io));
  if (action->constants == nullptr) return false;
  for (int32_t i = 0; i < list->poolCount; ++i) {
    action->constants[i] = io->loggedStrdup(list->pool[i], io);
    if (action->constants[i] == nullptr) return false;
    action->nConstants = i + 1;
  }
  return true;
}

// An operand-free Not at the very start sees an empty stack, whose
// negation is true.
void replaceLeadingNot(_ddActionOpcodeList* list, _MemoryIO* io) {
  if (list->count == 0 || list->records[0].op != opNot) return;
  _ddActionRecord& first = list->records[0];
  first.op = opPushValue;
  ddActionValue_release(first.value, io);
  first.value = ddTrueValue;
}

}  // namespace

_ddActionRecord* addOpcode(_ddActionOpcodeList* list, _MemoryIO* io) {
  const auto bytes = static_cast<unsigned>(list->count + 1) * sizeof(_ddActionRecord);
  auto* grown = static_cast<_ddActionRecord*>(io->loggedRealloc(list->records, bytes, io));
  if (grown == nullptr) return nullptr;
  list->records = grown;
  _ddActionRecord* record = &grown[list->count++];
  *record = _ddActionRecord{0, 0, nullptr, ddNullValue, 0, false, -1};
  return record;
}

void ddActionOpcodeList_clear(_ddActionOpcodeList* list, _MemoryIO* io) {
  for (int32_t i = 0; i < list->count; ++i) {
    if (list->records[i].str != nullptr) io->loggedFree(list->records[i].str, io);
    ddActionValue_release(list->records[i].value, io);
  }
  if (list->records != nullptr) io->loggedFree(list->records, io);
  list->records = nullptr;
  list->count = 0;
}

void fixJumps(_ddActionOpcodeList* list) {
  for (int32_t i = 0; i < list->count; ++i) {
    _ddActionRecord& branch = list->records[i];
    if (!isBranch(branch.op)) continue;
    const uint64_t after = i + 1 < list->count ? list->records[i + 1].offset : list->end;
    const int64_t offset = ddActionValue_getIntValue(branch.value);
    const int64_t wanted = static_cast<int64_t>(after) + offset;
    const int32_t step = offset >= 0 ? 1 : -1;
    for (int32_t k = i; k >= 0 && k < list->count; k += step) {
      if (static_cast<int64_t>(list->records[k].offset) == wanted) {
        branch.target = k;
        list->records[k].isTarget = true;
        break;
      }
    }
    // The end of the block ends the code that branches there.
    if (branch.target < 0 && wanted == static_cast<int64_t>(list->end)) branch.target = list->count;
  }
}

_ddAction* recodeAction(_ddActionOpcodeList* list, _MemoryIO* io) {
  _ddAction* action = dd_newAction(io);
  if (action == nullptr) return nullptr;
  // One place more than records: the block's end.
  auto* map = static_cast<int32_t*>(io->loggedMalloc(static_cast<unsigned>(list->count + 1) * sizeof(int32_t), io));
  bool done = map != nullptr && copyPool(action, list, io);
  if (done) {
    for (int32_t i = 0; i <= list->count; ++i) map[i] = -1;
    replaceLeadingNot(list, io);
    done = Recoder(list, action, map, io).run();
  }
  if (map != nullptr) io->loggedFree(map, io);
  if (done) return action;
  dd_destroyAction(action, io);
  return nullptr;
}

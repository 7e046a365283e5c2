// Decoding of action records. Each record's payload is read through the
// reader's bytes narrowed to that payload, so a damaged length can neither
// make a record read into its neighbours nor past the block; the reader
// then moves to the payload's declared end, as the file lays records out.

#include "action/ActionReader.h"

#include <cstring>
#include <strings.h>

#include "action/Action.h"
#include "action/ActionFunction.h"
#include "action/ActionOpcodeList.h"
#include "format/Reader.h"
#include "format/ReaderValues.h"

namespace {

enum : uint32_t {
  opGotoFrame = 0x81,
  opGetURL = 0x83,
  opStoreRegister = 0x87,
  opConstantPool = 0x88,
  opWaitForFrame = 0x8A,
  opSetTarget = 0x8B,
  opGotoLabel = 0x8C,
  opWith = 0x94,
  opPush = 0x96,
  opJump = 0x99,
  opGetURL2 = 0x9A,
  opDefineFunction = 0x9B,
  opIf = 0x9D,
  opCall = 0x9E,
  opGotoFrame2 = 0x9F,
  opPushValue = 0xC1,
  opPushRegister = 0xC2,
};

// Function bodies nest in the file as deep as its bytes allow; past this
// depth a definition is skipped rather than decoded on an ever deeper
// C stack.
constexpr int kMaxFunctionDepth = 64;

// Narrows the reader's bytes to [position, end) (end cut at the data's
// end) for the life of the window, at the same offsets.
class Window {
 public:
  Window(_ddReader* reader, uint64_t end) : m_reader(reader), m_saved(reader->bytes) {
    const uint64_t start = m_saved.offset();
    m_end = end < m_saved.size() ? end : m_saved.size();
    reader->bytes = CByteReader(m_saved.current() - start, m_end);
    reader->bytes.seek(start);
  }
  ~Window() {
    m_reader->bytes = m_saved;
    ddReader_setOffset(m_reader, m_end);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

 private:
  _ddReader* m_reader;
  CByteReader m_saved;
  uint64_t m_end;
};

uint64_t offsetOf(const _ddReader* reader) { return ddReader_getOffset(reader); }

// A pushed string; the list notes a mention of "arguments".
_ddActionValue pushedText(_ddActionOpcodeList* list, char* text) {
  if (strcasecmp(text, "arguments") == 0) list->usesArguments = true;
  return dd_newActionValue_string_noCopy(text);
}

_ddActionValue doubleOrZero(double number) {
  return number == 0.0 ? dd_newActionValue_int(0) : dd_newActionValue_double(number);
}

// One item of a Push payload into record; false when the item gives no
// record.
bool readPushItem(_ddReader* reader, _ddActionOpcodeList* list, _ddActionRecord* record) {
  _MemoryIO* io = reader->memoryIO;
  const int type = readUInt8(reader);
  record->op = opPushValue;
  switch (type) {
    case 0: {
      char* text = readString(reader);
      if (text != nullptr) record->value = pushedText(list, text);
      return text != nullptr;
    }
    case 1: {
      const uint32_t bits = readUInt32(reader);
      float number;
      std::memcpy(&number, &bits, sizeof number);
      record->value = dd_newActionValue_double(number);
      return true;
    }
    case 2:
      record->value = ddNullValue;
      return true;
    case 3:
      record->value = ddUndefValue;
      return true;
    case 4:
      record->op = opPushRegister;
      record->byteArg = readUInt8(reader);
      return true;
    case 5:
      record->value = readUInt8(reader) != 0 ? ddTrueValue : ddFalseValue;
      return true;
    case 6:
      record->value = doubleOrZero(readDouble(reader));
      return true;
    case 7:
      record->value = dd_newActionValue_int(readSInt32(reader));
      return true;
    case 8: {
      const int index = readUInt8(reader);
      // An index past the pool leaves an empty record, which ends the block.
      record->op = 0;
      if (index >= list->poolCount) return true;
      char* text = io->loggedStrdup(list->pool[index], io);
      if (text == nullptr) return false;
      record->op = opPushValue;
      record->value = pushedText(list, text);
      return true;
    }
    default:
      io->errorFunc("unexpected pushdata type: %i", type);
      return false;
  }
}

bool readPush(_ddReader* reader, _ddActionOpcodeList* list, uint64_t offset) {
  _MemoryIO* io = reader->memoryIO;
  for (uint64_t item = 0; !ddReader_isEOF(reader); ++item) {
    _ddActionRecord* record = addOpcode(list, io);
    if (record == nullptr) return false;
    record->offset = offset + item;
    if (!readPushItem(reader, list, record)) --list->count;
  }
  return true;
}

// A count of NUL-terminated texts, cut to what the bytes left can hold
// (one byte at the least each), so that a damaged count cannot make the
// reader allocate tens of thousands of texts from nothing.
int countOfTexts(const _ddReader* reader, int count) {
  const uint64_t left = reader->bytes.left();
  return static_cast<uint64_t>(count) > left ? static_cast<int>(left) : count;
}

// The pool's strings go to the reader, which frees them with the movie.
bool readConstantPool(_ddReader* reader, _ddActionOpcodeList* list) {
  _MemoryIO* io = reader->memoryIO;
  const int count = countOfTexts(reader, readUInt16(reader));
  if (count == 0) return true;
  auto* strings = static_cast<char**>(io->loggedMalloc(static_cast<unsigned>(count) * sizeof(char*), io));
  if (strings == nullptr) return false;
  int read = 0;
  while (read < count) {
    strings[read] = readString(reader);
    if (strings[read] == nullptr) break;
    ++read;
  }
  if (read < count || ddReader_addDictionary(reader, strings, count) < 0) {
    for (int i = 0; i < read; ++i) io->loggedFree(strings[i], io);
    io->loggedFree(strings, io);
    return false;
  }
  list->pool = strings;
  list->poolCount = count;
  return true;
}

void freeNames(char** names, int count, _MemoryIO* io) {
  for (int i = 0; i < count; ++i) io->loggedFree(names[i], io);
  if (names != nullptr) io->loggedFree(names, io);
}

// The parameter names of a definition; null when there are none or memory
// runs out (*ok then tells which).
char** readParameterNames(_ddReader* reader, int count, bool* ok) {
  _MemoryIO* io = reader->memoryIO;
  *ok = true;
  if (count == 0) return nullptr;
  auto* names = static_cast<char**>(io->loggedMalloc(static_cast<unsigned>(count) * sizeof(char*), io));
  for (int i = 0; names != nullptr && i < count; ++i) {
    names[i] = readString(reader);
    if (names[i] == nullptr) {
      freeNames(names, i, io);
      names = nullptr;
    }
  }
  *ok = names != nullptr;
  return names;
}

// The instructions of a function body; a branch to the body's end
// returns.
_ddAction* readFunctionBody(_ddReader* reader, const _ddActionOpcodeList* outer, uint64_t end,
                            bool* usesArguments) {
  _MemoryIO* io = reader->memoryIO;
  _ddActionOpcodeList body{};
  body.pool = outer->pool;
  body.poolCount = outer->poolCount;
  body.depth = outer->depth + 1;
  _ddAction* action = nullptr;
  {
    Window window(reader, end);
    body.end = end;
    bool ok = true;
    while (ok && !ddReader_isEOF(reader)) ok = readActionOp(reader, &body);
    if (ok) {
      fixJumps(&body);
      action = recodeAction(&body, io);
    }
  }
  *usesArguments = body.usesArguments;
  ddActionOpcodeList_clear(&body, io);
  return action;
}

// A definition: a named one defines the function where it runs, an
// anonymous one pushes it. False when memory runs out.
bool readDefineFunction(_ddReader* reader, _ddActionOpcodeList* list, _ddActionRecord* record) {
  _MemoryIO* io = reader->memoryIO;
  char* name = readString(reader);
  if (name == nullptr) return false;
  if (name[0] != '\0') {
    record->str = name;
  } else {
    io->loggedFree(name, io);
    record->op = opPushValue;
  }
  const int nParams = countOfTexts(reader, readUInt16(reader));
  bool ok = false;
  char** names = readParameterNames(reader, nParams, &ok);
  if (!ok) return false;
  const uint64_t size = readUInt16(reader);
  const uint64_t end = offsetOf(reader) + size;
  // A reader without a script engine has no class for functions.
  if (list->depth >= kMaxFunctionDepth || reader->classes == nullptr) {
    if (reader->classes != nullptr) io->errorFunc("function definitions nested too deeply: %i", list->depth);
    freeNames(names, nParams, io);
    if (record->str != nullptr) io->loggedFree(record->str, io);
    *record = _ddActionRecord{opPushValue, 0, nullptr, ddUndefValue, record->offset, false, -1};
    ddReader_setOffset(reader, end);
    return true;
  }
  bool usesArguments = false;
  _ddAction* body = readFunctionBody(reader, list, end, &usesArguments);
  if (body == nullptr) {
    freeNames(names, nParams, io);
    return false;
  }
  // Takes the body and the names, and frees them when it fails.
  _ddActionFunction* function = dd_newActionBytecodeFunction(body, nParams, names, reader->classes, io);
  if (function == nullptr) return false;
  if (usesArguments) ddActionFunction_setNeedsArgumentsArray(function);
  record->value = dd_newActionValue_function(function);
  return true;
}

// The operands of every other record with a payload.
bool readOperands(_ddReader* reader, _ddActionOpcodeList* list, _ddActionRecord* record) {
  switch (record->op) {
    case opGotoFrame:
      record->value = dd_newActionValue_int(readUInt16(reader));
      return true;
    case opGetURL: {
      record->str = readString(reader);
      char* target = record->str != nullptr ? readString(reader) : nullptr;
      if (target != nullptr) record->value = dd_newActionValue_string_noCopy(target);
      return target != nullptr;
    }
    case opStoreRegister:
    case opGetURL2:
    case opGotoFrame2:
      record->byteArg = readUInt8(reader);
      return true;
    case opConstantPool:
      return readConstantPool(reader, list);
    case opWaitForFrame:
      record->value = dd_newActionValue_int(readUInt16(reader));
      record->byteArg = readUInt8(reader);
      return true;
    case opSetTarget:
    case opGotoLabel:
    case opCall:
      record->str = readString(reader);
      return record->str != nullptr;
    case opWith:
      record->value = dd_newActionValue_int(readUInt16(reader));
      return true;
    case opJump:
    case opIf:
      record->value = dd_newActionValue_int(readSInt16(reader));
      return true;
    default:
      return true;
  }
}

}  // namespace

bool readActionOp(_ddReader* reader, _ddActionOpcodeList* list) {
  const uint64_t offset = offsetOf(reader);
  const uint32_t code = readUInt8(reader);
  if (code < 0x80) {
    _ddActionRecord* record = addOpcode(list, reader->memoryIO);
    if (record == nullptr) return false;
    *record = _ddActionRecord{code, 0, nullptr, ddNullValue, offset, false, -1};
    return true;
  }
  uint64_t length = readUInt16(reader);
  const uint64_t payload = offset + 3;
  if (code == opConstantPool && reader->bytes.left() >= 2 && reader->bytes.current()[0] == 0 &&
      reader->bytes.current()[1] == 0) {
    length = 2;
  }
  if (code == opPush) {
    Window window(reader, payload + length);
    return readPush(reader, list, offset);
  }
  _ddActionRecord* record = addOpcode(list, reader->memoryIO);
  if (record == nullptr) return false;
  *record = _ddActionRecord{code, 0, nullptr, ddNullValue, offset, false, -1};
  if (code == opDefineFunction) return readDefineFunction(reader, list, record);
  Window window(reader, payload + length);
  return readOperands(reader, list, record);
}

_ddAction* readActionBlock(_ddReader* reader, const unsigned char* data, uint64_t length) {
  _MemoryIO* io = reader->memoryIO;
  const CByteReader saved = reader->bytes;
  const int bitBuffer = reader->bitBuffer;
  const int bitCount = reader->bitCount;
  ddReader_setBuffer(reader, data, static_cast<uint32_t>(length));
  _ddActionOpcodeList list{};
  list.end = reader->bytes.size();
  bool ok = true;
  while (ok && !ddReader_isEOF(reader)) ok = readActionOp(reader, &list);
  _ddAction* action = nullptr;
  if (ok) {
    fixJumps(&list);
    action = recodeAction(&list, io);
  }
  ddActionOpcodeList_clear(&list, io);
  reader->bytes = saved;
  reader->bitBuffer = bitBuffer;
  reader->bitCount = bitCount;
  return action;
}

_ddAction* readAction(_ddReader* reader, int64_t length) {
  if (length < 1) return nullptr;
  uint32_t got = 0;
  unsigned char* block = readBlock(reader, static_cast<uint32_t>(length), &got);
  if (block == nullptr) return nullptr;
  _ddAction* action = readActionBlock(reader, block, got);
  reader->memoryIO->loggedFree(block, reader->memoryIO);
  return action;
}

/*
 * Builds and takes down a player record whose script engine runs over the tests' memory list, and
 * makes by hand the values, instructions and functions the tests run. The memory list is created
 * before the engine and destroyed after it, since the teardown calls still free through it. The
 * trace callback gets the fixture itself as its data and appends to traced.
 */
#include "ActionEngineFixture.h"

#include "action/ActionFunction.h"
#include "action/ActionHash.h"
#include "action/ActionObject.h"

void ActionEngineTest::SetUp() {
  io = newPlayerMemory();
  ASSERT_NE(io, nullptr);
  player.memoryIO = io;
  ddEventHandlerSet_init(&player.eventHandlers);
  ASSERT_EQ(dd_initActionEngine(&player), 0);
  ASSERT_NE(player.actionClasses, nullptr);
  ASSERT_NE(player.globalObject, nullptr);
  dd_setActionTraceFunction(
      &player,
      [](const char* s, void* data) { static_cast<ActionEngineTest*>(data)->traced.push_back(s); },
      this);
}

void ActionEngineTest::TearDown() {
  dd_destroyEventHandlerSet(&player.eventHandlers, io);
  dd_destroyActionEngine(&player);
  ddActionClassesDestroy(player.actionClasses, io);
  ddDestroyMemoryIO(io);
}

unsigned ActionEngineTest::liveBlocks() const {
  unsigned n = 0;
  // Only non-null entries count: nPtrs is the length of the table, not the number of blocks in
  // use.
  for (unsigned i = 0; i < io->nPtrs; ++i) n += io->ptrs[i] != nullptr;
  return n;
}

std::string ActionEngineTest::textOf(_ddActionValue value) {
  char* converted = ddActionValue_getStringValue(nullptr, value, io);
  std::string result = converted;
  io->loggedFree(converted, io);
  return result;
}

_ddActionOpcode* ActionEngineTest::add(_ddAction* block, uint32_t op, _ddActionValue value,
                                       const char* str) {
  _ddActionOpcode* opcode = ddAction_newOpcode(block, io);
  opcode->op = op;
  opcode->value = value;
  opcode->str = str != nullptr ? text(str) : nullptr;
  return opcode;
}

_ddActionFunction* ActionEngineTest::script(_ddAction* body, std::vector<const char*> params) {
  // One pointer more than there are names, so that an empty list still asks for a block of some
  // size.
  auto** names = static_cast<char**>(
      io->loggedMalloc(static_cast<unsigned>(params.size() + 1) * sizeof(char*), io));
  for (size_t i = 0; i < params.size(); ++i) names[i] = text(params[i]);
  return dd_newActionBytecodeFunction(body, static_cast<int32_t>(params.size()), names, classes(),
                                      io);
}

void ActionEngineTest::define(_ddActionObject* object, const char* name,
                              _ddActionFunction* function) {
  ddActionHash_addValue(object->properties, text(name), dd_newActionValue_function(function));
  // From here on the property keeps the function alive; a caller that stores it a second time has
  // to retain it first.
  ddActionObject_release(&function->head);
}

// A player record with a running script engine over the tests' memory list,
// and small helpers for the values and code the tests build by hand.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayerMemory.h"
#include "action/Action.h"
#include "action/ActionEngine.h"
#include "action/ActionObject.h"
#include "action/ActionValue.h"
#include "player/Player.h"

class ActionEngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Blocks of the memory list in use.
  unsigned liveBlocks() const;
  char* text(const char* s) { return io->loggedStrdup(s, io); }
  _ddActionValue string(const char* s) { return dd_newActionValue_string(s, io); }
  // The text of a value converted without a context, and the text freed.
  std::string textOf(_ddActionValue value);
  _ddActionObject* newObject() { return dd_newActionObject(player.actionClasses, io); }
  _ddActionClasses* classes() { return player.actionClasses; }
  // Appends an instruction to block.
  _ddActionOpcode* add(_ddAction* block, uint32_t op, _ddActionValue value = ddNullValue,
                       const char* str = nullptr);
  // A script function over body (taken over) with the parameter names given.
  _ddActionFunction* script(_ddAction* body, std::vector<const char*> params);
  // Stores function (reference given up) as property name of object.
  void define(_ddActionObject* object, const char* name, _ddActionFunction* function);
  const std::vector<std::string>& warnings() const { return playerMemoryLedger().warnings; }

  _MemoryIO* io = nullptr;
  _ddPlayer player{};
  // The texts the player's trace function received, in order.
  std::vector<std::string> traced;
};

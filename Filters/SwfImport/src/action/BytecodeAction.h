// Performing one decoded instruction on the current context. The context
// pointer changes on calls, returns and with-blocks.
#pragma once

#include <cstdint>

struct _ddPlayer;
struct _ddActionContext;
struct _ddActionOpcode;

inline constexpr uint32_t ddActionReturnCode = 0x3E;

void dd_doBytecodeAction(_ddPlayer* player, _ddActionContext** context, _ddActionOpcode* opcode);

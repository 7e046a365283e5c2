// Addition across types, as the Add2 instruction and its fused forms use it.
#pragma once

#include "action/ActionValue.h"

// Add2: an undefined operand gives the other one (a copy); two operands
// neither of which is a string add as doubles; otherwise text(B) followed by
// text(A). A is the right-hand operand, B the left; both borrowed.
_ddActionValue action_newAdd(_ddActionContext* context, _ddActionValue a, _ddActionValue b);
// Two texts joined into one new string value; a text the memory list could
// not make counts as empty.
_ddActionValue ddActionValue_joinTexts(const char* left, const char* right, _MemoryIO* io);

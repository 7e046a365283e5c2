// Equality and ordering of script values across types. A is the operand
// popped first (the right-hand side), B the one popped second; operands are
// borrowed. Results are boolean values, or undefined where an ordering has
// no answer. REQUIRES: a context, where one is taken (objects are turned
// into texts through their "toString" methods).
#pragma once

#include "action/ActionValue.h"

// Equals2: undefined equals only undefined, null only null; two numbers
// compare numerically (NaN unequal); anything else compares as texts, byte
// for byte (so undefined equals the text "undefined").
_ddActionValue action_newEqual(_ddActionContext* context, _ddActionValue a, _ddActionValue b);
// Less2: B < A. Two strings by strcmp; otherwise as numbers, undefined when
// either is NaN.
_ddActionValue action_newLessThan(_ddActionContext* context, _ddActionValue a, _ddActionValue b);
// Greater: B > A, as action_newLessThan.
_ddActionValue action_newGreaterThan(_ddActionContext* context, _ddActionValue a,
                                     _ddActionValue b);
// StrictEquals: same type family and same value; objects by identity.
bool ddActionValue_strictEquals(_ddActionValue a, _ddActionValue b);
// Equals: number(B) = number(A). Less: number(B) < number(A) in single
// precision.
bool ddActionValue_numberEquals(_ddActionValue a, _ddActionValue b);
bool ddActionValue_numberLess(_ddActionValue a, _ddActionValue b);
// StringEquals and StringLess: text(B) against text(A), byte for byte.
bool ddActionValue_textEquals(_ddActionContext* context, _ddActionValue a, _ddActionValue b);
bool ddActionValue_textLess(_ddActionContext* context, _ddActionValue a, _ddActionValue b);

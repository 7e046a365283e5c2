// The local variables an execution context has added to its target: they
// live as entries of the target's own property table, hiding any property of
// the same name, until the context goes and clears them.
#pragma once

#include "action/ActionValue.h"

#include <cstdint>

struct _ddActionHashBucket;

struct _ddActionLocals {
  int32_t count;
  _ddActionHashBucket** entries;  // the entries this context added
};

void ddActionLocals_init(_ddActionLocals* locals);
// Adds an entry (name taken over, a copy of value) to the object's own table
// and records it. Null object: nothing (the name is freed).
void ddActionLocals_addLocal(_ddActionLocals* locals, _ddActionObject* object, char* name,
                             _ddActionValue value);
void ddActionLocals_addLocal_flags(_ddActionLocals* locals, _ddActionObject* object, char* name,
                                   _ddActionValue value, uint32_t flags);
// Removes the recorded entries from the object, newest first (a permanent
// entry stays), then frees the list. Null list or object: nothing.
void ddActionLocals_clear(_ddActionLocals* locals, _ddActionObject* object);

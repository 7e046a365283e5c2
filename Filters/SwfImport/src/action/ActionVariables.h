// Variables by name and by path. A path walks clip names separated by '/'
// (a leading '/' starts at the root clip, ".." reaches the parent clip) and
// names the variable after a ':'. A '.' has no special meaning.
#pragma once

#include "action/ActionValue.h"

// Borrowed. path is split in place while it is read and restored after.
_ddActionValue getSlashPath(_ddActionContext* context, char* path);
// Sets a copy of value on the object the path names before its ':'. Takes
// path over. A path without ':' is reported and sets nothing; so does a
// null path.
void setSlashPath(_ddActionContext* context, char* path, _ddActionValue value);
// A name holding '/' or ':' is read as a path; any other is looked up on the
// target and then on the global object. Borrowed; undefined for a null
// name.
_ddActionValue ddActionContext_getVariable(_ddActionContext* context, char* name);

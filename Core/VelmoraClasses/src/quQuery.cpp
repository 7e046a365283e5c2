// The query language's process-wide state (quQuery.h).

#include "quQuery.h"

// The replacement table does not exist yet, so there is nothing to clear.
void quExit() {}

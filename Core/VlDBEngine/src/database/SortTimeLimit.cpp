// The per-thread sort deadline (SortTimeLimit.h).

#include "database/SortTimeLimit.h"

#include "tables/ThreadDeadline.h"
#include "common/VlDBEngineErrors.h"

namespace {

// Both functions below work on this one object, so a deadline armed through the first is what the
// second checks.
CThreadDeadline g_sortDeadline("MaxSortTime", kdbeErrSortTimeLimit);

}  // namespace

void setSortTimeLimit(double* deadline) { g_sortDeadline.arm(deadline); }

int checkSortTimeLimit() { return g_sortDeadline.check(); }

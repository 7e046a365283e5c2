// The calling thread's sort deadline, armed from the preference
// "MaxSortTime" (whole seconds; 0 and 2147483647 mean no limit). Sorts of
// the field sorters and the multi-sorter check it as they compare.

#ifndef SORT_TIME_LIMIT_H
#define SORT_TIME_LIMIT_H

// With a limit, *deadline = now + the limit and becomes the thread's
// deadline; `deadline` must stay valid until the limit is disarmed with
// null. Null, or no limit, disarms it.
void setSortTimeLimit(double* deadline);
// Fails with kdbeErrSortTimeLimit once the thread's deadline has passed.
int checkSortTimeLimit();

#endif  // SORT_TIME_LIMIT_H

// The process-wide state of the query language: the quick-search
// replacement table, read from the configuration on first use
// (QueryUtils.h).

#ifndef QU_QUERY_H
#define QU_QUERY_H

// Clears the quick-search replacement table and marks it not loaded, so
// that the next conversion reads the configuration again.
void quExit();

#endif  // QU_QUERY_H

// The process-wide state of the query language: its quick-search
// replacement table, loaded on first use, comes with the query subsystem.

#ifndef QU_QUERY_H
#define QU_QUERY_H

// Clears the quick-search replacement table and marks it not loaded.
void quExit();

#endif  // QU_QUERY_H

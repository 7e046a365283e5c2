// The guarded add of a record (ITableClient::addRecordUnlessFound) on an
// engine table of this process, shared by the local table and the table
// server: the search of the guard query and the add are one step for every
// guarded add of the same engine table in this process, whichever client,
// connection or thread asks. Two clients that each looked for a record of
// an asset, found none and want to add one thus never both add it: the
// second one's guard finds the first one's record.
//
// Adds that come without a guard are not held back; the guard is for
// callers that all guard their adds of the same kind of record.

#ifndef GUARDED_ADD_H
#define GUARDED_ADD_H

#include <functional>

#include "CStdSet.h"

class IQuery;
class ITable;

// Searches `guard` in `table` (with the calling session's permissions, as
// every search does). When it finds records that `examined` does not hold,
// their IDs go to `found` and nothing is added; otherwise `add` runs (it
// adds the record and answers 1, or 0 with the error recorded) and `found`
// stays empty. 1 when the search, and the add when it ran, succeeded.
int gdbAddRecordUnlessFound(ITable* table, IQuery* guard, const CStdSet<int>& examined, CStdSet<int>* found,
                            const std::function<int()>& add);

#endif  // GUARDED_ADD_H

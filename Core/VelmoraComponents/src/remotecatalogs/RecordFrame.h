// One frame of the records of an engine collection for
// ICollectionRecordBatch (ICollectionRecordBatch.h), read alike by the
// collection server, which sends it, and the local collection, which hands
// it out; and the read of one record that tells a record gone from a
// failure, which the proxy's answers of one record a request use too.

#ifndef RECORD_FRAME_H
#define RECORD_FRAME_H

#include <functional>

#include "ICollection.h"
#include "IIDList.h"
#include "IRecord.h"

// The engine's error for a record that a collection does not hold or that
// the current user may not view (ICollection::getRecordByID).
constexpr unsigned kgdbEngineErrNoRecord = 8008;

// Reads one record through `read`: 1 with the record, 1 with null for one
// gone (the read failed with kgdbEngineErrNoRecord, whose error is then
// dropped), 0 after another failure, with its error pending.
int gdbReadOrGone(const std::function<tResultCode(IRecord** record)>& read, IRecord** record);

// Receives the record of `ids[index]` as one read found it, or null for a
// record gone; 1, or 0 with the error recorded, which fails the frame.
typedef std::function<int(unsigned index, IRecord* record)> tRecordFrameTake;

// Reads the records of `ids` (`count` of them) from `collection` with
// `fields` (null: all fields, as getRecordByID reads them) in their order,
// and hands each to `take`, as long as their data packs together stay
// within kCollectionRecordFrameBytes; the first is taken whatever its size.
// An engine collection (ICollectionPrivate) reads them some at a time, each
// group under one lock in one walk of the stored records.
// A record the collection no longer holds, or whose user may not view it,
// is gone. Another failure of a read ends the frame before its ID, and
// fails the call when it is the first. *answered: the IDs taken. 1, or 0
// with the error recorded.
int gdbReadRecordFrame(ICollection* collection, const int* ids, unsigned count, IIDList* fields,
                       const tRecordFrameTake& take, unsigned* answered);

#endif  // RECORD_FRAME_H

// ICollectionRecordBatch: the records of many IDs of a record set
// (ICollectionClient.h) in one step, for a caller that walks what a search
// found: a listing, a page of records, an item collection reading ahead.
// A record set of a served catalog answers it through its client proxy, one
// request per call; one of a catalog in the caller's own process reads its
// engine collection directly. A proxy of a server that predates the request
// answers one record per call, as getRecordByID would.
//
// A call answers the IDs from the first on, as many as one frame holds:
// records of at most kCollectionRecordFrameBytes together, or the first
// record alone when it is larger. So neither side ever holds more of a
// large result than a frame; the caller asks again for the rest.

#ifndef I_COLLECTION_RECORD_BATCH_H
#define I_COLLECTION_RECORD_BATCH_H

#include "CInterfacePtr.h"
#include "CStdSet.h"
#include "IRecord.h"
#include "IUnknown.h"

// {3C1E5A52-7D0B-4E58-9F0A-2B6C4D1E8F37}
inline constexpr _GUID IID_ICollectionRecordBatch = {
    0x3C1E5A52, 0x7D0B, 0x4E58, {0x9F, 0x0A, 0x2B, 0x6C, 0x4D, 0x1E, 0x8F, 0x37}};

// The bytes of records that one call hands out at most (their pack forms).
inline constexpr unsigned kCollectionRecordFrameBytes = 256 * 1024;

// One answered ID: the record as one read of it found it, with the fields
// asked for (those it does not hold marked undefined, as getRecordByID
// marks them), or null when the set no longer holds the record (deleted,
// or taken out of the set) or its user may not view it.
struct tBatchRecord {
  int id = 0;
  CInterfacePtr<IRecord> record;
};

class ICollectionRecordBatch : public IUnknown {
 public:
  // Reads the records of `ids` (`count` of them) with the short field IDs
  // `fields` (an empty set: as getRecordByID reads with an empty set), in
  // their order, into `records`: *answered gets how many IDs from the first
  // on were answered, at least 1 when `count` is not 0. The IDs of one call
  // are at most kCollectionRecordBatchIDs. A failure (0x80000008, the error
  // on the calling thread) answers nothing: the first ID failed as
  // getRecordByID fails for it (a damaged record), or the set could not be
  // reached. REQUIRES: `records` has room for `count`.
  virtual tResultCode getRecordsByID(const int* ids, unsigned count, const CStdSet<unsigned>& fields,
                                     tBatchRecord* records, unsigned* answered) = 0;

 protected:
  ~ICollectionRecordBatch() = default;
};

// The IDs one call takes at most.
inline constexpr unsigned kCollectionRecordBatchIDs = 4096;

// The operations as X(name, parameters, arguments), for classes that
// declare and forward them in one go.
// clang-format off
#define ICOLLECTIONRECORDBATCH_OPERATIONS(X)                                                                   \
  X(getRecordsByID,                                                                                            \
    (const int* ids, unsigned count, const CStdSet<unsigned>& fields, tBatchRecord* records, unsigned* answered), \
    (ids, count, fields, records, answered))
// clang-format on

#endif  // I_COLLECTION_RECORD_BATCH_H

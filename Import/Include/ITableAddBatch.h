// ITableAddBatch: the adds of several new records to one table in one
// step and one commit, for a table whose every change otherwise costs the
// caller a round trip and its own commit (a table of a served catalog,
// through its client proxy). A caller that stores many records one after
// the other (a cataloging run) asks the table client for it and, when it
// is there, sends its adds together.
//
// Each add is alike to ITableClient::addRecordUnlessFound (with a guard)
// or ITableClient::addRecord (without one), and each has an outcome of its
// own: one that fails leaves the others as they are. A record is on disk,
// as far as its catalog commits at all, when the call returns with it
// added; a commit that fails fails every record it carried.

#ifndef I_TABLE_ADD_BATCH_H
#define I_TABLE_ADD_BATCH_H

#include "CInterfacePtr.h"
#include "CStdSet.h"
#include "IOrvanErrorInfo.h"
#include "IQuery.h"
#include "IRecord.h"
#include "IUnknown.h"

// {D6585069-554F-43DC-8C99-8951B616782E}
inline constexpr _GUID IID_ITableAddBatch = {
    0xD6585069, 0x554F, 0x43DC, {0x8C, 0x99, 0x89, 0x51, 0xB6, 0x16, 0x78, 0x2E}};

// One add of a batch: what the caller gives, then what the table answers.
struct tTableAdd {
  CInterfacePtr<IRecord> record;
  // Null: the record is added without a search.
  CInterfacePtr<IQuery> guard;
  CStdSet<int> examined;
  // Earlier adds of the same call (their places in its array, from 0)
  // whose new records the guard passes over as it does the examined ones:
  // the caller knows that they hold other assets, although their IDs are
  // not known before the call. One that was not added passes nothing.
  CStdSet<int> passed;
  // The outcome: `failed` set when the add failed, with its error when one
  // is known; otherwise `found` holds the records the guard found (nothing
  // was added), or `added` the stored record with its new ID.
  int failed = 0;
  CInterfacePtr<IOrvanErrorInfo> error;
  CStdSet<int> found;
  CInterfacePtr<IRecord> added;
};

class ITableAddBatch : public IUnknown {
 public:
  // Stores the `count` adds in their order and fills in each outcome. A
  // failure (0x80000008, the error on the calling thread) means that no
  // outcome is known, as when the table could not be reached: then none
  // of the records counts as added.
  virtual tResultCode addRecordsUnlessFound(tTableAdd* adds, unsigned count) = 0;

 protected:
  ~ITableAddBatch() = default;
};

#endif  // I_TABLE_ADD_BATCH_H

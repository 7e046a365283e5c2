// ICollectionPrivate: what the catalog engine asks of its own collections
// (ICollection.h) beyond the public interface: the operations for a caller
// that already holds the collection's lock (_alreadyLocked) or its table's
// lock (_tableAlreadyLocked), additions with a choice of notification, the
// field sortings that sorters across catalogs combine, and the database
// and table behind the collection.
//
// Every operation returns 0 or kcomFailure; the thread's error object tells
// why. The slot order below is the interface's contract.

#ifndef I_COLLECTION_PRIVATE_H
#define I_COLLECTION_PRIVATE_H

#include "IUnknown.h"

class CCollectionSorting;
class CXString;
class IDatabase;
class IIDList;
class IProgress;
class IRecord;
class ITable;
class ITempFile;
class IUnsortedIDList;

// {8D6DFBF9-2835-48CE-9006-F8D37F44DA02}
inline constexpr _GUID IID_ICollectionPrivate = {
    0x8D6DFBF9, 0x2835, 0x48CE, {0x90, 0x06, 0xF8, 0xD3, 0x7F, 0x44, 0xDA, 0x02}};

class ICollectionPrivate : public IUnknown {
 public:
  virtual tResultCode getCount_alreadyLocked(int32* count) = 0;
  virtual tResultCode findAll_tableAlreadyLocked() = 0;
  virtual tResultCode getRecordByID_tableAlreadyLocked(int32 recordID, IIDList* fields, IRecord** record) = 0;
  virtual tResultCode getPrincipalTableName_tableAlreadyLocked(CXString* name) = 0;
  // The listeners are told only when `notify` is set.
  virtual tResultCode addRecordsByIDUpdate(int32* recordIDs, int32 count, int32* added, int32 notify) = 0;
  virtual tResultCode getIDs_alreadyLocked(int32 start, int32 count, IUnsortedIDList** ids) = 0;
  // `progress` may be null.
  virtual tResultCode addRecordsByIDProgressUpdate_alreadyLocked(int32* recordIDs, int32 count, int32* added,
                                                                 IProgress* progress, int32 notify) = 0;
  // A copy, in `target`, of the collection's sorting by `field`.
  virtual tResultCode cloneCollectionFieldSorting(const _GUID& field, ITempFile* target,
                                                  CCollectionSorting** sorting) = 0;
  virtual tResultCode getIDatabase(IDatabase** database) = 0;
  virtual tResultCode getITable(ITable** table) = 0;
  // The records of `recordIDs` (`count` of them, in any order) as
  // getRecordByID reads each, under one read lock and in one walk of the
  // table's stored records, into records[i]: null for one the collection
  // does not hold, that is not stored or that the current user may not
  // view. A failure (a damaged record among them) leaves every record
  // null. REQUIRES: `records` has room for `count`.
  virtual tResultCode getRecordsByID(const int32* recordIDs, int32 count, IIDList* fields, IRecord** records) = 0;

 protected:
  ~ICollectionPrivate() = default;
};

#endif  // I_COLLECTION_PRIVATE_H

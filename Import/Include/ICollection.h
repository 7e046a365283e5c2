// ICollection: a result set of the catalog engine: the record IDs that a
// query on one table of an open catalog left, in a display order, with the
// restrictions fixed when it was made. The engine implements it; the base
// library only closes the collections a session context holds.
//
// Every operation returns 0 or kcomFailure. The slot order below is the
// interface's contract; the engine's collection documents each operation.

#ifndef I_COLLECTION_H
#define I_COLLECTION_H

#include "CStdVector.h"
#include "IUnknown.h"

class CXString;
class IIDList;
class IProgress;
class IQuery;
class IRecord;
class IRecordBrowser;
class IUnsortedIDList;

// One field of a sorting: the field and its direction (0 ascending).
struct tSortFieldDescriptor {
  _GUID field;
  int32 direction;
};

// What an asset of a collection was used for (viewed, downloaded, ...).
typedef int32 tAssetUsage;

// {C6F4F50D-F07A-41FF-81CE-1C2DAA5DEAA8}
inline constexpr _GUID IID_ICollection = {0xC6F4F50D, 0xF07A, 0x41FF, {0x81, 0xCE, 0x1C, 0x2D, 0xAA, 0x5D, 0xEA, 0xA8}};

class ICollection : public IUnknown {
 public:
  virtual tResultCode findAll() = 0;
  virtual tResultCode queryNew(IQuery* query) = 0;
  virtual tResultCode queryIn(IQuery* query) = 0;
  virtual tResultCode queryExtend(IQuery* query) = 0;
  virtual tResultCode addFilter(const CXString& name, IQuery* query) = 0;
  virtual tResultCode removeFilter(const CXString& name) = 0;
  virtual tResultCode getCount(int32* count) = 0;
  virtual tResultCode setFreesorted() = 0;
  virtual tResultCode setFreeSortDirection(int32 direction) = 0;
  virtual tResultCode setSorting(const CStdVector<tSortFieldDescriptor>& descriptors) = 0;
  // Each pointer may be null.
  virtual tResultCode getSorting(int32* mode, int32* direction, CStdVector<tSortFieldDescriptor>* descriptors) = 0;
  virtual tResultCode countItemsWithValues(const _GUID& field, int32* available, unsigned* count) = 0;
  virtual tResultCode logUsage(int32 recordID, tAssetUsage usage, const CXString* comment) = 0;
  virtual tResultCode setUnsorted() = 0;
  virtual tResultCode getPrincipalTableName(CXString* name) = 0;
  virtual tResultCode getRecordByID(int32 recordID, IIDList* fields, IRecord** record) = 0;
  virtual tResultCode hasRecord(int32 recordID, int32* has) = 0;
  virtual tResultCode getRecords(IIDList* recordIDs, IIDList* fields, IRecordBrowser** browser) = 0;
  virtual tResultCode getIDs(int32 start, int32 count, IUnsortedIDList** ids) = 0;
  virtual tResultCode addRecordByID(int32 recordID, int32* position, int32* added) = 0;
  virtual tResultCode addRecordsByID(int32* recordIDs, int32 count, int32* added, IProgress* progress) = 0;
  virtual tResultCode removeRecordsByID(int32* recordIDs, int32 count, int32* removed) = 0;
  virtual tResultCode removeRecords(int32 start, int32 count, int32* removed) = 0;
  virtual tResultCode moveRecord(int32 from, int32 to) = 0;
  virtual tResultCode moveRecordByID(int32 recordID, int32 to, int32* from) = 0;
  virtual tResultCode getRecordPosition(int32 recordID, int32* position, int32* found) = 0;
  // Closes the collection: it answers nothing but failures from then on.
  virtual tResultCode close() = 0;
  virtual tResultCode clone(ICollection** copy) = 0;

 protected:
  ~ICollection() = default;
};

#endif  // I_COLLECTION_H

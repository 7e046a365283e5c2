// ICollectionClient: a record set of one table of an open catalog as a
// client holds it, alike for a collection of a served catalog and one of a
// catalog opened in the caller's own process
// (IDatabaseClient::createCollection). Category edits of a record set of
// the table "Categories" go through its IDBCategories.
//
// Every operation returns 0 on success and 0x80000008 on failure, with the
// error on the calling thread; returned interfaces carry one reference for
// the caller. An implementation also answers IUpdateSource with channels of
// IClosingListener, ICollectionListener and ICategoriesListener.

#ifndef I_COLLECTION_CLIENT_H
#define I_COLLECTION_CLIENT_H

#include "CStdArray.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "ICollection.h"
#include "IUnknown.h"

class CXString;
class IProgress;
class IQuery;
class IRecord;

// {7DC93B39-9A3D-4938-97E8-60471A755DAC}
inline constexpr _GUID IID_ICollectionClient = {
    0x7DC93B39, 0x9A3D, 0x4938, {0x97, 0xE8, 0x60, 0x47, 0x1A, 0x75, 0x5D, 0xAC}};

class ICollectionClient : public IUnknown {
 public:
  virtual tResultCode getTableName(CXString* name) = 0;
  // Ends the record set; its closing listeners are told.
  virtual tResultCode close() = 0;
  // A second record set with the same content, sorting and master category.
  virtual tResultCode clone(ICollectionClient** copy) = 0;
  virtual tResultCode findAll() = 0;
  virtual tResultCode queryNew(IQuery* query) = 0;
  virtual tResultCode queryIn(IQuery* query) = 0;
  virtual tResultCode queryExtend(IQuery* query) = 0;
  // The number of records assigned to each category of `categories`.
  virtual tResultCode getCategoryStatistics(const CStdSet<int>& categories, unsigned int flags,
                                            CStdMap<int, unsigned int>* counts) = 0;
  virtual tResultCode addFilter(const CXString& name, IQuery* query) = 0;
  virtual tResultCode removeFilter(const CXString& name) = 0;
  virtual tResultCode countRecords(unsigned int* count) = 0;
  virtual tResultCode hasRecord(int id, int* has) = 0;
  // The IDs of the window of `count` records from position `first`.
  virtual tResultCode getRecordIDs(unsigned int first, unsigned int count, CStdVector<int>* ids) = 0;
  virtual tResultCode getRecordByID(int id, const CStdSet<unsigned int>& fields, IRecord** record) = 0;
  virtual tResultCode addRecordByID(int id, int* position, int* valid) = 0;
  virtual tResultCode addRecordsByID(const CStdArray<int>& ids, unsigned int* added, IProgress* progress) = 0;
  virtual tResultCode removeRecordsByID(const CStdArray<int>& ids, unsigned int* removed) = 0;
  virtual tResultCode moveRecord(unsigned int from, unsigned int to) = 0;
  virtual tResultCode moveRecordByID(int id, unsigned int to, int* oldPosition) = 0;
  // -1 for a record that the set does not hold.
  virtual tResultCode getRecordPosition(int id, int* position) = 0;
  // Sorts by one field, ascending.
  virtual tResultCode setSorting(const _GUID& field) = 0;
  virtual tResultCode setSortDirection(int direction) = 0;
  // The kind (0 unsorted, 1 by fields, 2 free sorted) and, where it has
  // them, the first field and the direction.
  virtual tResultCode getSorting(int* kind, _GUID* field, int* direction) = 0;
  virtual tResultCode setFreesorted() = 0;
  virtual tResultCode setSorting(const CStdVector<tSortFieldDescriptor>& fields, IProgress* progress) = 0;
  virtual tResultCode getSorting(int* kind, int* direction, CStdVector<tSortFieldDescriptor>* fields) = 0;
  virtual tResultCode logUsage(int id, tAssetUsage usage, const CXString* info) = 0;

 protected:
  ~ICollectionClient() = default;
};

// The operations as X(name, parameters, arguments), in slot order, for
// classes that declare and forward them in one go.
// clang-format off
#define ICOLLECTIONCLIENT_OPERATIONS(X)                                                                    \
  X(getTableName, (CXString* name), (name))                                                                      \
  X(close, (), ())                                                                                               \
  X(clone, (ICollectionClient** copy), (copy))                                                                   \
  X(findAll, (), ())                                                                                             \
  X(queryNew, (IQuery* query), (query))                                                                          \
  X(queryIn, (IQuery* query), (query))                                                                           \
  X(queryExtend, (IQuery* query), (query))                                                                       \
  X(getCategoryStatistics, (const CStdSet<int>& categories, unsigned int flags, CStdMap<int, unsigned int>* counts), \
    (categories, flags, counts))                                                                                 \
  X(addFilter, (const CXString& name, IQuery* query), (name, query))                                             \
  X(removeFilter, (const CXString& name), (name))                                                                \
  X(countRecords, (unsigned int* count), (count))                                                                \
  X(hasRecord, (int id, int* has), (id, has))                                                                    \
  X(getRecordIDs, (unsigned int first, unsigned int count, CStdVector<int>* ids), (first, count, ids))           \
  X(getRecordByID, (int id, const CStdSet<unsigned int>& fields, IRecord** record), (id, fields, record))        \
  X(addRecordByID, (int id, int* position, int* valid), (id, position, valid))                                   \
  X(addRecordsByID, (const CStdArray<int>& ids, unsigned int* added, IProgress* progress), (ids, added, progress)) \
  X(removeRecordsByID, (const CStdArray<int>& ids, unsigned int* removed), (ids, removed))                       \
  X(moveRecord, (unsigned int from, unsigned int to), (from, to))                                                \
  X(moveRecordByID, (int id, unsigned int to, int* oldPosition), (id, to, oldPosition))                          \
  X(getRecordPosition, (int id, int* position), (id, position))                                                  \
  X(setSorting, (const _GUID& field), (field))                                                                   \
  X(setSortDirection, (int direction), (direction))                                                              \
  X(getSorting, (int* kind, _GUID* field, int* direction), (kind, field, direction))                             \
  X(setFreesorted, (), ())                                                                                       \
  X(setSorting, (const CStdVector<tSortFieldDescriptor>& fields, IProgress* progress), (fields, progress))       \
  X(getSorting, (int* kind, int* direction, CStdVector<tSortFieldDescriptor>* fields), (kind, direction, fields)) \
  X(logUsage, (int id, tAssetUsage usage, const CXString* info), (id, usage, info))
// clang-format on

#endif  // I_COLLECTION_CLIENT_H

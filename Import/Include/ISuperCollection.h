// ISuperCollection: the in-process interface of a collection of one table
// over several catalogs of this process, whose catalogs are given as the
// engine's own objects (IDatabase, ICollection). ISuperCollectionClient.h
// is the same collection as its clients see it; IGetBaseObject of such a
// client hands out this interface where the collection lives in the
// caller's process.
//
// Every operation returns 0 on success and 0x80000008 on failure, the
// error being on the calling thread. The slots follow those of IUnknown in
// the order of SUPER_COLLECTION_SLOTS, which is the interface's contract.

#ifndef I_SUPER_COLLECTION_H
#define I_SUPER_COLLECTION_H

#include "ISuperCollectionClient.h"

class IDatabase;
class ISuperCollection;

// {035440B7-7CB2-4475-8C67-8B0FF6485FF1}
inline constexpr _GUID IID_ISuperCollection = {
    0x035440B7, 0x7CB2, 0x4475, {0x8C, 0x67, 0x8B, 0x0F, 0xF6, 0x48, 0x5F, 0xF1}};

// X(name, parameters) for each slot, in slot order.
//   cloneItemIDs: copies the source's item list in order.
//   setFreesorted: sorting mode 2; setSorting: mode 1 by the descriptors.
#define SUPER_COLLECTION_SLOTS(X)                                                                                  \
  X(close, ())                                                                                                     \
  X(addCatalog, (IDatabase * database, ICollection * collection))                                                  \
  X(removeCatalog, (int catalogID))                                                                                \
  X(countItems, (unsigned int* count))                                                                             \
  X(getItemIdentifiers, (unsigned int start, unsigned int count, CStdVector<tItemIdentifier>* identifiers))        \
  X(moveItem, (unsigned int from, unsigned int to))                                                                \
  X(addItem, (int catalogID, int itemID, unsigned int* position))                                                  \
  X(addItems, (CStdVector<tItemIdentifier> & identifiers, IProgress * progress))                                   \
  X(removeItem, (int catalogID, int itemID, int* position))                                                        \
  X(removeItems, (const CStdVector<tItemIdentifier>& identifiers))                                                 \
  X(cloneItemIDs, (ISuperCollection * source))                                                                     \
  X(getItemFieldValues, (CStdVector<tItemIdentifier> * identifiers, const CStdSet<_GUID>& fields, IPack** values)) \
  X(getDailyStatistics, (const _GUID& field, unsigned int start, unsigned int* counts, unsigned int dayCount))     \
  X(getItemFieldsWithStatistics,                                                                                   \
    (const CStdSet<_GUID>& fields, const CXString& locale, CStdPtrVector<IPack*>* ranges))                         \
  X(getItemFieldStatistics, (IPack * range, CStdPtrVector<IPack*> * ranges))                                       \
  X(setFreesorted, ())                                                                                             \
  X(setSortDirection, (int direction))                                                                             \
  X(setSorting, (const CStdVector<tSortFieldDescriptor>& fields, IProgress* progress))                             \
  X(getSorting, (int* mode, int* direction, CStdVector<tSortFieldDescriptor>* fields))                             \
  X(find, (const CStdPtrMap<int, IQuery*>& queries, tQueryCombine combine))                                        \
  X(findAll, ())

#define SUPER_COLLECTION_DECLARE_SLOT(name, parameters) virtual tResultCode name parameters = 0;

class ISuperCollection : public IUnknown {
 public:
  SUPER_COLLECTION_SLOTS(SUPER_COLLECTION_DECLARE_SLOT)

 protected:
  ~ISuperCollection() = default;
};

#undef SUPER_COLLECTION_DECLARE_SLOT

#endif  // I_SUPER_COLLECTION_H

// ISuperCollectionClient: the client of a collection of one table over
// several catalogs, in the caller's process or on a server
// (IServerDatabases::createSuperCollection), which the multi-catalog
// collections wrap. It holds an ordered list of item identifiers (catalog
// ID, item ID) and a sorting, and sends collection and closing events to
// the listeners registered through its IUpdateSource; hasClosed with
// catalog -1 means that the whole collection closed.
//
// Every operation returns a result code; returned interfaces carry one
// reference for the caller. The slots follow those of IUnknown in the
// order of SUPER_COLLECTION_CLIENT_SLOTS, which is the interface's
// contract; implementations may declare their overrides from the same
// list.

#ifndef I_SUPER_COLLECTION_CLIENT_H
#define I_SUPER_COLLECTION_CLIENT_H

#include "CStdPtrMap.h"
#include "CStdPtrVector.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "ICollection.h"
#include "IUnknown.h"
#include "ItemIdentifier.h"

class CXString;
class ICollectionClient;
class IDatabaseClient;
class IPack;
class IProgress;
class IQuery;
class ISuperCollectionClient;

// How a search meets the current items (CItemCollection.h gives the values).
typedef int32 tQueryCombine;

// {506D3C9D-A209-4A16-BDD4-7B9AB543BF00}
inline constexpr _GUID IID_ISuperCollectionClient = {
    0x506D3C9D, 0xA209, 0x4A16, {0xBD, 0xD4, 0x7B, 0x9A, 0xB5, 0x43, 0xBF, 0x00}};

// X(name, parameters) for each slot, in slot order.
//   save: `setPack` receives the saved collection set.
//   cloneItemIDs: copies the source's item list in order.
//   getItemFieldsWithStatistics: one whole-field range pack per field with
//     statistics; getItemFieldStatistics: the finer range packs of a range.
//   setFreesorted: sorting mode 2; the descriptor forms are mode 1.
//   The second find is the record-filter search.
#define SUPER_COLLECTION_CLIENT_SLOTS(X)                                                                           \
  X(close, ())                                                                                                     \
  X(save, (const CXString& name, int option, unsigned int flags, IPack** setPack))                                 \
  X(load, (const CXString& name))                                                                                  \
  X(addCatalog, (IDatabaseClient * catalog, ICollectionClient * collection))                                       \
  X(removeCatalog, (int catalogID))                                                                                \
  X(countItems, (unsigned int* count))                                                                             \
  X(getItemIdentifiers, (unsigned int start, unsigned int count, CStdVector<tItemIdentifier>* identifiers))        \
  X(moveItem, (unsigned int from, unsigned int to))                                                                \
  X(addItem, (int catalogID, int itemID, unsigned int* position))                                                  \
  X(addItems, (CStdVector<tItemIdentifier> & identifiers, IProgress * progress))                                   \
  X(removeItem, (int catalogID, int itemID, int* position))                                                        \
  X(removeItems, (const CStdVector<tItemIdentifier>& identifiers))                                                 \
  X(cloneItemIDs, (ISuperCollectionClient * source))                                                               \
  X(getItemFieldValues, (CStdVector<tItemIdentifier> * identifiers, const CStdSet<_GUID>& fields, IPack** values)) \
  X(getDailyStatistics, (const _GUID& field, unsigned int start, unsigned int* counts, unsigned int dayCount))      \
  X(getItemFieldsWithStatistics,                                                                                   \
    (const CStdSet<_GUID>& fields, const CXString& locale, CStdPtrVector<IPack*>* ranges))                         \
  X(getItemFieldStatistics, (IPack * range, CStdPtrVector<IPack*> * ranges))                                       \
  X(setSortDirection, (int direction))                                                                             \
  X(setSorting, (const _GUID& field, IProgress* progress))                                                         \
  X(setFreesorted, ())                                                                                             \
  X(getSorting, (int* mode, _GUID* field, int* direction))                                                         \
  X(setSorting, (const CStdVector<tSortFieldDescriptor>& fields, IProgress* progress))                             \
  X(getSorting, (int* mode, int* direction, CStdVector<tSortFieldDescriptor>* fields))                             \
  X(find, (const CStdPtrMap<int, IQuery*>& queries, tQueryCombine combine))                                        \
  X(find, (const CXString& sourceTable, const CStdVector<tItemIdentifier>& sourceItems,                            \
           const CXString& recordFilterName, const CStdPtrMap<int, IQuery*>& queries))                             \
  X(findAll, ())

#define SUPER_COLLECTION_CLIENT_DECLARE_SLOT(name, parameters) virtual tResultCode name parameters = 0;

class ISuperCollectionClient : public IUnknown {
 public:
  SUPER_COLLECTION_CLIENT_SLOTS(SUPER_COLLECTION_CLIENT_DECLARE_SLOT)

 protected:
  ~ISuperCollectionClient() = default;
};

#undef SUPER_COLLECTION_CLIENT_DECLARE_SLOT

#endif  // I_SUPER_COLLECTION_CLIENT_H

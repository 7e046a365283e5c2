// ICollectionListener: the changes of a collection's items, content and
// sorting. The first argument of each event is the source identifier, the
// address of the firing object (UpdateSource.h). Listeners return 0, or a
// failure that keeps the listeners after them from that event. The slot order
// is the interface's contract.

#ifndef INTF_I_COLLECTION_LISTENER_H
#define INTF_I_COLLECTION_LISTENER_H

#include "CStdSet.h"
#include "CStdVector.h"
#include "ICollection.h"
#include "IUnknown.h"

// {DD3A482E-2C66-4916-BBAC-3E2FB1B5D4E9}
inline constexpr _GUID IID_ICollectionListener = {
    0xDD3A482E, 0x2C66, 0x4916, {0xBB, 0xAC, 0x3E, 0x2F, 0xB1, 0xB5, 0xD4, 0xE9}};

class ICollectionListener : public IUnknown {
 public:
  virtual tResultCode collectionItemAdded(long long source, int32 catalog, int32 recordID, int32 position) = 0;
  virtual tResultCode collectionItemUpdated(long long source, int32 catalog, int32 recordID, int32 oldPosition,
                                            int32 newPosition, int32 moved, const CStdSet<_GUID>& changedFields) = 0;
  virtual tResultCode collectionItemDeleted(long long source, int32 catalog, int32 recordID, int32 position) = 0;
  virtual tResultCode collectionContentChanged(long long source, int32 catalog, int32 count) = 0;
  virtual tResultCode collectionSortingChanged(long long source, int32 catalog, int32 sortType, int32 sortDirection,
                                               const CStdVector<tSortFieldDescriptor>& sortFields) = 0;
  virtual tResultCode collectionCatalogAdded(long long source, int32 catalog) = 0;
  virtual tResultCode collectionCatalogRemoved(long long source, int32 catalog) = 0;

 protected:
  ~ICollectionListener() = default;
};

#endif  // INTF_I_COLLECTION_LISTENER_H

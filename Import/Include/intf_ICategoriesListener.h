// ICategoriesListener: the changes of a catalog's category tree. The first
// argument of each event is the source identifier, the address of the firing
// object (UpdateSource.h). Listeners return 0, or a failure that keeps the
// listeners after them from that event. The slot order is the interface's
// contract.

#ifndef INTF_I_CATEGORIES_LISTENER_H
#define INTF_I_CATEGORIES_LISTENER_H

#include "CStdSet.h"
#include "CXString.h"
#include "IUnknown.h"

// {580A4B11-B75F-11D2-A760-0000C000CDD3}
inline constexpr _GUID IID_ICategoriesListener = {
    0x580A4B11, 0xB75F, 0x11D2, {0xA7, 0x60, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

class ICategoriesListener : public IUnknown {
 public:
  virtual tResultCode categoryAdded(long long source, int32 catalog, int32 parentID, int32 categoryID, unsigned type,
                                    const CXString& name) = 0;
  virtual tResultCode relatedCategoryAdded(long long source, int32 catalog, int32 parentID, int32 relatedID,
                                           int32 categoryID, const CXString& name) = 0;
  virtual tResultCode categoryDeleted(long long source, int32 catalog, int32 categoryID) = 0;
  virtual tResultCode categoryChangedParent(long long source, int32 catalog, int32 categoryID, int32 parentID) = 0;
  virtual tResultCode categoryChangedType(long long source, int32 catalog, int32 categoryID, unsigned type) = 0;
  virtual tResultCode categoryChangedToRelated(long long source, int32 catalog, int32 categoryID, int32 relatedID) = 0;
  virtual tResultCode categoryRenamed(long long source, int32 catalog, int32 categoryID, const CXString& name) = 0;
  virtual tResultCode categoryTreeReset(long long source, int32 catalog) = 0;
  virtual tResultCode recordAssignmentChanged(long long source, int32 catalog, const CStdSet<int32>& categoryIDs) = 0;

 protected:
  ~ICategoriesListener() = default;
};

#endif  // INTF_I_CATEGORIES_LISTENER_H

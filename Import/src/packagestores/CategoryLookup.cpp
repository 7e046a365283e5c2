// Finding or making a category by its path (CategoryLookup.h).

#include "CategoryLookup.h"

#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CXString.h"
#include "ICategoryList.h"
#include "uStringUtils.h"

tResultCode findOrAddCategory(ICategoryList* list, const CXString& path, CCthSimpleLock* lock, int* id) {
  unsigned short* units = nullptr;
  if (!path.getNewUString(&units)) return kcomFailure;
  tResultCode result = kcomFailure;
  {
    CCthLockGuard<CCthSimpleLock> guard(*lock);
    if (guard.locked()) {
      result = list->findCategory(units, id);
      if (result != kcomSuccess) result = list->addCategory(units, 0, id);
    }
  }
  uStringDispose(units);
  return result;
}

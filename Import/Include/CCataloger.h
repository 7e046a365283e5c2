// CCataloger: the cataloger that reads assets into records inside this
// process, for local sessions and the command-line tool; clients of a
// catalog server hand their runs to the worker pool (CCatalogerManager.h).

#ifndef C_CATALOGER_H
#define C_CATALOGER_H

#include "CStdSet.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

class CAsset;
class CCatalogingListener;
class CItem;
class CXString;
class IOrvanErrorList;

// Flags of a cataloging run.
constexpr u32 kCatalogingForce = 0x08;
constexpr u32 kCatalogingIncludeContained = 0x10;

class CCataloger {
 public:
  CCataloger() = delete;

  // Re-reads `item` from `asset` (none: the item's asset reference), with
  // `newAsset` (may be null) as its new content, as the run `runID`, whose
  // events reach `listener` (may be null). Comes with cataloging; until
  // then it fails as not implemented (error 0x80000001).
  static int updateItem(const _GUID& runID, CItem* item, CAsset* asset, CAsset* newAsset,
                        const CXString& assetHandlingSet, const CXString& permissionTemplate, u32 flags,
                        const CStdSet<_GUID>* fields, CCatalogingListener* listener, IOrvanErrorList** errors);
};

#endif  // C_CATALOGER_H

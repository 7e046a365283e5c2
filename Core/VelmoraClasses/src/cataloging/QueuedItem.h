// What the owning thread of a run knows of one record taken from the item
// queue while it stores it (CatalogerItemStoring.cpp,
// CatalogerContainerLinks.cpp).

#ifndef QUEUED_ITEM_H
#define QUEUED_ITEM_H

#include <memory>

#include "CCataloger.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CStdSet.h"
#include "IQuery.h"
#include "ITableAddBatch.h"

// One record taken from the item queue, with what storing it needs.
struct CCataloger::CQueuedItem {
  CItemContainer* container;
  CInterfacePtr<CItem> item;
  CInterfacePtr<IAssetAccess> access;
  CCatalogEntry entry;
  int virtualItemID = -1;
  _GUID relation = {};
  int method = 0;
  int recordID = -1;
  int hasLinks = 0;
  // Another record of the same asset carries the asset's event.
  int silent = 0;
  // Why the record is passed over, when the storing decided it.
  CXString ignoreReason;
  // Whether a duplicate check applies, when it ran, and what it found.
  int checksDuplicates = 0;
  double checkTime = 0;
  // The asset's identification data as read with it, when it was.
  bool hasReadInfo = false;
  CAssetBaseInfo readInfo;
  CStdSet<int> duplicates;
  CInterfacePtr<CItem> duplicate;
  // What the check looked at when it found no duplicate: its query and the
  // records it found holding other assets, which guard the record's add.
  CInterfacePtr<IQuery> guard;
  // Its criterion that names the records of its kin (CSaveBatch::tKin).
  CXString kinKey;
  CStdSet<int> examined;
  // The table that takes the record's add with the other adds of the
  // batch of saves (a served catalog's), null when the record saves by
  // itself; and the add waiting there (CItem::prepareAdd).
  CInterfacePtr<ITableAddBatch> batchTable;
  std::shared_ptr<CItem::tPreparedAdd> prepared;
};

#endif  // QUEUED_ITEM_H

// What the tests of saving and deleting items share: a real local catalog
// whose session can resolve an asset-handling set (the process's user's
// options entry and one default set) and make its application
// environments over the asset-store manager double, and the items of its
// records table.

#ifndef VELMORA_CLASSES_TESTS_ITEM_SAVE_TEST_SUPPORT_H
#define VELMORA_CLASSES_TESTS_ITEM_SAVE_TEST_SUPPORT_H

#include <utility>
#include <vector>

#include "session/AppEnvDoubles.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "IPack.h"
#include "IRecord.h"
#include "catalogs/ItemCollectionTestSupport.h"

// The catalog of RecordsCatalogScope whose process-wide options hold the
// process's user's entry (with `userLists` by key) and one asset-handling
// set, the default, with the write-metadata mode `writeMetadata`.
struct SaveScope : RecordsCatalogScope {
  explicit SaveScope(int records, int writeMetadata = 0,
                     const std::vector<std::pair<unsigned, CInterfacePtr<IPack>>>& userLists = {});
  ~SaveScope();

  // The asset-store managers of the session's environments.
  ServedAssetStoreMgr managers;
};

// The item of the stored record `id`.
CInterfacePtr<CItem> storedItem(CItemCollection* collection, int id);
// A new item of the collection, never stored.
CInterfacePtr<CItem> unsavedItem(CItemCollection* collection);
// The record as the engine holds it.
CInterfacePtr<IRecord> engineRecord(RecordsCatalogScope& scope, int id);
// The IDs of the set, ascending.
std::vector<int> vectorOf(const CStdSet<int>& ids);
// The item IDs that the item lists under Contains in the cross-reference
// field, ascending.
std::vector<int> idsUnder(CItem* item, const _GUID& field);
// Makes the item's cross-reference field list `ids` under Contains.
int link(CItem* item, const _GUID& field, std::vector<int> ids);

// The catalog of `Scope` (a RecordsCatalogScope, made with one record and
// then `args`), a counted collection over its records and the record's
// item.
template <class Scope>
struct WithOneItem : Scope {
  template <class... Args>
  explicit WithOneItem(Args... args) : Scope(1, args...), collection(this->newCollection()) {
    if (collection) item = storedItem(collection, this->ids[0]);
  }

  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CItem> item;
};

typedef WithOneItem<SaveScope> OneItem;

#endif  // VELMORA_CLASSES_TESTS_ITEM_SAVE_TEST_SUPPORT_H

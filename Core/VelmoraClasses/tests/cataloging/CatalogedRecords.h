// The end-to-end cataloging tests' run over a folder of their world into a
// real catalog, and their walk over the records it made, with the data
// each record's asset reference resolves to.

#ifndef VELMORA_CLASSES_TESTS_CATALOGING_CATALOGED_RECORDS_H
#define VELMORA_CLASSES_TESTS_CATALOGING_CATALOGED_RECORDS_H

#include <gtest/gtest.h>

#include <string>

#include "CAsset.h"
#include "CAssetCollection.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCataloger.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IOrvanErrorInfo.h"
#include "TestErrors.h"
#include "assetrefs/ActionsWorld.h"
#include "cataloging/CatalogingEventRecorder.h"

// Catalogs the world's folder `folder` ("name/") into `catalog` under the
// asset-handling set `set`, with filters; no event may report a failure.
inline void catalogFolder(const _GUID& run, ActionsWorld& world, CCatalog* catalog, const char* folder,
                          const char* set = "Standard") {
  CInterfacePtr<CCustomAssetCollection> assets;
  CInterfacePtr<IOrvanErrorList> errors;
  ASSERT_EQ(1, CCustomAssetCollection::newObject(world.session, &assets)) << takeError();
  ASSERT_EQ(1, assets->add(world.asset(folder)));
  EventRecorder listener(run);
  ASSERT_EQ(1, CCataloger::catalogAssets(run, assets, catalog, CXString(), CXString(set), CXString(), 0,
                                         CStdSet<int>(), &listener, &errors))
      << takeError();
  for (const std::string& event : listener.take()) EXPECT_EQ(std::string::npos, event.find("failed")) << event;
}

// The data of the asset the record's reference resolves to.
inline std::string resolvedData(CItem* item) {
  CInterfacePtr<CAssetReference> reference;
  CInterfacePtr<CAsset> asset;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (!item->getAssetReferenceValue(g_fidAssetReference, &reference) || !reference->getAsset(0, &asset) ||
      !asset->checkConsistency(nullptr, &access) || access->getDataStream(0, &stream) != kcomSuccess ||
      stream->getSize(&size) != kcomSuccess)
    return "<unresolved>";
  std::string bytes(size, '\0');
  if (stream->setPos(0) != kcomSuccess || (size && stream->read(bytes.data(), size) != kcomSuccess)) return "<unread>";
  return bytes;
}

// Calls visit(item, all categories) for every asset record of `catalog`.
template <class Visit>
void forEachAssetRecord(CCatalog* catalog, Visit visit) {
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CAllCategoriesItemCollection> all;
  int count = 0;
  unsigned tableCount = 0;
  CStdVector<int> ids;
  if (!catalog->newItemCollection(CXString("AssetRecords"), 1, &collection) ||
      !catalog->getAllCategoriesItemCollection(&all) || !collection->countItems(&count, &tableCount) ||
      !collection->getItemIDs(0, count, &ids)) {
    ADD_FAILURE() << takeError();
    return;
  }
  for (unsigned i = 0; i < ids.size(); ++i) {
    int id = 0;
    CInterfacePtr<CItem> item;
    if (!ids.get(i, &id) || !collection->getItemByID(id, &item)) {
      ADD_FAILURE() << takeError();
      continue;
    }
    visit(item, all);
  }
}

#endif  // VELMORA_CLASSES_TESTS_CATALOGING_CATALOGED_RECORDS_H

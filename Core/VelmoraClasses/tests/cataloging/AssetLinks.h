// The links of an item's container or contained-assets field, and the
// paths of its categories, as the cataloging tests compare them.

#ifndef VELMORA_CLASSES_TESTS_CATALOGING_ASSET_LINKS_H
#define VELMORA_CLASSES_TESTS_CATALOGING_ASSET_LINKS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "CAssetXRefFieldValue.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "TestErrors.h"
#include "TestStrings.h"

// The records that `field` of `item` links under `relation`, by ID, with
// the names the links carry; none (and a failed expectation) when the
// value cannot be read.
inline std::map<int, std::string> assetLinksOf(CItem* item, const _GUID& field, const _GUID& relation) {
  CInterfacePtr<CAssetXRefFieldValue> value;
  CStdSet<int> ids;
  CStdMap<int, CXString> names;
  std::map<int, std::string> links;
  if (!item->getAssetXRefValue(field, &value) || !value->getReferences(relation, &ids) ||
      !value->getReferencedItemNames(ids, &names)) {
    ADD_FAILURE() << takeError();
    return links;
  }
  CStdSet<int>::CIterator it;
  int id = 0;
  ids.iterator(&it);
  while (it.next(&id)) {
    CXString name;
    names.get(id, &name);
    links[id] = utf8Of(name);
  }
  return links;
}

// The tree paths of the categories `item` is filed under, sorted; none
// (and a failed expectation) when they cannot be read.
inline std::vector<std::string> categoriesOf(CItem* item, CAllCategoriesItemCollection* all) {
  auto* const record = dynamic_cast<CRecordItem*>(item);
  CInterfacePtr<CCategoriesFieldValue> value;
  CStdSet<int> assigned;
  std::vector<std::string> paths;
  if (!record || !record->getCategoriesValue(&value) || !value->getIDs(&assigned)) {
    ADD_FAILURE() << takeError();
    return paths;
  }
  CStdSet<int>::CIterator it;
  int id = 0;
  assigned.iterator(&it);
  while (it.next(&id)) {
    CXString path;
    EXPECT_EQ(1, all->getCategoryTreePath(id, &path)) << takeError();
    paths.push_back(utf8Of(path));
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

#endif  // VELMORA_CLASSES_TESTS_CATALOGING_ASSET_LINKS_H

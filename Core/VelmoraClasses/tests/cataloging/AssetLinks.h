// The links of an item's container or contained-assets field as the
// cataloging tests compare them.

#ifndef VELMORA_CLASSES_TESTS_CATALOGING_ASSET_LINKS_H
#define VELMORA_CLASSES_TESTS_CATALOGING_ASSET_LINKS_H

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "CAssetXRefFieldValue.h"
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

#endif  // VELMORA_CLASSES_TESTS_CATALOGING_ASSET_LINKS_H

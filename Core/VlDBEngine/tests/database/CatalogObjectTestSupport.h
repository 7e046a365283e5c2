// What the tests of catalogs made through the catalog database object
// (VleDatabaseObject.h) share: objects released with their last reference,
// new catalogs cloned from the default layout in the test's folder, records
// and categories put into them, and their contents read back as text.

#ifndef VLDBENGINE_TESTS_CATALOG_OBJECT_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_CATALOG_OBJECT_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "IPack.h"
#include "ITable.h"
#include "storage/PhysicalFileTestSupport.h"
#include "database/VleDatabaseObject.h"

struct CatalogObjectRelease {
  void operator()(CVleDatabaseObject* database) const { database->ExternalRelease(); }
};
typedef std::unique_ptr<CVleDatabaseObject, CatalogObjectRelease> tCatalogObject;

// `object`'s interface `iid`, with a reference.
template <class Interface>
CInterfacePtr<Interface> interfaceOf(COrvanTarget* object, const _GUID& iid) {
  CInterfacePtr<Interface> out;
  EXPECT_EQ(kcomSuccess, object->ExternalQueryInterface(iid, reinterpret_cast<void**>(&out)));
  return out;
}

class CatalogObjectTest : public PhysicalFileTest {
 protected:
  static tCatalogObject newCatalogObject() { return tCatalogObject(new CVleDatabaseObject); }
  // A new catalog at `path` with the default layout, open.
  tCatalogObject layoutCatalog(const std::string& path);
  // The catalog at `path`, opened.
  tCatalogObject openCatalogAt(const std::string& path);
  // Adds records to "AssetRecords" named `names`; their IDs in order.
  std::vector<int> addAssets(CVleDatabaseObject* database, const std::vector<std::string>& names);
  // Adds top-level categories named `names` (records of "Categories" and
  // entries of the category tree) and stores the tree.
  void addCategories(CVleDatabaseObject* database, const std::vector<std::string>& names);
  // The record names of "AssetRecords" by record ID.
  std::map<int, std::string> assetNames(CVleDatabaseObject* database);
  // The stored category tree as bytes.
  std::string storedTree(CVleDatabaseObject* database);
};

#endif  // VLDBENGINE_TESTS_CATALOG_OBJECT_TEST_SUPPORT_H

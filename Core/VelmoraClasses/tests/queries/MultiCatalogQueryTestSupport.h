// What the tests of queries over multi-catalog collections share: real
// local catalogs, each answering the catalog ID that the test gives it,
// whose records tables have fields of the test's own, defined per catalog
// (one field ID may differ in type and indexing from catalog to catalog),
// and a multi-catalog collection of their records over the recording
// collection component.

#ifndef VELMORA_CLASSES_TESTS_MULTI_CATALOG_QUERY_TEST_SUPPORT_H
#define VELMORA_CLASSES_TESTS_MULTI_CATALOG_QUERY_TEST_SUPPORT_H

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CMultiItemCollection.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "queries/QueryTestSupport.h"
#include "catalogs/SuperCollectionClientDouble.h"

// One field of a catalog's records table.
struct tCatalogField {
  _GUID uid;
  const char* name;
  u32 type;
  unsigned indexing;
  u32 interpretation = 0;
  bool hiddenInFind = false;
  // The value table of a table field, the string list of an enumeration.
  const char* qualifier = "";
};

// One catalog: its ID and its own fields; with `versionFields` its
// records also have the table field kVersionsField, whose rows have those.
struct tCatalogFields {
  int id;
  std::vector<tCatalogField> fields;
  std::vector<tCatalogField> versionFields = {};
};

// A field ID of the tests: `n` tells them apart.
_GUID testFieldID(unsigned n);
extern const _GUID kVersionsField;
// The text form of a field ID.
std::string fieldText(const _GUID& uid);

// The catalogs, in the order given, all members of `collection`.
class QueryCatalogs : public QueryLibrary {
 public:
  explicit QueryCatalogs(const std::vector<tCatalogFields>& catalogs);
  ~QueryCatalogs();

  CCatalog* catalog(int id) { return m_catalogs.at(id); }
  // The query as text in the catalog's field names (describeQuery).
  std::string describe(int id, IQuery* query) { return describeQuery(catalog(id), query); }
  // Every query of the map, "<catalog ID>: <description>", joined by "\n".
  std::string describe(const CStdPtrMap<int, IQuery*>& queries);

  StartedLibrary library;
  LocalCatalogs files;
  CInterfacePtr<SuperCollectionClientDouble> component;
  CInterfacePtr<CMultiItemCollection> collection;

 private:
  std::deque<CatalogClientDouble> m_clients;
  std::map<int, CInterfacePtr<CCatalog>> m_catalogs;
};

#endif  // VELMORA_CLASSES_TESTS_MULTI_CATALOG_QUERY_TEST_SUPPORT_H

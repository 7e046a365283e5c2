// What the old catalog tests share: a reader over a file they wrote, a
// local catalog to convert such a file into, and what they read back of
// the converted records.

#ifndef VELMORA_CLASSES_TESTS_OLD_CATALOG_TEST_SUPPORT_H
#define VELMORA_CLASSES_TESTS_OLD_CATALOG_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "IDatabase.h"
#include "IPack.h"
#include "IProgress.h"
#include "ITable.h"
#include "OrvanTypes.h"
#include "TestFolder.h"
#include "catalogs/EngineTables.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "osFileSpec.h"

// A reader of class `Reader` (CVelmora7DB, CVelmora6DB) over `bytes`
// written to a file of a test folder; released at the end.
template <class Reader>
struct OpenedOldCatalog {
  explicit OpenedOldCatalog(const std::vector<u8>& bytes)
      : path(folder.writeFile("Old.vkf", std::string(bytes.begin(), bytes.end())).c_str()) {}
  ~OpenedOldCatalog() {
    if (reader) reader->Release();
  }
  int open() { return Reader::newObject(&path, &reader); }

  TestFolder folder;
  osFileSpec path;
  Reader* reader = nullptr;
};

// A new local catalog and an old file beside it, converted into it by a
// reader of class `Reader`.
class OldCatalogConversion : public LocalCatalogScope {
 public:
  OldCatalogConversion() : database(engineDatabase(client)) {}

  // Writes the old file anew; REQUIRES: before the first conversion.
  void write(const std::vector<u8>& bytes) {
    path = catalogs.folder.writeFile("Old.vkf", std::string(bytes.begin(), bytes.end())).c_str();
  }
  template <class Reader>
  int convert(IProgress* progress = nullptr) {
    Reader* reader = nullptr;
    if (!Reader::newObject(&path, &reader)) return 0;
    const int converted = reader->convertToDatabase(database, progress);
    reader->Release();
    return converted;
  }

  CInterfacePtr<ITable> table(const char* name);
  // The record's data pack, or null when the table lacks it.
  CInterfacePtr<IPack> record(const char* table, int id);
  unsigned countRecords(const char* table);
  // Whether the catalog's properties hold `key`.
  bool hasProperty(u32 key);

  CInterfacePtr<IDatabase> database;
  osFileSpec path;
};

// The text under `key`, or "<none>".
std::string textOf(IPack* pack, u32 key);
// The big-endian category IDs of a record's category item; {99999} when it
// has none.
std::vector<u32> categoriesOf(IPack* pack);

#endif  // VELMORA_CLASSES_TESTS_OLD_CATALOG_TEST_SUPPORT_H

// Feeds arbitrary bytes to the version-11 catalog file reader as the
// content of a file (FuzzOldCatalog.h says what is checked), and loads the
// relation file of the category assignments when the master table names
// one.

#include "CVelmora6DB.h"
#include "FuzzOldCatalog.h"
#include "TestPaths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file =
      fuzzOldCatalogStart(OLD_CATALOG_11_FUZZER_COMPONENTS_MODULE, "velmora-old-catalog-11");
  return fuzzOldCatalog<CVelmora6DB>(file, data, size, [](CVelmora6DB* reader) {
    CVelmora6DB::CIDMap assignments;
    reader->buildAssignedCategoriesMap(&assignments);
  });
}

// Feeds arbitrary bytes to the version-12 catalog file reader as the
// content of a file (FuzzOldCatalog.h says what is checked).

#include "CVelmora7DB.h"
#include "FuzzOldCatalog.h"
#include "TestPaths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file =
      fuzzOldCatalogStart(OLD_CATALOG_12_FUZZER_COMPONENTS_MODULE, "velmora-old-catalog-12");
  return fuzzOldCatalog<CVelmora7DB>(file, data, size, [](CVelmora7DB*) {});
}

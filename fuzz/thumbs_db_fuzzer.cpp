// Arbitrary bytes as a folder thumbnail cache: the first four bytes
// (little-endian) give the length of the "Catalog" stream, which follows;
// the rest is the picture stream "1", both of a compound file built in
// memory and opened through the compound-file library. The cache reader
// of Filters/CompoundDocImport looks the name of the asset beside it,
// "a.jpg", up in the catalog and decodes its picture.
//
// Memory streams and the JPEG decoder come from the built module
// (THUMBS_DB_FUZZER_COMPONENTS_MODULE).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCompoundRoot.h"
#include "IPixmap.h"
#include "TestPaths.h"
#include "ThumbsDB.h"
#include "ummBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = fuzzStartComponents(THUMBS_DB_FUZZER_COMPONENTS_MODULE);
  (void)started;
  if (size < 4) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 4, size - 4);
  const size_t split = std::min<size_t>(ummReadLE32(data), rest.size());
  const CInterfacePtr<IStructStorage> root = fuzzCompoundRoot(
      {compoundStream(u"Catalog", rest.substr(0, split)), compoundStream(u"1", rest.substr(split))});
  CInterfacePtr<IPixmap> thumbnail;
  const tResultCode result = readThumbnailOfName(root, CXString("a.jpg"), &thumbnail);
  fuzzCheck((result == kcomSuccess) == (thumbnail != nullptr));
  uerResetError();
  return 0;
}

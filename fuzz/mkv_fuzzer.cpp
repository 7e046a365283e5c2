// Walks arbitrary bytes as a Matroska file into a full table of texts and
// into one of a single row. Besides running clean it checks that the size
// reported is the file's and that the values the walk never writes (0 and
// 3) stay as they were.

#include <cstddef>
#include <cstdint>

#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "MKVReader.h"
#include "MetadataStrings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CBytesStream source(data, size);
  double values[CMKVReader::kValues] = {-1, -1, -1, -1, -1, -1};
  u64 fileSize = 0;
  CMetadataStrings strings(CMKVReader::kRows, 0);
  CMKVReader::getMKVMetadata(nullptr, &source, values, &fileSize, &strings);
  fuzzCheck(fileSize == size && values[0] == -1 && values[3] == -1);
  CMetadataStrings one(1, 0);
  CMKVReader::getMKVMetadata(nullptr, &source, nullptr, nullptr, &one);
  return 0;
}

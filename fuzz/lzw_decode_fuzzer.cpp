// Feeds arbitrary streams to the bounded LZW decoder. The first two bytes
// choose the destination size; the rest is the compressed stream.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ulzLZW.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int destinationLength = (data[0] << 8) | data[1];
  std::vector<unsigned char> destination(destinationLength);
  ulzDecompressLZWBounded(data + 2, u32(size - 2), destination.data(), destinationLength);
  return 0;
}

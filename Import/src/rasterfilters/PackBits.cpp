// PackBits run-length decoding (PackBits.h).

#include "PackBits.h"

#include <algorithm>
#include <cstring>

void decodePackBits(const u8* source, u32 sourceSize, u8* destination, u32 count) {
  u32 in = 0, out = 0;
  while (out < count && in < sourceSize) {
    const int header = int8_t(source[in++]);
    if (header == -128) continue;
    if (header >= 0) {
      // A literal run is cut at the end of the source as well.
      const u32 length = std::min({u32(header) + 1, count - out, sourceSize - in});
      std::memcpy(destination + out, source + in, length);
      in += std::min(u32(header) + 1, sourceSize - in);
      out += length;
    } else {
      if (in >= sourceSize) break;
      const u32 length = std::min(u32(1 - header), count - out);
      std::memset(destination + out, source[in++], length);
      out += length;
    }
  }
}

// The GIF LZW decoder over arbitrary code streams: the first byte chooses
// the initial code size, the second the cuts into sub-blocks and output
// buffers; the rest is the code stream. Nothing may crash, write outside
// its buffers or produce an index outside the code size.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GifCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const unsigned codeSize = 1 + data[0] % 11;
  uint32_t cuts = 0x9E3779B9u * (data[1] + 1u);
  const auto next = [&cuts](uint32_t limit) {
    cuts = cuts * 1664525u + 1013904223u;
    return 1 + (cuts >> 8) % limit;
  };
  CGifCodecLZW codec(codeSize);
  size_t at = 2;
  for (int idle = 0; idle < 3;) {
    uint32_t piece = uint32_t(std::min<size_t>(next(255), size - at));
    std::vector<u8> out(next(4200));
    uint32_t written = uint32_t(out.size());
    if (!codec.decodePart(data + at, &piece, out.data(), &written, at + piece == size)) return 0;
    if (piece > size - at || written > out.size()) std::abort();
    for (uint32_t i = 0; i < written; ++i)
      if (out[i] >= (1u << codeSize)) std::abort();
    at += piece;
    idle = piece == 0 && written == 0 ? idle + 1 : 0;
  }
  return 0;
}

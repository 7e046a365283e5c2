// Feeds arbitrary bytes to the PNG header reader and checks what it
// promises: a header it accepts is one of the five known colour types.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pngUtils.h"
#include "uerErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  u32 width = 0, height = 0, bits = 0;
  int isColor = -1;
  if (pngGetInfoBuffer(data, u32(size), &width, &height, &bits, &isColor)) {
    const bool known = (bits == 8 && (isColor == 0 || isColor == 1)) || (bits == 16 && isColor == 0) ||
                       ((bits == 24 || bits == 32) && isColor == 1);
    if (!known || !pngIsPNGBuffer(data, u32(size))) std::abort();
  }
  uerResetError();
  return 0;
}

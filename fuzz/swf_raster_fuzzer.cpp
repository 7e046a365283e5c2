// Draws shapes decoded from arbitrary bytes with the SWF player's
// rasteriser (Filters/SwfImport/tests/ShapeBytes.h gives the layout): every
// drawing step must stay inside the clip rectangle and the image, and the
// player's memory list must give back every block.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ShapeBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!drawShapeBytes(data, size)) std::abort();
  return 0;
}

// The rasteriser's fuzz inputs replayed: its seeds and the inputs its runs
// found (a stroke starting on the clip's right side, a move across the
// whole coordinate range, a steep stroke whose start clipping took it past
// the clip, a stroke in a clip without width), each drawn within its clip
// rectangle.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ShapeBytes.h"
#include "TestPaths.h"

namespace {

TEST(ShapeBytes, FuzzInputsDrawOnlyInsideTheirClip) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SWF_RASTER_FUZZ_INPUTS_DIR)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(drawShapeBytes(bytes.data(), bytes.size())) << entry.path().filename();
    ++inputs;
  }
  EXPECT_GE(inputs, 7);
  EXPECT_TRUE(drawShapeBytes(nullptr, 0)) << "too short for the header";
}

}  // namespace

// The size an SVG drawing gives itself (SVGDrawingSize.h), as browsers lay
// out its root element: absolute units, the viewBox where the width or the
// height is missing or relative, nothing where no size is given.

#include <gtest/gtest.h>

#include "SVGDrawingSize.h"

namespace {

TEST(SVGDrawingSize, ComesFromTheRootsLengthsAndViewBox) {
  const struct {
    const char *width, *height, *viewBox;
    bool sized;
    double inchesWide, inchesHigh;
  } cases[] = {
      {"96", "48", "", true, 1, 0.5},
      {"96px", " 48px ", "", true, 1, 0.5},
      {"65cm", "24cm", "0 0 10 10", true, 65 / 2.54, 24 / 2.54},
      {"72pt", "6pc", "", true, 1, 1},
      {"25.4mm", "2in", "", true, 1, 2},
      {"1.5e2", "+96", "", true, 150 / 96.0, 1},
      {"", "", "0 0 192 96", true, 2, 1},
      {"", "", "-5,-5,192,96", true, 2, 1},
      {"100%", "100%", "0 0 192 96", true, 2, 1},
      {"96", "", "0 0 200 100", true, 1, 0.5},
      {"", "1in", "0 0 200 100", true, 2, 1},
      {"10em", "10em", "0 0 96 96", true, 1, 1},
      {"96", "", "", false, 0, 0},
      {"", "", "", false, 0, 0},
      {"", "", "0 0 0 10", false, 0, 0},
      {"", "", "0 0 10", false, 0, 0},
      {"", "", "0 0 10 10 10", false, 0, 0},
      {"-96", "96", "", false, 0, 0},
      {"96furlong", "96", "", false, 0, 0},
      {"wide", "high", "", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.height + " [" + c.viewBox + "]");
    tSVGRootSize root;
    root.width = CXString(c.width);
    root.height = CXString(c.height);
    root.viewBox = CXString(c.viewBox);
    double width = -1, height = -1;
    ASSERT_EQ(c.sized, svgDrawingSize(root, &width, &height));
    EXPECT_DOUBLE_EQ(c.sized ? c.inchesWide : -1, width);
    EXPECT_DOUBLE_EQ(c.sized ? c.inchesHigh : -1, height);
  }
}

}  // namespace

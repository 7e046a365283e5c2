// The edge-list rasteriser through shape instances: coverage of edges,
// interior runs, path groups, curves, masks, strokes and hit tests, on
// small images checked pixel by pixel.

#include <gtest/gtest.h>

#include "PlayerMemory.h"
#include "ShapeDrawing.h"
#include "render/Color.h"
#include "render/EdgeList.h"

namespace {

using Map = std::vector<std::string>;


class RasteriserTest : public ::testing::Test {
 protected:
  void SetUp() override { io_ = newPlayerMemory(); }
  void TearDown() override {
    for (_ddShapeInstance* i : instances_) dd_destroyShapeInstance(i);
    for (_ddShape* s : shapes_) dd_destroyShape(s);
    ddDestroyMemoryIO(io_);
  }

  _ddShape* newShape(uint32_t colour = kRed) {
    _ddShape* shape = dd_newShape(io_);
    ddShape_addFill(shape, dd_newSolidFill(colour));
    shapes_.push_back(shape);
    return shape;
  }

  _ddShapeInstance* instanceOf(_ddShape* shape) {
    _ddShapeInstance* instance = dd_newShapeInstance(shape, io_);
    instances_.push_back(instance);
    return instance;
  }

  Map draw(_ddShape* shape, int w, int h, _ddMatrix matrix = ddIdentityMatrix, _ddRect clip = ddInvalidRect) {
    PlayerImage image = newClearedImage(w, h);
    drawInstance(instanceOf(shape), image.get(), matrix, clip);
    return alphaMap(image.get());
  }

  _MemoryIO* io_ = nullptr;
  std::vector<_ddShape*> shapes_;
  std::vector<_ddShapeInstance*> instances_;
};

TEST_F(RasteriserTest, SquareOnPixelBordersCoversWholePixels) {
  _ddShape* shape = newShape();
  addSquare(shape, 1024, 1024, 3072, 3072);
  EXPECT_EQ(draw(shape, 4, 4), (Map{"....", ".##.", ".##.", "...."}));

  PlayerImage image = newClearedImage(4, 4);
  drawInstance(instanceOf(shape), image.get(), ddIdentityMatrix);
  EXPECT_EQ(ddImage_getPixel(image.get(), 1, 1), kRed);
}

TEST_F(RasteriserTest, SquareHalfAPixelOverCoversHalfItsBorderColumns) {
  _ddShape* shape = newShape();
  addSquare(shape, 1024, 1024, 3072, 3072);
  PlayerImage image = newClearedImage(5, 4);
  drawInstance(instanceOf(shape), image.get(), dd_makeTranslationMatrix(512, 0));
  EXPECT_EQ(alphaMap(image.get()), (Map{".....", ".4#4.", ".4#4.", "....."}));
  // Coverage weight 127 of an opaque colour: 255 * 127 >> 8.
  for (int y : {1, 2})
    for (int x : {1, 3}) EXPECT_EQ(ddColor_alpha(ddImage_getPixel(image.get(), x, y)), 126u) << x << ',' << y;
}

TEST_F(RasteriserTest, EitherSideAssignmentOfTheOutlineDrawsTheSame) {
  // Counter-clockwise with the fill on the left of the path: the first
  // edge at the top carries the fill in the other slot.
  _ddShape* shape = newShape();
  addPolygon(shape, {{1024, 1024}, {1024, 3072}, {3072, 3072}, {3072, 1024}}, true);
  EXPECT_EQ(draw(shape, 4, 4), (Map{"....", ".##.", ".##.", "...."}));

  _ddShape* mirrored = newShape();
  addSquare(mirrored, 1024, 1024, 3072, 3072);
  EXPECT_EQ(draw(mirrored, 4, 4, dd_makeMatrix(-1024, 0, 0, 1024, 4096, 0)), (Map{"....", ".##.", ".##.", "...."}));
}

TEST_F(RasteriserTest, DiagonalEdgeCoversHalfOfEachPixelItCrosses) {
  // A right triangle under the diagonal from (0, 0) to (3072, 3072).
  _ddShape* shape = newShape();
  addPolygon(shape, {{0, 0}, {3072, 3072}, {0, 3072}});
  const Map map = draw(shape, 3, 3);
  EXPECT_EQ(map, (Map{"4..", "#4.", "##4"}));
}

TEST_F(RasteriserTest, LaterPathGroupsLieInFront) {
  _ddShape* shape = newShape(kRed);
  ddShape_addFill(shape, dd_newSolidFill(kBlue));
  addSquare(shape, 0, 0, 2048, 2048);
  ddShape_newPath(shape);
  ddShape_setLeftFill(shape, 1, 0);
  ddShape_setRightFill(shape, 1, 1);  // the second fill
  ddShape_moveTo(shape, 1024, 1024);
  for (auto [x, y] : {std::pair{3072, 1024}, {3072, 3072}, {1024, 3072}, {1024, 1024}}) ddShape_lineTo(shape, x, y);
  PlayerImage image = newClearedImage(3, 3);
  drawInstance(instanceOf(shape), image.get(), ddIdentityMatrix);
  EXPECT_EQ(ddImage_getPixel(image.get(), 0, 0), kRed);
  EXPECT_EQ(ddImage_getPixel(image.get(), 1, 1), kBlue) << "the overlap shows the second group";
  EXPECT_EQ(ddImage_getPixel(image.get(), 2, 2), kBlue);
  EXPECT_EQ(ddImage_getPixel(image.get(), 2, 0), 0u);
}

TEST_F(RasteriserTest, TheLastOfManyPathGroupsLiesInFront) {
  // Forty groups, each a square of its own colour one unit further right:
  // the last one shows, and the one under it only where the last is not.
  _ddShape* shape = dd_newShape(io_);
  shapes_.push_back(shape);
  constexpr int kGroups = 40;
  for (int i = 0; i < kGroups; ++i) {
    ddShape_addFill(shape, dd_newSolidFill(ddColor_make(static_cast<uint32_t>(i), 0, 0, 255)));
    if (i > 0) ddShape_newPath(shape);
    ddShape_setLeftFill(shape, i, 0);
    ddShape_setRightFill(shape, i, 1);
    ddShape_moveTo(shape, i * 1024, 0);
    for (auto [x, y] : {std::pair{i * 1024 + 2048, 0}, {i * 1024 + 2048, 1024}, {i * 1024, 1024}, {i * 1024, 0}})
      ddShape_lineTo(shape, x, y);
  }
  PlayerImage image = newClearedImage(kGroups + 1, 1);
  drawInstance(instanceOf(shape), image.get(), ddIdentityMatrix);
  for (int x = 1; x <= kGroups; ++x)
    EXPECT_EQ(ddColor_red(ddImage_getPixel(image.get(), x, 0)), static_cast<uint32_t>(std::min(x, kGroups - 1))) << x;
}

TEST_F(RasteriserTest, GroupEndingOnAPixelBorderLeavesTheNextPixelEmpty) {
  // Two squares side by side in separate groups: the first one's right edge
  // lies on a pixel border inside the instance's bounds, and the pixel
  // right of it must stay empty rather than take the rounding unit.
  _ddShape* shape = newShape();
  addSquare(shape, 0, 0, 1024, 1024);
  ddShape_newPath(shape);
  addSquare(shape, 3072, 0, 4096, 1024);
  EXPECT_EQ(draw(shape, 4, 1), (Map{"#..#"}));
}

TEST_F(RasteriserTest, RowsDrawnFromWithinTheShapeMatchAWholeDraw) {
  // An update region starting below a shape's top takes its edges in
  // part-way, and must give the same pixels as drawing all rows.
  _ddShape* shape = newShape();
  addPolygon(shape, {{512, 0}, {4000, 3000}, {3500, 4096}, {100, 2500}});
  PlayerImage whole = newClearedImage(4, 4);
  drawInstance(instanceOf(shape), whole.get(), ddIdentityMatrix);
  PlayerImage lower = newClearedImage(4, 4);
  drawInstance(instanceOf(shape), lower.get(), ddIdentityMatrix, dd_makeRect(0, 4096, 2048, 4096));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(ddImage_getPixel(lower.get(), x, y), y < 2 ? 0u : ddImage_getPixel(whole.get(), x, y)) << x << ',' << y;
}

TEST_F(RasteriserTest, ClipAndImageLimitWhatIsDrawn) {
  _ddShape* shape = newShape();
  addSquare(shape, -5000, -5000, 90000, 3072);
  EXPECT_EQ(draw(shape, 4, 4, ddIdentityMatrix, dd_makeRect(1024, 3072, 0, 2048)), (Map{".##.", ".##.", "....", "...."}));
  EXPECT_EQ(draw(shape, 3, 4), (Map{"###", "###", "###", "..."}));

  _ddShape* below = newShape();
  addSquare(below, 0, 5000, 2048, 9000);
  EXPECT_EQ(draw(below, 2, 2), (Map{"..", ".."}));
}

TEST_F(RasteriserTest, CurvesAreFlattenedIntoShortEdges) {
  _MemoryIO* io = io_;
  builderState state{};
  state.bounds = ddInvalidRect;
  ddEdgeList_addCurveSegment(&state, 0, 0, 512, 0, 1024, 0, io);
  EXPECT_EQ(state.nEdges, 1) << "a control polygon of 1024 units is one edge";
  io->loggedFree(state.edges, io);

  state = builderState{};
  state.bounds = ddInvalidRect;
  ddEdgeList_addCurveSegment(&state, 0, 0, 8192, 0, 8192, 8192, io);
  EXPECT_GT(state.nEdges, 8);
  // The edges run end to end from the start to the anchor.
  EXPECT_EQ(state.x, 8192);
  EXPECT_EQ(state.y, 8192);
  for (int i = 0; i < state.nEdges; ++i) {
    const _ddEdge& e = state.edges[i];
    EXPECT_LE(std::abs(e.x1 - e.x0) + std::abs(e.y1 - e.y0), 2048) << i;
  }
  io->loggedFree(state.edges, io);

  // A damaged curve across the whole coordinate range stays bounded.
  state = builderState{};
  state.bounds = ddInvalidRect;
  ddEdgeList_addCurveSegment(&state, INT32_MIN, 0, INT32_MAX, INT32_MAX, 0, INT32_MIN, io);
  EXPECT_LE(state.nEdges, 4096);
  io->loggedFree(state.edges, io);

  // The area under the curve from (0, 0) to (4096, 4096) with control
  // point (4096, 0): its first row covers the four pixels by 0.977, 0.814,
  // 0.376 and 0 (integrated exactly). Flattening into chords of at most
  // 1024 units may take off a little more than a tenth of a pixel.
  _ddShape* shape = newShape();
  ddShape_setRightFill(shape, 0, 1);
  ddShape_moveTo(shape, 0, 0);
  ddShape_curveTo(shape, 4096, 0, 4096, 4096);
  ddShape_lineTo(shape, 0, 4096);
  ddShape_lineTo(shape, 0, 0);
  PlayerImage image = newClearedImage(4, 4);
  drawInstance(instanceOf(shape), image.get(), ddIdentityMatrix);
  const double exact[] = {0.977, 0.814, 0.376, 0};
  for (int x = 0; x < 4; ++x)
    EXPECT_NEAR(ddColor_alpha(ddImage_getPixel(image.get(), x, 0)), exact[x] * 255, 32) << x;
  EXPECT_EQ(alphaMap(image.get())[3].substr(0, 3), "###");
}

TEST_F(RasteriserTest, HorizontalEdgesAreOneUnitHigh) {
  const _ddEdge e = dd_makeEdge(100, 5, 2000, 5);
  EXPECT_EQ(e.y0, 5);
  EXPECT_EQ(e.y1, 6);
  EXPECT_EQ(e.reversed, 0);
  const _ddEdge up = dd_makeEdge(0, 3000, 1024, 1000);
  EXPECT_EQ(up.reversed, 1);
  EXPECT_EQ(up.y0, 1000);
  EXPECT_EQ(up.x0, 1024);
  EXPECT_EQ(up.slope, -524);
  EXPECT_EQ(up.dydx, 2000);
}

TEST_F(RasteriserTest, HitTestFindsTheFillRightOfTheNearestEdge) {
  // A square with a square hole, both contours in one group.
  _ddShape* shape = newShape();
  addSquare(shape, 1024, 1024, 7168, 7168);
  addPolygon(shape, {{3072, 3072}, {3072, 5120}, {5120, 5120}, {5120, 3072}});
  _ddShapeInstance* instance = instanceOf(shape);
  ddShapeInstance_updateVertexList(instance, ddIdentityMatrix);
  struct Case {
    int32_t x, y;
    bool hit;
  };
  const Case cases[] = {{2000, 2000, true}, {6000, 6500, true}, {500, 2000, false},
                        {8000, 2000, false}, {4000, 4000, false}, {6000, 4000, true}};
  for (const Case& c : cases) EXPECT_EQ(ddShapeInstance_hitTest(instance, c.x, c.y), c.hit) << c.x << ',' << c.y;

  const Map map = draw(shape, 7, 7);
  EXPECT_EQ(map[3], ".##..##") << "the hole is not filled";
}

TEST_F(RasteriserTest, MaskedDrawingTakesTheMasksCoverage) {
  struct Case {
    _ddRect square, maskSquare;
    const char* want;
  };
  const Case cases[] = {
      // The mask covers half of column 1 and all of column 2.
      {{0, 4096, 0, 1024}, {1536, 3072, 0, 1024}, ".4#."},
      // Column 1's word holds the left edge's part on top of the interior
      // run: a half mask halves the pixel, not the sum of the two.
      {{1024, 3072, 0, 1024}, {1536, 4096, 0, 1024}, ".4#."},
  };
  for (const Case& c : cases) {
    _ddShape* shape = newShape();
    addSquare(shape, c.square.left, c.square.top, c.square.right, c.square.bottom);
    _ddShape* maskShape = newShape();
    addSquare(maskShape, c.maskSquare.left, c.maskSquare.top, c.maskSquare.right, c.maskSquare.bottom);
    _ddShapeInstance* mask = instanceOf(maskShape);
    ddShapeInstance_updateVertexList(mask, ddIdentityMatrix);
    _ddShapeInstance* instance = instanceOf(shape);
    ddShapeInstance_setMaskShape(instance, mask);
    PlayerImage image = newClearedImage(4, 1);
    drawInstance(instance, image.get(), ddIdentityMatrix);
    EXPECT_EQ(alphaMap(image.get()), (Map{c.want}));
    EXPECT_EQ(ddImage_getPixel(image.get(), 2, 0), kRed);

    EXPECT_TRUE(ddShapeInstance_hitTest(instance, 2500, 500));
    EXPECT_FALSE(ddShapeInstance_hitTest(instance, 1200, 500)) << "outside the mask";
  }
}

TEST_F(RasteriserTest, StrokesStayInsideTheClip) {
  _ddShape* shape = dd_newShape(io_);
  shapes_.push_back(shape);
  ddShape_setLine(shape, 20, kBlue);
  ddShape_moveTo(shape, 0, 1536);  // along the centre of row 1
  ddShape_lineTo(shape, 6144, 1536);
  PlayerImage image = newClearedImage(6, 3);
  drawInstance(instanceOf(shape), image.get(), ddIdentityMatrix, dd_makeRect(1024, 4096, 0, 3072));
  const Map map = alphaMap(image.get());
  EXPECT_EQ(map[0], "......");
  EXPECT_EQ(map[2], "......");
  EXPECT_EQ(map[1].substr(0, 1), ".");
  EXPECT_EQ(map[1].substr(4), "..") << "nothing right of the clip";
  EXPECT_NE(map[1][2], '.');
  EXPECT_EQ(ddImage_getPixel(image.get(), 2, 1), kBlue);

  // The same line drawn from right to left starts on the clip's right
  // side, which is exclusive.
  _ddShape* leftwards = dd_newShape(io_);
  shapes_.push_back(leftwards);
  ddShape_setLine(leftwards, 20, kBlue);
  ddShape_moveTo(leftwards, 6144, 1536);
  ddShape_lineTo(leftwards, 0, 1536);
  PlayerImage back = newClearedImage(6, 3);
  drawInstance(instanceOf(leftwards), back.get(), ddIdentityMatrix, dd_makeRect(1024, 4096, 0, 3072));
  EXPECT_EQ(alphaMap(back.get()), map);

  // A clip without width holds nothing to draw into.
  PlayerImage none = newClearedImage(6, 3);
  drawInstance(instanceOf(leftwards), none.get(), ddIdentityMatrix, dd_makeRect(0, 0, 0, 3072));
  EXPECT_EQ(alphaMap(none.get()), (Map{"......", "......", "......"}));
}

TEST_F(RasteriserTest, SteepStrokeSplitsBetweenNeighbouringColumns) {
  _ddShape* shape = dd_newShape(io_);
  shapes_.push_back(shape);
  ddShape_setLine(shape, 20, kRed);
  ddShape_moveTo(shape, 1024 + 256, 0);  // a quarter into column 1
  ddShape_lineTo(shape, 1024 + 256, 3072);
  PlayerImage image = newClearedImage(3, 3);
  drawInstance(instanceOf(shape), image.get(), ddIdentityMatrix);
  for (int y = 0; y < 2; ++y) {
    // f = 64: the pixel takes 191/256 of the colour, its left neighbour 64.
    EXPECT_EQ(ddColor_alpha(ddImage_getPixel(image.get(), 1, y)), 190u) << y;
    EXPECT_EQ(ddColor_alpha(ddImage_getPixel(image.get(), 0, y)), 63u) << y;
    EXPECT_EQ(ddImage_getPixel(image.get(), 2, y), 0u) << y;
  }
}

TEST_F(RasteriserTest, AnInstanceDrawsTheSameEveryTime) {
  // Drawing leaves the edge lists rewound, for the next update region.
  _ddShape* shape = newShape();
  addPolygon(shape, {{512, 0}, {4000, 3000}, {3500, 4096}, {100, 2500}});
  _ddShapeInstance* instance = instanceOf(shape);
  PlayerImage first = newClearedImage(4, 4);
  drawInstance(instance, first.get(), ddIdentityMatrix);
  PlayerImage second = newClearedImage(4, 4);
  drawInstance(instance, second.get(), ddIdentityMatrix);
  EXPECT_EQ(alphaMap(second.get()), alphaMap(first.get()));
  EXPECT_EQ(ddImage_getPixel(second.get(), 2, 2), ddImage_getPixel(first.get(), 2, 2));
}

TEST_F(RasteriserTest, GradientFillFollowsTheInstanceMatrix) {
  // A linear gradient from red to blue across a 4-pixel square: fill space
  // runs from -65280 to 65280, so the fill matrix scales by 4096 / 130560
  // and moves the gradient's centre to x = 2048.
  _ddGradient* g = dd_newGradient(io_);
  ddGradient_add(g, kRed, 0);
  ddGradient_add(g, kBlue, 255);
  _ddShape* shape = dd_newShape(io_);
  shapes_.push_back(shape);
  ddShape_addFill(shape, dd_newLinearGradientFill(g, dd_makeMatrix(32, 0, 0, 32, 2048, 0)));
  addSquare(shape, 0, 0, 4096, 1024);
  PlayerImage image = newClearedImage(4, 1);
  drawInstance(instanceOf(shape), image.get(), ddIdentityMatrix);
  const uint32_t left = ddImage_getPixel(image.get(), 0, 0);
  const uint32_t right = ddImage_getPixel(image.get(), 3, 0);
  EXPECT_EQ(left, kRed) << "the first column samples the gradient's start";
  EXPECT_GT(ddColor_blue(right), 150u);
  EXPECT_LT(ddColor_red(right), 100u);

  // Under a matrix that moves the shape two pixels right, the gradient
  // moves with it.
  PlayerImage moved = newClearedImage(6, 1);
  drawInstance(instanceOf(shape), moved.get(), dd_makeTranslationMatrix(2048, 0));
  EXPECT_EQ(ddImage_getPixel(moved.get(), 2, 0), left);
  EXPECT_EQ(ddImage_getPixel(moved.get(), 5, 0), right);
}

TEST_F(RasteriserTest, StrokesAreClippedAtTheTopAndLeftToo) {
  _ddShape* shape = dd_newShape(io_);
  shapes_.push_back(shape);
  ddShape_setLine(shape, 20, kBlue);
  ddShape_moveTo(shape, 3584, 3584);  // a diagonal up and left, past the clip
  ddShape_lineTo(shape, -4096, -4096);
  PlayerImage image = newClearedImage(4, 4);
  drawInstance(instanceOf(shape), image.get(), ddIdentityMatrix, dd_makeRect(1024, 4096, 1024, 4096));
  const Map map = alphaMap(image.get());
  EXPECT_EQ(map[0], "....");
  for (const std::string& row : map) EXPECT_EQ(row[0], '.');
  EXPECT_NE(map[2][2], '.') << "the line's middle is drawn";

  // A steep line drawn upwards, past the clip's top.
  _ddShape* steep = dd_newShape(io_);
  shapes_.push_back(steep);
  ddShape_setLine(steep, 20, kBlue);
  ddShape_moveTo(steep, 2560, 3584);
  ddShape_lineTo(steep, 2300, -8000);
  PlayerImage up = newClearedImage(4, 4);
  drawInstance(instanceOf(steep), up.get(), ddIdentityMatrix, dd_makeRect(0, 4096, 2048, 4096));
  const Map upMap = alphaMap(up.get());
  EXPECT_EQ(upMap[0], "....");
  EXPECT_EQ(upMap[1], "....");
  EXPECT_NE(upMap[2][2], '.');
  EXPECT_NE(upMap[3][2], '.');
}

TEST_F(RasteriserTest, DamagedCoordinatesDrawWithoutFaulting) {
  // Coordinates from a damaged movie: sums wrap, long edges are cut to the
  // window, and nothing is written outside the buffers.
  _ddShape* shape = newShape();
  addPolygon(shape, {{INT32_MIN + 5, -7}, {INT32_MAX - 3, 2000}, {12, INT32_MAX}, {-900000000, 1500}});
  ddShape_setLine(shape, 65535, kBlue);
  ddShape_curveTo(shape, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX);
  PlayerImage image = newClearedImage(8, 8);
  for (const _ddMatrix& m : {ddIdentityMatrix, dd_makeMatrix(INT32_MAX, 7, -3, INT32_MIN, 99, -99)})
    drawInstance(instanceOf(shape), image.get(), m);
  SUCCEED();
}

}  // namespace

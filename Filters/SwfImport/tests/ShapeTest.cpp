// Shapes and shape instances: records, bounds, and keeping, moving or
// rebuilding edges across update passes.

#include <gtest/gtest.h>

#include "PlayerMemory.h"
#include "ShapeDrawing.h"
#include "render/EdgeList.h"
#include "render/UpdateList.h"

namespace {

// Each test starts with a shape whose fills[0] is solid red and which has no records yet, so a
// fill added by a test lands in fills[1].
class ShapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    io_ = newPlayerMemory();
    shape_ = dd_newShape(io_);
    ddShape_addFill(shape_, dd_newSolidFill(kRed));
  }
  void TearDown() override {
    // The shape was allocated through io_, so it has to go before io_ does.
    dd_destroyShape(shape_);
    ddDestroyMemoryIO(io_);
  }

  // Needs at least one record: with nRecords at 0 the index would be -1.
  const _ddVertexRecord& lastRecord() const { return shape_->records[shape_->nRecords - 1]; }

  _MemoryIO* io_ = nullptr;
  _ddShape* shape_ = nullptr;
};

TEST_F(ShapeTest, FillRecordsTakeAbsoluteIndices) {
  struct Case {
    int base, index;
    int32_t stored;
  };
  // Index 0 means no fill and is stored as -1 whatever the base. Other indices count from 1 and
  // are stored as base + index - 1, so base 3 with index 2 gives 4, and base 0 with index 1 gives
  // 0.
  const Case cases[] = {{3, 0, -1}, {3, 2, 4}, {0, 1, 0}};
  for (const Case& c : cases) {
    ddShape_setLeftFill(shape_, c.base, c.index);
    EXPECT_EQ(lastRecord().type, ddVertexLeftFill);
    EXPECT_EQ(lastRecord().args[0], c.stored);
    ddShape_setRightFill(shape_, c.base, c.index);
    EXPECT_EQ(lastRecord().type, ddVertexRightFill);
    EXPECT_EQ(lastRecord().args[0], c.stored);
  }
}

TEST_F(ShapeTest, EndIsAddedOnce) {
  ddShape_moveTo(shape_, 0, 0);
  ddShape_end(shape_);
  ddShape_end(shape_);
  // The move and a single end record. The fill from SetUp is kept apart from the records and does
  // not count here.
  EXPECT_EQ(shape_->nRecords, 2);
  _ddShapeInstance* instance = dd_newShapeInstance(shape_, io_);
  EXPECT_EQ(shape_->nRecords, 2) << "an instance ends the shape only when it is not ended";
  dd_destroyShapeInstance(instance);
}

TEST_F(ShapeTest, BoundsGrowByHalfTheLineWidth) {
  EXPECT_TRUE(ddRect_isEmpty(ddShape_getBounds(shape_)));
  ddShape_setLine(shape_, 41, kBlue);
  ddShape_moveTo(shape_, 100, 100);
  ddShape_lineTo(shape_, 300, 200);
  ddShape_curveTo(shape_, 500, -100, 400, 150);
  const _ddRect b = ddShape_getBounds(shape_);
  // The points span x 100 to 500 and y -100 to 200, with the curve's point (500, -100) counted in
  // full. Half of the width 41 is 20 in whole numbers, which gives 80 to 520 and -120 to 220.
  // dd_makeRect takes both x values first, then both y values.
  EXPECT_TRUE(ddRect_equals(b, dd_makeRect(80, 520, -120, 220)));
  // Bounds that are set replace the ones gathered from the records; they are not merged with them.
  ddShape_setBounds(shape_, dd_makeRect(0, 1, 2, 3));
  EXPECT_TRUE(ddRect_equals(ddShape_getBounds(shape_), dd_makeRect(0, 1, 2, 3)));
}

TEST_F(ShapeTest, CopyOwnsItsGradients) {
  _ddGradient* g = dd_newGradient(io_);
  ddGradient_add(g, kRed, 0);
  ddGradient_add(g, kBlue, 255);
  // From here the gradient belongs to the shape's fill, and the test never destroys g itself.
  ddShape_addFill(shape_, dd_newLinearGradientFill(g, ddIdentityMatrix));
  addSquare(shape_, 0, 0, 1024, 1024);
  _ddShape* copy = dd_newShape_copy(shape_);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->nFills, 2);
  EXPECT_EQ(copy->nRecords, shape_->nRecords);
  // The copy must hold a gradient of its own. If both shapes shared g, destroying the copy would
  // leave the original with a dangling pointer.
  EXPECT_NE(copy->fills[1].gradient, g);
  EXPECT_EQ(copy->fills[1].gradient->nEntries, 2);
  // The current line width starts again at 0 in the copy.
  EXPECT_EQ(copy->lineWidth, 0);
  EXPECT_TRUE(ddRect_equals(copy->bounds, shape_->bounds));
  dd_destroyShape(copy);
  EXPECT_EQ(g->nEntries, 2) << "the original's gradient survives the copy";
}

TEST_F(ShapeTest, UpdatesKeepMoveOrRebuildTheEdges) {
  addSquare(shape_, 1024, 1024, 3072, 3072);
  _ddShapeInstance* instance = dd_newShapeInstance(shape_, io_);
  _ddUpdateList* updates = dd_newUpdateList(io_);

  ddShapeInstance_getUpdateList(instance, updates, ddIdentityMatrix);
  EXPECT_EQ(updates->count, 1) << "the first pass builds: the new bounds";
  EXPECT_TRUE(ddRect_equals(instance->bounds, dd_makeRect(1024, 3072, 1024, 3072)));
  // Kept to tell a move from a rebuild: after a move the instance must still hold this very list,
  // with its edges shifted in place. It is not read after the scaling below, since a rebuild may
  // replace the list.
  const _ddEdgeList* built = instance->edgeList;
  ASSERT_NE(built, nullptr);
  ASSERT_EQ(built->nEdges, 4);
  const int32_t slope = built->edges[0].slope;

  // Cleared so that the region added by the first pass is not counted again. The next pass adds
  // nothing, so the move after it starts from an empty list without another clear.
  ddUpdateList_clear(updates);
  ddShapeInstance_getUpdateList(instance, updates, ddIdentityMatrix);
  EXPECT_EQ(updates->count, 0) << "the same matrix again changes nothing";

  ddShapeInstance_getUpdateList(instance, updates, dd_makeTranslationMatrix(1024, 0));
  EXPECT_EQ(instance->edgeList, built) << "a move keeps the edges";
  // Moving by 1024, one pixel, shifts x from 1024..3072 to 2048..4096 and leaves y alone. The
  // slope of an edge does not depend on its position and must stay the same, while x0 follows the
  // move.
  EXPECT_TRUE(ddRect_equals(instance->bounds, dd_makeRect(2048, 4096, 1024, 3072)));
  EXPECT_EQ(built->edges[0].slope, slope);
  EXPECT_EQ(built->edges[0].x0, 2048);
  ASSERT_EQ(updates->count, 1) << "old and new bounds touch: one region";
  // The old x range 1024..3072 and the new one 2048..4096 are joined to 1024..4096, so the place
  // the square left is redrawn along with the place it went to.
  EXPECT_TRUE(ddRect_equals(updates->rects[0], dd_makeRect(1024, 4096, 1024, 3072)));

  // 1024 stands for 1.0, so 2048 doubles every coordinate: 1024 becomes 2048 and 3072 becomes
  // 6144. Shifting the kept edges cannot produce that.
  ddShapeInstance_updateVertexList(instance, dd_makeScalingMatrix(2048, 2048));
  EXPECT_TRUE(ddRect_equals(instance->bounds, dd_makeRect(2048, 6144, 2048, 6144))) << "a scale rebuilds";

  // A moved instance draws the moved square.
  PlayerImage image = newClearedImage(5, 4);
  // The last matrix was a doubling, so this draw also has to return to the unscaled size. The
  // square covers pixels 1 and 2 each way; moved by one pixel it fills columns 2 and 3 of rows 1
  // and 2.
  drawInstance(instance, image.get(), dd_makeTranslationMatrix(1024, 0));
  EXPECT_EQ(alphaMap(image.get()), (std::vector<std::string>{".....", "..##.", "..##.", "....."}));
  dd_destroyUpdateList(updates);
  dd_destroyShapeInstance(instance);
}

TEST_F(ShapeTest, InstancesOfOneShapeAreIndependent) {
  _ddGradient* g = dd_newGradient(io_);
  ddGradient_add(g, kRed, 0);
  ddShape_addFill(shape_, dd_newRadialGradientFill(g, dd_makeScalingMatrix(2048, 2048)));
  addSquare(shape_, 0, 0, 1024, 1024);
  // Both instances are built from one shape and live at the same time, so edges or fill data kept
  // in the shape would let the second update overwrite the first.
  _ddShapeInstance* a = dd_newShapeInstance(shape_, io_);
  _ddShapeInstance* b = dd_newShapeInstance(shape_, io_);
  ddShapeInstance_updateVertexList(a, ddIdentityMatrix);
  ddShapeInstance_updateVertexList(b, dd_makeTranslationMatrix(5120, 0));
  EXPECT_EQ(a->edgeList->edges[0].x0, 0);
  EXPECT_EQ(b->edgeList->edges[0].x0, 5120);
  // The inverse leads from the stage back to the gradient. Doubling is undone by a half, 512 of
  // 1024. For b the forward step is x * 2 + 5120, so the way back is x / 2 - 2560.
  EXPECT_EQ(a->fillInstances[1].inverse.a, 512);
  EXPECT_EQ(a->fillInstances[1].inverse.dx, 0);
  EXPECT_EQ(b->fillInstances[1].inverse.dx, -2560);
  EXPECT_EQ(a->fillInstances[0].inverse.a, 0) << "solid fills have no inverse";
  dd_destroyShapeInstance(a);
  dd_destroyShapeInstance(b);
}

TEST_F(ShapeTest, GlyphColourIsTheOnlyFill) {
  _ddShape* glyph = dd_newShape(io_);
  // The glyph has no fills of its own, yet its record names fill 1, stored as 0. That is the slot
  // which the instance's glyph colour takes.
  ddShape_setRightFill(glyph, 0, 1);
  ddShape_moveTo(glyph, 0, 0);
  ddShape_lineTo(glyph, 1024, 0);
  ddShape_lineTo(glyph, 1024, 1024);
  ddShape_lineTo(glyph, 0, 1024);
  ddShape_lineTo(glyph, 0, 0);
  _ddShapeInstance* instance = dd_newShapeInstance(glyph, io_);
  ddShapeInstance_setGlyphColor(instance, kRed);
  EXPECT_TRUE(playerMemoryLedger().warnings.empty());
  // The second colour is reported but still takes effect: it replaces the first in the same slot,
  // so the count stays at 1 and the pixel comes out blue.
  ddShapeInstance_setGlyphColor(instance, kBlue);
  ASSERT_EQ(playerMemoryLedger().warnings.size(), 1u);
  EXPECT_EQ(playerMemoryLedger().warnings[0], "glyph shape instance already has fill!");
  EXPECT_EQ(instance->nFillInstances, 1);
  PlayerImage image = newClearedImage(1, 1);
  drawInstance(instance, image.get(), ddIdentityMatrix);
  EXPECT_EQ(ddImage_getPixel(image.get(), 0, 0), kBlue);
  dd_destroyShapeInstance(instance);
  dd_destroyShape(glyph);
}

TEST_F(ShapeTest, UnknownRecordsAreReportedAndSkipped) {
  addSquare(shape_, 0, 0, 1024, 1024);
  shape_->records[3].type = 7;  // the first line, after the two fills and the move
  _ddShapeInstance* instance = dd_newShapeInstance(shape_, io_);
  ddShapeInstance_updateVertexList(instance, ddIdentityMatrix);
  ASSERT_EQ(playerMemoryLedger().errors.size(), 1u);
  EXPECT_EQ(playerMemoryLedger().errors[0], "Unexpected vertex type: 7!");
  // The square has four sides. The record with the unknown type yields no edge, and the records
  // after it are still read.
  EXPECT_EQ(instance->edgeList->nEdges, 3);
  dd_destroyShapeInstance(instance);
}

TEST_F(ShapeTest, FillIndicesPastTheFillsSelectNoFill) {
  // Stored as 8 while the shape has one fill. The edge must still be built, with null where the
  // fill would be, instead of pointing past the fills. The left fill is never set and is null as
  // well.
  ddShape_setRightFill(shape_, 0, 9);
  ddShape_moveTo(shape_, 0, 0);
  ddShape_lineTo(shape_, 1024, 1024);
  _ddShapeInstance* instance = dd_newShapeInstance(shape_, io_);
  ddShapeInstance_updateVertexList(instance, ddIdentityMatrix);
  EXPECT_EQ(instance->edgeList->edges[0].fillA, nullptr);
  EXPECT_EQ(instance->edgeList->edges[0].fillB, nullptr);
  dd_destroyShapeInstance(instance);
}

}  // namespace

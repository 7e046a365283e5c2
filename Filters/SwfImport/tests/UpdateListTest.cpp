// Update lists: merging, cutting and rounding of repaint regions.

#include <gtest/gtest.h>

#include "PlayerImages.h"
#include "PlayerMemory.h"
#include "render/UpdateList.h"

namespace {

// Each test includes rectangles in a fresh list and reads its count and entries directly. A
// rectangle that touches an entry is merged into it, and one that touches none gets an entry of
// its own. Coordinates come as the x range and then the y range, with 1024 units to a pixel.
class UpdateListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    io_ = newPlayerMemory();
    list_ = dd_newUpdateList(io_);
  }
  void TearDown() override {
    dd_destroyUpdateList(list_);
    ddDestroyMemoryIO(io_);
  }

  _MemoryIO* io_ = nullptr;
  _ddUpdateList* list_ = nullptr;
};

TEST_F(UpdateListTest, TouchingRectanglesMerge) {
  const _ddRect a{0, 100, 0, 100};
  ddUpdateList_includeRect(list_, a);
  ddUpdateList_includeRect(list_, a);
  EXPECT_EQ(list_->count, 1);
  // The merge keeps the bounding box, 0 to 200 by 0 to 100, which also covers a corner that
  // neither rectangle had.
  ddUpdateList_includeRect(list_, {100, 200, 0, 50});  // shares an edge
  EXPECT_EQ(list_->count, 1);
  EXPECT_TRUE(ddRect_equals(list_->rects[0], {0, 200, 0, 100}));
  ddUpdateList_includeRect(list_, ddInvalidRect);
  EXPECT_EQ(list_->count, 1);
}

TEST_F(UpdateListTest, ABridgingRectangleEmptiesTheLaterEntry) {
  const _ddRect a{0, 100, 0, 100}, b{300, 400, 0, 100}, c{50, 350, 50, 60};
  ddUpdateList_includeRect(list_, a);
  ddUpdateList_includeRect(list_, b);
  ddUpdateList_includeRect(list_, c);
  // c joins a and the result reaches b, whose entry is emptied but keeps its place, so the count
  // stays 2 until the list is constrained.
  ASSERT_EQ(list_->count, 2);
  EXPECT_TRUE(ddRect_equals(list_->rects[0], {0, 400, 0, 100}));
  EXPECT_TRUE(ddRect_isEmpty(list_->rects[1]));
  EXPECT_TRUE(ddRect_equals(ddUpdateList_containingRect(list_), {0, 400, 0, 100}));

  ddUpdateList_constrainToRect(list_, {0, 200, 0, 1000});
  ASSERT_EQ(list_->count, 1);
  EXPECT_TRUE(ddRect_equals(list_->rects[0], {0, 200, 0, 100}));
}

TEST_F(UpdateListTest, GrowsByFourAndRoundsToPixels) {
  // The rectangles lie 5000 apart and are 10 wide, so none merge and the fifth needs a larger
  // array.
  for (int i = 0; i < 5; ++i) ddUpdateList_includeRect(list_, {i * 5000, i * 5000 + 10, 0, 10});
  EXPECT_EQ(list_->count, 5);
  EXPECT_EQ(list_->capacity, 8);

  ddUpdateList_clear(list_);
  EXPECT_EQ(list_->count, 0);
  EXPECT_TRUE(ddRect_isEmpty(ddUpdateList_containingRect(list_)));
  ddUpdateList_includeRect(list_, {100, 2000, 100, 1100});
  ddUpdateList_makeIntegerRects(list_);
  // Edges move outwards to whole pixels: 100 goes down to 0, while 2000 and 1100 both go up to
  // 2048.
  EXPECT_TRUE(ddRect_equals(list_->rects[0], {0, 2048, 0, 2048}));

  _ddRect* rects = nullptr;
  int count = 0;
  ddUpdateList_getRects(list_, &rects, &count);
  EXPECT_EQ(count, 1);
  // The caller gets the list's own array, not a copy.
  EXPECT_EQ(rects, list_->rects);
  ddUpdateList_getRects(list_, nullptr, nullptr);

  // A shared edge counts as an intersection; one unit further does not.
  EXPECT_TRUE(ddUpdateList_intersectsRect(list_, {2048, 3000, 0, 10}));
  EXPECT_FALSE(ddUpdateList_intersectsRect(list_, {2049, 3000, 0, 10}));
}

TEST_F(UpdateListTest, BackgroundGoesUnderEachRegion) {
  PlayerImage image = newClearedImage(3, 1);
  ddImage_setPixel(image.get(), 0, 0, 0x80000080);
  ddUpdateList_includeRect(list_, {0, 2048, 0, 1024});
  ddUpdateList_fillImageBackground(list_, image.get(), 0xFFFFFFFF);
  // 255 * 127 / 256 is 126 (0x7E), which turns 0x80 into 0xFE and 0x00 into 0x7E.
  EXPECT_EQ(ddImage_getPixel(image.get(), 0, 0), 0xFE7E7EFEu) << "white scaled by 127 added";
  EXPECT_EQ(ddImage_getPixel(image.get(), 1, 0), 0xFFFFFFFFu);
  // The region ends at 2048, where pixel 2 begins, so that pixel stays clear.
  EXPECT_EQ(ddImage_getPixel(image.get(), 2, 0), 0u);
}

}  // namespace

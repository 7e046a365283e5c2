// Timelines built by hand: placing, moving and removing at depths across
// frames, each frame keeping its own complete copy.

#include <gtest/gtest.h>

#include <cstring>

#include "MovieTestSupport.h"
#include "PlayerMemory.h"
#include "action/Action.h"
#include "movie/Character.h"

namespace {

// Each test starts with a timeline of one frame, built on memory that counts its blocks, and edits
// it as a file import would: items are placed, moved or removed on the last frame, and
// ddTimeline_nextFrame then appends a copy of that frame to edit next. The checks read the frames
// directly or through frameItems. TearDown frees the timeline before it expects a count of zero,
// so every test is a leak check too, and the memory goes last because both steps before it still
// use it.
class TimelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    io_ = newPlayerMemory();
    timeline_ = dd_newTimeline(io_);
    ASSERT_NE(timeline_, nullptr);
  }
  void TearDown() override {
    dd_destroyTimeline(timeline_);
    EXPECT_EQ(liveBlocks(io_), 0u);
    ddDestroyMemoryIO(io_);
  }

  // The two -1 arguments leave ratio and clip depth unset, and a null character changes the item
  // already at the depth.
  _ddTimelineItem* place(_ddCharacter* character, int depth, _ddMatrix matrix = ddIdentityMatrix) {
    return ddTimeline_placeCharacter(timeline_, character, depth, matrix, ddEmptyCXform, -1, -1);
  }

  // Characters are only compared by identity here.
  _ddCharacter a_{ddCharacterShape, nullptr, nullptr};
  _ddCharacter b_{ddCharacterShape, nullptr, nullptr};
  _ddCharacter c_{ddCharacterText, nullptr, nullptr};
  _MemoryIO* io_ = nullptr;
  _ddTimeline* timeline_ = nullptr;
};

TEST_F(TimelineTest, PlaceMoveAndRemoveAcrossFramesLeaveEarlierFramesAlone) {
  place(&a_, 1);
  place(&b_, 3);
  ASSERT_EQ(ddTimeline_nextFrame(timeline_), 0);
  // Frame 1: depth 1 moves (no character given), depth 2 is new.
  place(nullptr, 1, dd_makeTranslationMatrix(5120, 0));
  place(&c_, 2);
  ASSERT_EQ(ddTimeline_nextFrame(timeline_), 0);
  ddTimeline_removeItem(timeline_, 3);

  // The first frame exists from the start, so two calls of ddTimeline_nextFrame make three.
  ASSERT_EQ(timeline_->nFrames, 3);
  using V = std::vector<PlacedItem>;
  EXPECT_EQ(frameItems(timeline_, 0), (V{{1, &a_}, {3, &b_}}));
  // Depth 2 was placed after depth 3 but is listed before it: a frame keeps its items in depth
  // order, not in order of placing.
  EXPECT_EQ(frameItems(timeline_, 1), (V{{1, &a_}, {2, &c_}, {3, &b_}}));
  EXPECT_EQ(frameItems(timeline_, 2), (V{{1, &a_}, {2, &c_}}));
  // The head of each list is the item at depth 1. Its move in frame 1 is carried into frame 2 and
  // leaves frame 0 at 0.
  EXPECT_EQ(timeline_->frames[0].items->matrix.dx, 0);
  EXPECT_EQ(timeline_->frames[1].items->matrix.dx, 5120);
  EXPECT_EQ(timeline_->frames[2].items->matrix.dx, 5120);
}

TEST_F(TimelineTest, NewItemsHaveTheDefaultsAndUnsetValuesKeepTheOldOnes) {
  _ddTimelineItem* item = ddTimeline_addItem(timeline_, 4, 0);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->ratio, -1);
  EXPECT_EQ(item->clipDepth, -1);
  EXPECT_EQ(item->name, nullptr);
  EXPECT_TRUE(ddMatrix_equals(item->matrix, ddIdentityMatrix));
  EXPECT_TRUE(ddCXform_equals(item->cxform, ddEmptyCXform));

  ddTimeline_placeCharacter(timeline_, &a_, 4, ddIdentityMatrix, ddEmptyCXform, 300, 7);
  const _ddCXform red = dd_makeCXform(256, 0, 0, 256, 0, 0, 0, 0);
  _ddTimelineItem* moved = ddTimeline_placeCharacter(timeline_, nullptr, 4, ddIdentityMatrix, red, -1, -1);
  // The same pointer comes back because a placement at an occupied depth updates the item there;
  // the null character and both -1 values keep a_, 300 and 7.
  EXPECT_EQ(moved, item);
  EXPECT_EQ(item->character, &a_);
  EXPECT_EQ(item->ratio, 300);
  EXPECT_EQ(item->clipDepth, 7);
  EXPECT_TRUE(ddCXform_equals(item->cxform, red));
}

TEST_F(TimelineTest, RemovingFindsOnlyWhatIsAtTheDepth) {
  place(&a_, 1);
  place(&b_, 2);
  // Character and depth must both match for a removal.
  ddTimeline_removeCharacter(timeline_, &a_, 2);  // b sits there
  ddTimeline_removeItem(timeline_, 9);            // nothing there
  EXPECT_EQ(frameItems(timeline_, 0), (std::vector<PlacedItem>{{1, &a_}, {2, &b_}}));
  ddTimeline_removeCharacter(timeline_, &b_, 2);
  EXPECT_EQ(frameItems(timeline_, 0), (std::vector<PlacedItem>{{1, &a_}}));
  EXPECT_EQ(ddTimeline_findItem(timeline_, 2), nullptr);
  EXPECT_EQ(ddTimeline_findItem(timeline_, 1)->character, &a_);
}

TEST_F(TimelineTest, CopiedFramesOwnTheirNamesAndShareEventActions) {
  _ddTimelineItem* item = place(&a_, 1);
  item->name = io_->loggedStrdup("ball", io_);
  _ddAction* onLoad = dd_newAction(io_);
  item->eventActions[0] = onLoad;
  ASSERT_EQ(ddTimeline_nextFrame(timeline_), 0);
  const _ddTimelineItem* copy = timeline_->frames[1].items;
  // Each frame frees its own name, so a shared pointer would be freed twice.
  ASSERT_NE(copy->name, item->name);
  EXPECT_STREQ(copy->name, "ball");
  EXPECT_EQ(copy->eventActions[0], onLoad);
  // Both frames point to this one action and the timeline does not free it, so the test does,
  // once, before TearDown counts the blocks.
  dd_destroyAction(onLoad, io_);
}

TEST_F(TimelineTest, FrameActionsChainInOrderOnTheLastFrame) {
  _ddAction* first = dd_newAction(io_);
  _ddAction* second = dd_newAction(io_);
  _ddAction* third = dd_newAction(io_);
  second->next = third;  // a chain given at once
  ddTimeline_addAction(timeline_, first);
  ddTimeline_addAction(timeline_, second);
  ASSERT_EQ(ddTimeline_nextFrame(timeline_), 0);
  EXPECT_EQ(timeline_->frames[0].actions, first);
  EXPECT_EQ(first->next, second);
  // The last action has to be found by following the added chain to its end; stopping at second
  // would lose third at the next addition.
  EXPECT_EQ(timeline_->frames[0].lastAction, third);
  // Items are copied into a new frame, but frame actions are not.
  EXPECT_EQ(timeline_->frames[1].actions, nullptr);
}

TEST_F(TimelineTest, AnItemOutsideTheFramesIsRefused) {
  // Only frame 0 exists, so index 1 is already one past the end.
  EXPECT_EQ(ddTimeline_addItem(timeline_, 1, 1), nullptr);
  EXPECT_EQ(ddTimeline_addItem(timeline_, 1, -1), nullptr);
}

TEST_F(TimelineTest, AFrameThatCannotBeCopiedLeavesTheTimelineAsItWas) {
  for (int depth = 1; depth <= 3; ++depth) place(&a_, depth)->name = io_->loggedStrdup("n", io_);
  // Each step of the copy in turn: items, names, then the frame array.
  for (unsigned failAt = 1; failAt <= 7; ++failAt) {
    PlayerMemoryLedger& ledger = playerMemoryLedger();
    const unsigned live = liveBlocks(io_);
    // The ledger counts allocations from the start, so the one to fail is set relative to the
    // current count.
    ledger.failMallocAt = ledger.mallocs + failAt;
    ledger.failRealloc = failAt == 7;
    EXPECT_EQ(ddTimeline_nextFrame(timeline_), -1) << failAt;
    EXPECT_EQ(timeline_->nFrames, 1);
    // Whatever the copy had allocated before the failing step must be released again.
    EXPECT_EQ(liveBlocks(io_), live) << failAt;
    ledger.failMallocAt = 0;
    ledger.failRealloc = false;
  }
  EXPECT_EQ(ddTimeline_nextFrame(timeline_), 0);
  EXPECT_EQ(frameItems(timeline_, 1).size(), 3u);
}

}  // namespace

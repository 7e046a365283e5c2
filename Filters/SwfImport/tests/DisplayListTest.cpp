// Display lists of shape drawables made through their characters: depth
// order, replacement and removal, masks, depth swaps, the regions the update
// pass collects, and the draw pass checked pixel by pixel.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PlayerMemory.h"
#include "ShapeDrawing.h"
#include "StageTest.h"
#include "display/DisplayList.h"
#include "display/DrawShape.h"
#include "movie/Character.h"
#include "player/Player.h"
#include "render/EdgeList.h"
#include "render/UpdateList.h"

namespace {

class DisplayListTest : public DisplayStageTest {
 protected:
  // A square of colour over pixels [x0, x1) x [y0, y1), placed at depth.
  _ddDrawable* addSquareAt(int depth, uint32_t colour, int x0, int y0, int x1, int y1, int clipDepth = -1) {
    return place(keep(dd_newShapeCharacter(square(colour, x0 * kPx, y0 * kPx, x1 * kPx, y1 * kPx), io_)), depth,
                 clipDepth);
  }

  std::vector<int> depths() const {
    std::vector<int> result;
    const _ddDrawable* last = nullptr;
    for (const _ddDrawable* d = list_->head; d != nullptr; d = d->next) {
      EXPECT_EQ(d->prev, last);
      result.push_back(d->depth);
      last = d;
    }
    EXPECT_EQ(list_->tail, last);
    return result;
  }

  static const _ddShapeInstance* maskOf(const _ddDrawable* d) {
    return reinterpret_cast<const _ddDrawShape*>(d)->shapeInstance->maskShape;
  }
  static const _ddShapeInstance* instanceOf(const _ddDrawable* d) {
    return reinterpret_cast<const _ddDrawShape*>(d)->shapeInstance;
  }
};

TEST_F(DisplayListTest, DrawablesKeepDepthOrderAndAReplacedOneIsDisposedAfterItsAreaIsRepainted) {
  addSquareAt(5, kRed, 0, 0, 1, 1);
  addSquareAt(1, kRed, 0, 0, 1, 1);
  _ddDrawable* old = addSquareAt(3, kRed, 6, 6, 8, 8);
  EXPECT_EQ(depths(), (std::vector<int>{1, 3, 5}));
  updatePass();
  const _ddRect oldBounds = old->bounds;

  _ddDrawable* replacement = addSquareAt(3, kRed, 0, 0, 1, 1);
  EXPECT_EQ(depths(), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(ddDisplayList_drawableAtLevel(list_, 3), replacement);
  EXPECT_EQ(list_->removed, old);
  const unsigned liveBefore = liveBlocks(io_);
  updatePass();
  EXPECT_EQ(list_->removed, nullptr);
  EXPECT_LT(liveBlocks(io_), liveBefore);
  EXPECT_TRUE(ddUpdateList_intersectsRect(updates_, oldBounds));
}

TEST_F(DisplayListTest, AddingAtAnOccupiedDepthReplacesThatDrawable) {
  for (int depth : {1, 3, 5}) {
    SCOPED_TRACE(depth);
    if (list_->head == nullptr) {
      for (int d : {1, 3, 5}) addSquareAt(d, kRed, 0, 0, 1, 1);
    }
    _ddDrawable* before = ddDisplayList_drawableAtLevel(list_, depth);
    _ddDrawable* added = addSquareAt(depth, kBlue, 0, 0, 1, 1);
    EXPECT_EQ(depths(), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(ddDisplayList_drawableAtLevel(list_, depth), added);
    EXPECT_EQ(list_->removed, before);
    updatePass();
  }
}

TEST_F(DisplayListTest, ADrawableAddedAgainAtItsOwnDepthStaysOnStage) {
  addSquareAt(1, kRed, 0, 0, 1, 1);
  _ddDrawable* d = addSquareAt(2, kRed, 0, 0, 1, 1);
  ddDisplayList_addDrawable(&player_, list_, d, 2, -1);
  EXPECT_EQ(depths(), (std::vector<int>{1, 2}));
  EXPECT_EQ(list_->removed, nullptr);
}

TEST_F(DisplayListTest, LookupsAndRemovalsFindOnlyOccupiedDepths) {
  for (int depth : {2, 4, 9}) addSquareAt(depth, kRed, 0, 0, 1, 1);
  for (int depth : {0, 3, 8, 10}) EXPECT_EQ(ddDisplayList_drawableAtLevel(list_, depth), nullptr) << depth;
  ddDisplayList_removeDrawableAtLevel(&player_, list_, 3);
  EXPECT_EQ(depths(), (std::vector<int>{2, 4, 9}));
  ddDisplayList_removeDrawableAtLevel(&player_, list_, 9);
  ddDisplayList_removeDrawableAtLevel(&player_, list_, 2);
  EXPECT_EQ(depths(), (std::vector<int>{4}));
  ddDisplayList_removeDrawable(&player_, list_, nullptr);
  ddDisplayList_removeDrawable(&player_, nullptr, list_->head);
  EXPECT_EQ(depths(), (std::vector<int>{4}));
}

TEST_F(DisplayListTest, AMaskCoversTheDepthsBelowItsClipDepth) {
  _ddDrawable* mask = addSquareAt(2, kRed, 0, 0, 4, 4, 5);
  _ddDrawable* three = addSquareAt(3, kRed, 0, 0, 1, 1);
  _ddDrawable* five = addSquareAt(5, kRed, 0, 0, 1, 1);
  _ddDrawable* four = addSquareAt(4, kRed, 0, 0, 1, 1);  // finds the mask looking back
  EXPECT_EQ(maskOf(three), instanceOf(mask));
  EXPECT_EQ(maskOf(four), instanceOf(mask));
  EXPECT_EQ(maskOf(five), nullptr);

  ddDisplayList_removeDrawable(&player_, list_, mask);
  EXPECT_EQ(maskOf(three), nullptr);
  EXPECT_EQ(maskOf(four), nullptr);

  // A mask placed after the drawables it covers reaches them too.
  _ddDrawable* late = addSquareAt(1, kRed, 0, 0, 4, 4, 4);
  EXPECT_EQ(maskOf(three), instanceOf(late));
  EXPECT_EQ(maskOf(four), nullptr);
}

TEST_F(DisplayListTest, MasksClipTheDrawablesTheyCoverAndAreNotDrawnThemselves) {
  addSquareAt(1, kGreen, 0, 0, 2, 4, 3);
  addSquareAt(2, kRed, 1, 0, 4, 4);
  addSquareAt(3, kBlue, 0, 3, 4, 4);  // above the mask's reach
  PlayerImage image = draw(4, 4);
  EXPECT_EQ(ddImage_getPixel(image.get(), 0, 1), 0u) << "the mask itself";
  EXPECT_EQ(ddImage_getPixel(image.get(), 1, 1), kRed);
  EXPECT_EQ(ddImage_getPixel(image.get(), 3, 1), 0u) << "outside the mask";
  EXPECT_EQ(ddImage_getPixel(image.get(), 3, 3), kBlue);
  EXPECT_EQ(ddImage_getPixel(image.get(), 0, 3), kBlue);
  // The list's bounds: the masked square cut to the mask, and the top one.
  EXPECT_TRUE(ddRect_equals(list_->bounds, dd_makeRect(0, 4 * kPx, 0, 4 * kPx)));
}

TEST_F(DisplayListTest, TheHigherDepthEndsUpInFront) {
  addSquareAt(5, kBlue, 2, 2, 6, 6);
  addSquareAt(1, kRed, 0, 0, 4, 4);
  PlayerImage image = draw(6, 6);
  EXPECT_EQ(ddImage_getPixel(image.get(), 1, 1), kRed);
  EXPECT_EQ(ddImage_getPixel(image.get(), 3, 3), kBlue);
  EXPECT_EQ(ddImage_getPixel(image.get(), 5, 5), kBlue);
  EXPECT_EQ(ddImage_getPixel(image.get(), 5, 0), 0u);
}

TEST_F(DisplayListTest, SwappingDepthsExchangesPlacesOnlyWhenBothAreOccupied) {
  _ddDrawable* three = addSquareAt(3, kRed, 0, 0, 1, 1);
  addSquareAt(5, kRed, 0, 0, 1, 1);
  _ddDrawable* seven = addSquareAt(7, kRed, 0, 0, 1, 1);
  ddDisplayList_swapDepths(list_, 3, 9);
  EXPECT_EQ(ddDisplayList_drawableAtLevel(list_, 3), three);
  EXPECT_EQ(three->flags, 0);

  ddDisplayList_swapDepths(list_, 3, 7);
  EXPECT_EQ(depths(), (std::vector<int>{3, 5, 7}));
  EXPECT_EQ(ddDisplayList_drawableAtLevel(list_, 3), seven);
  EXPECT_EQ(ddDisplayList_drawableAtLevel(list_, 7), three);
  EXPECT_EQ(list_->head, seven);
  EXPECT_EQ(list_->tail, three);
  EXPECT_EQ(three->flags & ddDrawableChanged, ddDrawableChanged);
  EXPECT_EQ(seven->flags & ddDrawableChanged, ddDrawableChanged);

  ddDisplayList_swapDepths(list_, 5, 7);  // neighbours
  EXPECT_EQ(depths(), (std::vector<int>{3, 5, 7}));
  EXPECT_EQ(ddDisplayList_drawableAtLevel(list_, 5), three);
}

TEST_F(DisplayListTest, UnmarkedDrawablesAreClearedAndMarksReset) {
  _ddDrawable* one = addSquareAt(1, kRed, 0, 0, 1, 1);
  addSquareAt(2, kRed, 0, 0, 1, 1);
  _ddDrawable* three = addSquareAt(3, kRed, 0, 0, 1, 1);
  one->flags |= ddDrawableMarked;
  three->flags |= ddDrawableMarked;
  ddDisplayList_clearUnmarked(&player_, list_);
  EXPECT_EQ(depths(), (std::vector<int>{1, 3}));
  EXPECT_EQ(one->flags & ddDrawableMarked, 0);
  ddDisplayList_clearUnmarked(&player_, list_);
  EXPECT_EQ(depths(), std::vector<int>{});
}

TEST_F(DisplayListTest, TheUpdatePassCollectsOnlyWhatChanged) {
  _ddDrawable* left = addSquareAt(1, kRed, 0, 0, 2, 2);
  _ddDrawable* right = addSquareAt(2, kRed, 6, 0, 8, 2);
  updatePass();
  const _ddRect leftBounds = left->bounds;
  const _ddRect rightBounds = right->bounds;

  updatePass();
  EXPECT_FALSE(ddUpdateList_intersectsRect(updates_, dd_makeRect(0, 8 * kPx, 0, 2 * kPx))) << "nothing changed";

  ddDrawable_setCXform(left, ddEmptyCXform, 1);  // the same transform
  EXPECT_EQ(left->flags, 0);
  ddDrawable_setCXform(left, dd_makeCXform(128, 128, 128, 256, 0, 0, 0, 0), 1);
  updatePass();
  EXPECT_TRUE(ddUpdateList_intersectsRect(updates_, leftBounds));
  EXPECT_FALSE(ddUpdateList_intersectsRect(updates_, rightBounds));
  EXPECT_EQ(left->flags, 0);

  // Moving repaints the old and the new place.
  ddDrawable_setMatrix(right, dd_makeTranslationMatrix(0, 4 * kPx));
  updatePass();
  EXPECT_TRUE(ddUpdateList_intersectsRect(updates_, rightBounds));
  EXPECT_TRUE(ddUpdateList_intersectsRect(updates_, right->bounds));
  EXPECT_FALSE(ddUpdateList_intersectsRect(updates_, leftBounds));
}

TEST_F(DisplayListTest, HitTestsFindAnyDrawableUnderThePoint) {
  addSquareAt(1, kRed, 0, 0, 2, 2);
  addSquareAt(2, kRed, 4, 4, 6, 6);
  updatePass();
  EXPECT_TRUE(ddDisplayList_hitTest(list_, kPx, kPx));
  EXPECT_TRUE(ddDisplayList_hitTest(list_, 5 * kPx, 5 * kPx));
  EXPECT_FALSE(ddDisplayList_hitTest(list_, 3 * kPx, 3 * kPx));
}

}  // namespace

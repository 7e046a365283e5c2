// Movie-clip drawables over hand-built timelines: frames shown as the player
// steps them, frame control, the timeline giving way to scripts, instance
// names, and the transform properties checked on drawn pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "HostileMovies.h"
#include "MoviePlayer.h"
#include "PlayerImages.h"
#include "PlayerMemory.h"
#include "ShapeDrawing.h"
#include "StageTest.h"
#include "action/Action.h"
#include "action/ActionMovieClip.h"
#include "display/DisplayList.h"
#include "display/DrawButton.h"
#include "display/DrawClip.h"
#include "movie/Button.h"
#include "movie/Character.h"
#include "movie/CharacterList.h"
#include "movie/MovieClip.h"
#include "movie/TimelineDisplay.h"
#include "player/Player.h"
#include "render/Color.h"
#include "render/UpdateList.h"

namespace {

class DrawClipTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    movie_ = dd_newMovieClip(nullptr, io_);
  }
  void TearDown() override {
    dd_destroyDrawClip(root_);
    dd_destroyMovieClip(movie_, io_);
    StageTest::TearDown();
  }

  // A red square over pixels [0, side) x [0, side), added to the dictionary.
  _ddCharacter* redSquare(int id, int side) {
    _ddCharacter* character = dd_newShapeCharacter(square(kRed, 0, 0, side * kPx, side * kPx), io_);
    ddMovieClip_addCharacter(movie_, id, character);
    return character;
  }

  // A sprite of the movie's dictionary with frames frames.
  _ddMovieClip* sprite(int id, int frames) {
    _ddMovieClip* clip = dd_newMovieClip(ddMovieClip_getCharList(movie_), io_);
    ddMovieClip_setFrameCount(clip, frames);
    for (int i = 0; i < frames; ++i) ddMovieClip_nextFrame(clip);
    ddMovieClip_addCharacter(movie_, id, &clip->parent);
    return clip;
  }

  static void place(_ddTimeline* timeline, _ddCharacter* character, int depth, _ddMatrix matrix = ddIdentityMatrix) {
    ddTimeline_placeCharacter(timeline, character, depth, matrix, ddEmptyCXform, -1, -1);
  }

  // One player frame: the update pass, then the playhead and the step.
  void playFrame(_ddDrawClip* clip) {
    _ddUpdateList* updates = dd_newUpdateList(io_);
    ddDrawClip_getUpdateList(clip, updates, ddIdentityMatrix);
    dd_destroyUpdateList(updates);
    ddDrawClip_advancePlayhead(&player_, clip);
    ddDrawClip_step(&player_, clip);
  }

  // The movie's frame count is set before its frames are read.
  void setFrames(int frames) { ddMovieClip_setFrameCount(movie_, frames); }

  _ddDrawClip* makeRoot() {
    root_ = dd_newDrawClip(&player_, movie_);
    return root_;
  }

  PlayerImage render(int width, int height) {
    PlayerImage image = newClearedImage(width, height);
    ddDrawClip_renderInImage(root_, image.get(), 0x00000000);
    return image;
  }

  _ddMovieClip* movie_ = nullptr;
  _ddDrawClip* root_ = nullptr;
};

TEST_F(DrawClipTest, AThreeFrameClipShowsItsFramesInTurnAndWraps) {
  setFrames(3);
  _ddCharacter* shapes[] = {redSquare(1, 1), redSquare(2, 2), redSquare(3, 3)};
  for (int frame = 0; frame < 3; ++frame) {
    place(movie_->timeline, shapes[frame], 1);
    ddMovieClip_nextFrame(movie_);
  }
  _ddDrawClip* clip = makeRoot();
  const int expected[] = {0, 1, 2, 0, 1};
  for (int frame : expected) {
    playFrame(clip);
    ASSERT_EQ(ddDrawClip_getCurrentFrame(clip), frame);
    const _ddDrawable* shown = ddDisplayList_drawableAtLevel(clip->displayList, 1);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->character, shapes[frame]);
  }
  EXPECT_EQ(clip->clipFlags & ddClipStopRequested, 0);
}

TEST_F(DrawClipTest, AOneFrameClipRequestsItsStop) {
  setFrames(1);
  place(movie_->timeline, redSquare(1, 1), 1);
  _ddDrawClip* clip = makeRoot();
  playFrame(clip);
  EXPECT_EQ(clip->clipFlags & ddClipStopRequested, ddClipStopRequested);
  EXPECT_EQ(ddDrawClip_getCurrentFrame(clip), 0);
}

TEST_F(DrawClipTest, GotoFrameKeepsToTheLoadedFrames) {
  setFrames(10);
  for (int i = 0; i < 10; ++i) ddMovieClip_nextFrame(movie_);
  ddMovieClip_addFrameLabel(movie_, "end");  // labels frame 10, past the frames
  _ddDrawClip* clip = makeRoot();
  playFrame(clip);
  const std::pair<int, int> cases[] = {{4, 4}, {4, 4}, {99, 0}, {9, 9}, {-1, 0}, {10, 0}};
  for (const auto& [target, shown] : cases) {
    ddDrawClip_gotoFrame(&player_, clip, target);
    EXPECT_EQ(ddDrawClip_getCurrentFrame(clip), shown) << target;
  }
  ddDrawClip_gotoFrame(&player_, clip, 3);
  ddDrawClip_gotoFrameLabel(&player_, clip, "end");
  EXPECT_EQ(ddDrawClip_getCurrentFrame(clip), 0);
  ddDrawClip_nextFrame(&player_, clip);
  EXPECT_EQ(ddDrawClip_getCurrentFrame(clip), 1);
  EXPECT_EQ(clip->clipFlags & ddClipStopRequested, ddClipStopRequested);
  ddDrawClip_play(&player_, clip);
  EXPECT_EQ(clip->clipFlags & ddClipStopRequested, 0);
}

TEST_F(DrawClipTest, AfterAScriptMovesAClipTheTimelineNoLongerMovesOrTintsIt) {
  setFrames(2);
  _ddMovieClip* child = sprite(5, 1);
  place(child->timeline, redSquare(1, 1), 1);
  place(movie_->timeline, &child->parent, 2, dd_makeTranslationMatrix(kPx, 0));
  ddMovieClip_nextFrame(movie_);
  const _ddCXform tint = dd_makeCXform(128, 128, 128, 256, 0, 0, 0, 0);
  ddTimeline_placeCharacter(movie_->timeline, nullptr, 2, dd_makeTranslationMatrix(3 * kPx, 0), tint, -1, -1);
  _ddDrawClip* clip = makeRoot();
  playFrame(clip);
  auto* shown = reinterpret_cast<_ddDrawClip*>(ddDisplayList_drawableAtLevel(clip->displayList, 2));
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->parent.type, ddDrawableClip);
  EXPECT_EQ(shown->parent.matrix.dx, kPx);
  EXPECT_EQ(shown->parentClip, clip);

  ddDrawClip_setX(shown, 5000);
  playFrame(clip);
  ASSERT_EQ(ddDrawClip_getCurrentFrame(clip), 1);
  EXPECT_EQ(ddDrawClip_getX(shown), 5000);
  EXPECT_TRUE(ddCXform_equals(shown->parent.cxform, ddEmptyCXform));
  ddDrawable_setCXform(&shown->parent, tint, 0);  // a script's
  EXPECT_TRUE(ddCXform_equals(shown->parent.cxform, tint));
}

TEST_F(DrawClipTest, UnnamedClipsAreNamedAfterTheirDepth) {
  setFrames(1);
  _ddMovieClip* child = sprite(5, 1);
  place(movie_->timeline, &child->parent, 3);
  place(movie_->timeline, &child->parent, 4);
  ddTimeline_placeCharacter(movie_->timeline, &child->parent, 7, ddIdentityMatrix, ddEmptyCXform, -1, -1)->name =
      io_->loggedStrdup("ball", io_);
  _ddDrawClip* clip = makeRoot();
  playFrame(clip);
  const std::pair<int, const char*> names[] = {{3, "instance3"}, {4, "instance4"}, {7, "ball"}};
  for (const auto& [depth, name] : names) {
    auto* shown = reinterpret_cast<_ddDrawClip*>(ddDisplayList_drawableAtLevel(clip->displayList, depth));
    ASSERT_NE(shown, nullptr) << depth;
    EXPECT_STREQ(ddActionMovieClip_getName(reinterpret_cast<_ddActionMovieClip*>(shown->actionObject)), name);
  }
}

TEST_F(DrawClipTest, ScaleAlphaAndVisibilityShowInTheDrawing) {
  setFrames(1);
  place(movie_->timeline, redSquare(1, 2), 1);
  _ddDrawClip* clip = makeRoot();
  playFrame(clip);
  EXPECT_EQ(alphaMap(render(6, 2).get())[0], "##....");

  ddDrawClip_setXScale(clip, 2);
  EXPECT_FLOAT_EQ(clip->xScale, 2.0F);
  EXPECT_DOUBLE_EQ(ddDrawClip_getXScale(clip), 2.0);
  EXPECT_EQ(alphaMap(render(6, 2).get())[0], "####..");
  EXPECT_DOUBLE_EQ(ddDrawClip_getWidth(clip), 4 * kPx);

  ddDrawClip_setAlpha(clip, 0.5);
  EXPECT_EQ(clip->parent.cxform.aMult, 128);
  EXPECT_NEAR(ddDrawClip_getAlpha(clip), 0.502, 0.001);
  EXPECT_NEAR(ddColor_alpha(ddImage_getPixel(render(6, 2).get(), 0, 0)), 128, 2);

  ddDrawClip_setVisible(clip, false);
  EXPECT_EQ(alphaMap(render(6, 2).get())[0], "......");
  EXPECT_TRUE(ddRect_isEmpty(clip->parent.bounds));
  EXPECT_TRUE(ddDrawClip_hitTest(clip, kPx, kPx)) << "still hit through its display list";
}

TEST_F(DrawClipTest, CoordinatesConvertBothWays) {
  setFrames(1);
  _ddDrawClip* clip = makeRoot();
  ddDrawClip_setX(clip, 10 * kPx);
  ddDrawClip_setYScale(clip, 2);
  int32_t x = kPx, y = kPx;
  ddDrawClip_localToGlobal(clip, &x, &y);
  EXPECT_EQ(x, 11 * kPx);
  EXPECT_EQ(y, 2 * kPx);
  ddDrawClip_globalToLocal(clip, &x, &y);
  EXPECT_NEAR(x, kPx, 2);
  EXPECT_NEAR(y, kPx, 2);
  ddDrawClip_setX(clip, 1e300);  // a script's number far out of range
  EXPECT_EQ(ddDrawClip_getX(clip), 2147483647.0);
}

// A scale no matrix holds, as a script may set it: the matrices saturate
// and the passes draw on (the sanitizers of the test build watch the
// conversions).
TEST_F(DrawClipTest, AScalePastTheFixedPointRangeSaturates) {
  setFrames(1);
  place(movie_->timeline, redSquare(1, 2), 1);
  _ddDrawClip* clip = makeRoot();
  playFrame(clip);
  for (const double scale : {1e30, -1e30, std::nan("")}) {
    SCOPED_TRACE(scale);
    ddDrawClip_setXScale(clip, scale);
    ddDrawClip_setYScale(clip, scale);
    playFrame(clip);
    render(6, 2);
  }
  ddDrawClip_setXScale(clip, 1e30);
  EXPECT_EQ(clip->globalMatrix.a, INT32_MAX);
}

TEST_F(DrawClipTest, APlacedClipTakesItsClipEvents) {
  setFrames(1);
  _ddMovieClip* child = sprite(5, 1);
  _ddTimelineItem* item =
      ddTimeline_placeCharacter(movie_->timeline, &child->parent, 1, ddIdentityMatrix, ddEmptyCXform, -1, -1);
  _ddAction* actions[ddTimelineEventCount];
  for (int event = 0; event < ddTimelineEventCount; ++event)
    item->eventActions[event] = actions[event] = dd_newAction(io_);
  ddEventHandlerSet_init(&player_.eventHandlers);
  _ddDrawClip* clip = makeRoot();
  ddTimelineItem_registerEventHandlers(&player_, item, clip);

  EXPECT_EQ(clip->onLoadAction, actions[0]);
  const _ddEventHandlerSet& set = player_.eventHandlers;
  const std::pair<const _ddEventHandler*, int> lists[] = {{set.enterFrameHandlers, 1}, {set.mouseMoveHandlers, 3},
                                                          {set.mouseDownHandlers, 4},  {set.mouseUpHandlers, 5},
                                                          {set.keyDownHandlers, 6},    {set.keyUpHandlers, 7}};
  for (const auto& [list, event] : lists) {
    ASSERT_NE(list, nullptr) << event;
    EXPECT_EQ(list->action, actions[event]) << event;
    EXPECT_EQ(list->next, nullptr) << event;
  }
  dd_destroyEventHandlerSet(&player_.eventHandlers, io_);
  for (_ddAction* action : actions) dd_destroyAction(action, io_);
}

TEST_F(DrawClipTest, FindButtonAnswersTheTopMostButtonAlsoInsideNestedClips) {
  setFrames(1);
  auto button = [&](int id) {
    _ddButton* b = dd_newButton(io_);
    ddButton_addCharacter(b, redSquare(100 + id, 4), 1, ddIdentityMatrix, ddEmptyCXform,
                          ddButtonStateUp | ddButtonStateHitTest);
    ddMovieClip_addCharacter(movie_, id, &b->parent);
    return &b->parent;
  };
  _ddMovieClip* child = sprite(9, 1);
  place(child->timeline, button(1), 1);
  place(movie_->timeline, &child->parent, 5);
  place(movie_->timeline, button(2), 3);
  _ddDrawClip* clip = makeRoot();
  playFrame(clip);
  render(4, 4);  // the update pass gives the hit lists their edges

  _ddDrawButton* found = ddDrawClip_findButton(clip, kPx, kPx);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->button->parent.type, ddCharacterButton);
  EXPECT_EQ(&found->button->parent, ddMovieClip_getCharacter(movie_, 1)) << "the nested clip is on top";
  EXPECT_EQ(ddDrawClip_findButton(clip, 9 * kPx, 9 * kPx), nullptr);

  auto* nested = reinterpret_cast<_ddDrawClip*>(ddDisplayList_drawableAtLevel(clip->displayList, 5));
  ddDrawClip_swapDepths(nested, 3);
  EXPECT_EQ(nested->parent.depth, 3);
  render(4, 4);
  EXPECT_EQ(&ddDrawClip_findButton(clip, kPx, kPx)->button->parent, ddMovieClip_getCharacter(movie_, 2));
}

// Sprites nested as deep as a movie has them: the clips down to the
// bound are made and drawn, the placement below it is passed over.
TEST(NestedClips, AClipDeeperThanTheBoundIsNotMade) {
  const Bytes movie = nestedSpriteMovie(300);
  PlayerImage image = newClearedImage(128, 128);
  MoviePlayer player = playerAfter(movie, image.get(), 2);
  ASSERT_NE(player, nullptr);
  const _ddDrawClip* clip = player->root;
  for (int level = 1; level <= ddMaxClipNesting; ++level) {
    const _ddDrawable* child = ddDisplayList_drawableAtLevel(clip->displayList, 1);
    ASSERT_NE(child, nullptr) << "level " << level;
    ASSERT_EQ(child->type, ddDrawableClip);
    clip = reinterpret_cast<const _ddDrawClip*>(child);
    EXPECT_EQ(ddDrawClip_nestingLevel(clip), level);
    EXPECT_NE(ddDisplayList_drawableAtLevel(clip->displayList, 2), nullptr) << "its square, level " << level;
  }
  EXPECT_EQ(ddDisplayList_drawableAtLevel(clip->displayList, 1), nullptr) << "level " << ddMaxClipNesting + 1;
  uint32_t corner;
  std::memcpy(&corner, image->data, sizeof corner);
  EXPECT_EQ(corner, kRed) << "the squares are drawn";
}

// Buttons made inside buttons, as deep as the movie has them: the chain
// ends at the bound, and the player steps and draws what was made.
TEST(NestedButtons, AButtonInMoreButtonsThanTheBoundIsNotMade) {
  const Bytes movie = nestedButtonMovie(10000);
  PlayerImage image = newClearedImage(128, 128);
  MoviePlayer player = playerAfter(movie, image.get(), 1);
  ASSERT_NE(player, nullptr);
  const _ddDrawable* d = ddDisplayList_drawableAtLevel(player->root->displayList, 1);
  int buttons = 0;
  for (; d != nullptr && d->type == ddDrawableButton; ++buttons) {
    d = ddDisplayList_drawableAtLevel(reinterpret_cast<const _ddDrawButton*>(d)->displayList, 1);
  }
  EXPECT_EQ(buttons, ddMaxButtonNesting);
  EXPECT_EQ(d, nullptr) << "the next button's record is passed over";
}

}  // namespace

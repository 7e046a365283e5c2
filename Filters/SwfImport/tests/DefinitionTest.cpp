// The movie's definitions as the reader fills them: the dictionary, movie
// clips with their frames, labels and symbols, buttons, fonts and texts, and
// every kind destroyed through its character head.

#include <gtest/gtest.h>

#include <functional>

#include "MovieTestSupport.h"
#include "PlayerMemory.h"
#include "action/Action.h"
#include "movie/Button.h"
#include "movie/CharacterList.h"
#include "movie/Font.h"
#include "movie/MovieClip.h"
#include "movie/Text.h"
#include "movie/TextField.h"
#include "render/Image.h"
#include "render/Shape.h"

namespace {

class DefinitionTest : public ::testing::Test {
 protected:
  void SetUp() override { io_ = newPlayerMemory(); }
  void TearDown() override {
    EXPECT_EQ(liveBlocks(io_), 0u);
    ddDestroyMemoryIO(io_);
  }

  _ddShape* squareShape(int32_t side) {
    _ddShape* shape = dd_newShape(io_);
    ddShape_moveTo(shape, 0, 0);
    ddShape_lineTo(shape, side, 0);
    ddShape_lineTo(shape, side, side);
    ddShape_end(shape);
    return shape;
  }

  _MemoryIO* io_ = nullptr;
};

TEST_F(DefinitionTest, EveryKindIsDestroyedWholeThroughItsHead) {
  const std::pair<int, std::function<_ddCharacter*()>> makers[] = {
      {ddCharacterShape, [&] { return dd_newShapeCharacter(squareShape(1024), io_); }},
      {ddCharacterMorphShape, [&] { return dd_newMorphShape(squareShape(1024), squareShape(2048), io_); }},
      {ddCharacterBitmap, [&] { return dd_newBitmapCharacter(dd_newImage(4, 4, io_->mallocFunc), io_); }},
      {ddCharacterButton,
       [&] {
         _ddButton* button = dd_newButton(io_);
         ddButton_addAction(button, dd_newAction(io_), 8);
         return &button->parent;
       }},
      {ddCharacterText,
       [&] {
         _ddText* text = dd_newText(io_);
         ddText_addGlyph(text, 0, 512);
         ddText_newRecord(text);
         return &text->parent;
       }},
      {ddCharacterFont,
       [&] {
         _ddFont* font = dd_newFont(2, io_);
         ddFont_addGlyph(font, squareShape(1024), 1);
         ddFont_setName(font, "Sans");
         return &font->parent;
       }},
      {ddCharacterMovieClip,
       [&] {
         _ddMovieClip* clip = dd_newMovieClip(nullptr, io_);
         ddMovieClip_addFrameLabel(clip, "start");
         ddMovieClip_addLibrarySymbol(clip, 1, "Ball");
         ddMovieClip_addCharacter(clip, 1, dd_newShapeCharacter(squareShape(1024), io_));
         ddMovieClip_addInitAction(clip, dd_newAction(io_));
         return &clip->parent;
       }},
      {ddCharacterTextField,
       [&] {
         _ddTextField* field = dd_newTextField(io_);
         ddTextField_setInitialText(field, "hello");
         ddTextField_setVariableName(field, "greeting");
         return &field->parent;
       }},
  };
  for (const auto& [type, make] : makers) {
    _ddCharacter* character = make();
    ASSERT_NE(character, nullptr) << type;
    EXPECT_EQ(character->type, type);
    dd_destroyCharacter(character, io_);
    EXPECT_EQ(liveBlocks(io_), 0u) << type;
  }
}

TEST_F(DefinitionTest, ACharacterThatCannotBeMadeLeavesItsPartsToTheCaller) {
  _ddShape* start = squareShape(1024);
  _ddShape* end = squareShape(1024);
  playerMemoryLedger().failMallocAt = playerMemoryLedger().mallocs + 1;
  EXPECT_EQ(dd_newMorphShape(start, end, io_), nullptr);
  playerMemoryLedger().failMallocAt = playerMemoryLedger().mallocs + 1;
  EXPECT_EQ(dd_newShapeCharacter(start, io_), nullptr);
  EXPECT_EQ(start->nRecords, end->nRecords) << "both shapes still alive";
  EXPECT_EQ(ddMovieClip_addCharacter(nullptr, 1, nullptr), -1);
  dd_destroyShape(start);
  dd_destroyShape(end);
}

TEST_F(DefinitionTest, TheDictionaryGrowsToTheIdAndReplacesWithoutDestroying) {
  _ddCharacterList* list = dd_newCharacterList(io_);
  _ddCharacter* first = dd_newShapeCharacter(squareShape(1024), io_);
  _ddCharacter* second = dd_newShapeCharacter(squareShape(1024), io_);
  EXPECT_EQ(ddCharacterList_addCharacter(list, 5, first), 0);
  EXPECT_EQ(list->count, 6);
  for (int id : {0, 4, 6, -1}) EXPECT_EQ(ddCharacterList_getCharacter(list, id), nullptr) << id;
  EXPECT_EQ(ddCharacterList_addCharacter(list, -3, second), -1);
  EXPECT_EQ(ddCharacterList_addCharacter(list, 5, second), 0);
  EXPECT_EQ(ddCharacterList_getCharacter(list, 5), second);
  EXPECT_EQ(first->type, ddCharacterShape);  // still alive: shown drawables may use it
  // The list keeps the replaced character until it goes itself: the
  // fixture finds every block given back.
  dd_destroyCharacterList(list);
}

TEST_F(DefinitionTest, ShowFramesBeyondTheFrameCountChangeTheLastFrame) {
  _ddMovieClip* clip = dd_newMovieClip(nullptr, io_);
  ddMovieClip_setFrameCount(clip, 3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ddMovieClip_nextFrame(clip), 0);
  EXPECT_EQ(ddMovieClip_getFramesLoaded(clip), 5);
  EXPECT_EQ(clip->timeline->nFrames, 3);
  _ddCharacter late{ddCharacterShape, nullptr, nullptr};
  ddTimeline_placeCharacter(clip->timeline, &late, 1, ddIdentityMatrix, ddEmptyCXform, -1, -1);
  EXPECT_EQ(frameItems(clip->timeline, 2), (std::vector<PlacedItem>{{1, &late}}));
  dd_destroyMovieClip(clip, io_);
}

TEST_F(DefinitionTest, FrameLabelsAndNumbers) {
  _ddMovieClip* clip = dd_newMovieClip(nullptr, io_);
  ddMovieClip_setFrameCount(clip, 10);
  ddMovieClip_nextFrame(clip);
  ddMovieClip_addFrameLabel(clip, "12a");
  ddMovieClip_nextFrame(clip);
  ddMovieClip_addFrameLabel(clip, "Loop");
  ddMovieClip_addFrameLabel(clip, "Loop");  // the first one counts
  const std::pair<const char*, int> cases[] = {
      {"12", 12}, {"", 0}, {"12a", 1}, {"Loop", 2}, {"loop", -1}, {"nothing", -1}, {"99999999999999", 0x7FFFFFFF},
  };
  for (const auto& [name, frame] : cases) EXPECT_EQ(ddMovieClip_findFrameLabel(clip, name), frame) << name;
  dd_destroyMovieClip(clip, io_);
}

TEST_F(DefinitionTest, LibrarySymbolsMatchAnyCaseAndCarryTheirClass) {
  _ddMovieClip* clip = dd_newMovieClip(nullptr, io_);
  _ddCharacter* ball = dd_newShapeCharacter(squareShape(1024), io_);
  ddMovieClip_addCharacter(clip, 7, ball);
  ddMovieClip_addLibrarySymbol(clip, 7, "Ball");
  ddMovieClip_addLibrarySymbol(clip, 8, "ball");                      // later duplicate, never found
  auto* classFunction = reinterpret_cast<_ddActionFunction*>(&clip);  // compared by identity only
  ddMovieClip_registerClass(clip, "BALL", classFunction);

  _ddCharacter* found = nullptr;
  _ddActionFunction* function = nullptr;
  EXPECT_EQ(ddMovieClip_findLibrarySymbol(clip, "bAlL", &found, &function), 1);
  EXPECT_EQ(found, ball);
  EXPECT_EQ(function, classFunction);
  EXPECT_EQ(clip->librarySymbols[1].classFunction, nullptr);
  found = ball;
  EXPECT_EQ(ddMovieClip_findLibrarySymbol(clip, "Bat", &found, &function), 0);
  EXPECT_EQ(found, ball);
  dd_destroyMovieClip(clip, io_);
}

TEST_F(DefinitionTest, ASpriteSharesItsParentsDictionary) {
  _ddMovieClip* root = dd_newMovieClip(nullptr, io_);
  _ddMovieClip* sprite = dd_newMovieClip(ddMovieClip_getCharList(root), io_);
  EXPECT_EQ(sprite->flags & ddMovieClipOwnsCharList, 0);
  ddMovieClip_addCharacter(root, 2, &sprite->parent);
  _ddCharacter* shape = dd_newShapeCharacter(squareShape(1024), io_);
  ddMovieClip_addCharacter(sprite, 1, shape);
  EXPECT_EQ(ddMovieClip_getCharacter(root, 1), shape);
  EXPECT_EQ(ddMovieClip_getBitmap(root, 1), nullptr) << "a shape, not a bitmap";
  _ddImage* image = dd_newImage(2, 2, io_->mallocFunc);
  ddMovieClip_addCharacter(sprite, 3, dd_newBitmapCharacter(image, io_));
  EXPECT_EQ(ddMovieClip_getBitmap(root, 3), image);
  // The root's dictionary destroys the sprite, which leaves the dictionary be.
  dd_destroyMovieClip(root, io_);
}

TEST_F(DefinitionTest, ButtonRecordsFillTheFramesOfTheirStates) {
  _ddButton* button = dd_newButton(io_);
  ASSERT_EQ(button->timeline->nFrames, 5);
  _ddCharacter a{ddCharacterShape, nullptr, nullptr};
  _ddCharacter b{ddCharacterShape, nullptr, nullptr};
  ddButton_addCharacter(button, &a, 1, ddIdentityMatrix, ddEmptyCXform, ddButtonStateUp | ddButtonStateOver);
  ddButton_addCharacter(button, &b, 1, ddIdentityMatrix, ddEmptyCXform, ddButtonStateOver | ddButtonStateHitTest);
  using V = std::vector<PlacedItem>;
  EXPECT_EQ(frameItems(button->timeline, 0), (V{{1, &a}}));
  EXPECT_EQ(frameItems(button->timeline, 1), (V{{1, &b}, {1, &a}}));  // the later record first
  EXPECT_EQ(frameItems(button->timeline, 2), V{});
  EXPECT_EQ(frameItems(button->timeline, 3), (V{{1, &b}}));

  auto* sound = reinterpret_cast<_ddSound*>(&a);
  const std::pair<int, int> kinds[] = {{2, 0}, {1, 1}, {4, 2}, {8, 3}};
  for (const auto& [kind, slot] : kinds) {
    ddButton_addSoundInstance(button, sound, kind);
    EXPECT_EQ(button->sounds[slot], sound) << kind;
  }
  ddButton_addSoundInstance(button, nullptr, 3);
  for (_ddSound* s : button->sounds) EXPECT_EQ(s, sound);
  dd_destroyButton(button);
}

TEST_F(DefinitionTest, FontCodesAndAdvances) {
  _ddFont* font = dd_newFont(1, io_);
  ddFont_addGlyph(font, squareShape(3072), 0);
  ASSERT_EQ(ddFont_addGlyph(font, nullptr, 2), 0);  // grows past the count
  EXPECT_EQ(font->nGlyphs, 3);
  ddFont_addCharCode(font, 0, 65);
  ddFont_addCharCode(font, 2, 300);
  ddFont_addCharCode(font, 2, -1);
  EXPECT_EQ(ddFont_getGlyphCode(font, 65), 0);
  for (int code : {66, 300, -1}) EXPECT_EQ(ddFont_getGlyphCode(font, code), -1) << code;

  const int32_t boundsWidth = ddRect_getWidth(ddShape_getBounds(font->glyphs[0]));
  EXPECT_GT(boundsWidth, 0);
  EXPECT_EQ(ddFont_getGlyphAdvance(font, 0), boundsWidth);
  ddFont_setGlyphAdvance(font, 0, 999);
  const std::pair<int, int32_t> advances[] = {{0, 999}, {1, 0}, {2, 0}, {3, 0}, {-1, 0}};
  for (const auto& [index, advance] : advances) EXPECT_EQ(ddFont_getGlyphAdvance(font, index), advance) << index;
  EXPECT_EQ(ddFont_getGlyph(font, 3), nullptr);
  EXPECT_EQ(ddFont_addGlyph(font, squareShape(1024), -2), -1);  // the shape is not lost
  dd_destroyFont(font);
}

TEST_F(DefinitionTest, TextRecordsStartWhereThePenStopped) {
  _ddText* text = dd_newText(io_);
  EXPECT_TRUE(ddRect_equals(text->bounds, ddInvalidRect));
  auto* font = reinterpret_cast<_ddFont*>(&text);  // compared by identity only
  ddText_setFont(text, font);
  ddText_setHeight(text, 12 * 1024);
  ddText_setYOffset(text, 2048);
  ddText_setXOffset(text, 40);
  ddText_addGlyph(text, 3, 100);
  ddText_addGlyph(text, 4, 250);
  ASSERT_EQ(ddText_newRecord(text), 0);
  ddText_setColor(text, 0xFF0000FF);

  const _ddTextRecord* first = text->firstRecord;
  const _ddTextRecord* second = text->lastRecord;
  ASSERT_EQ(first->next, second);
  EXPECT_EQ(first->nGlyphs, 2);
  EXPECT_EQ(first->glyphIndices[1], 4);
  EXPECT_EQ(first->glyphAdvances[1], 250);
  EXPECT_EQ(first->color, 0x000000FFu);
  EXPECT_EQ(second->xOffset, 390);
  EXPECT_EQ(second->penX, 390);
  EXPECT_EQ(second->font, font);
  EXPECT_EQ(second->height, 12 * 1024);
  EXPECT_EQ(second->yOffset, 2048);
  EXPECT_EQ(second->color, 0xFF0000FFu);
  EXPECT_EQ(second->nGlyphs, 0);
  dd_destroyText(text);
}

TEST_F(DefinitionTest, AGlyphThatCannotBeStoredLeavesTheRecordConsistent) {
  _ddText* text = dd_newText(io_);
  ddText_addGlyph(text, 1, 10);
  playerMemoryLedger().failRealloc = true;
  EXPECT_EQ(ddText_addGlyph(text, 2, 20), -1);
  playerMemoryLedger().failRealloc = false;
  EXPECT_EQ(text->lastRecord->nGlyphs, 1);
  EXPECT_EQ(text->lastRecord->penX, 10);
  EXPECT_EQ(ddText_addGlyph(text, 2, 20), 0);
  EXPECT_EQ(text->lastRecord->glyphIndices[1], 2);
  dd_destroyText(text);
}

}  // namespace

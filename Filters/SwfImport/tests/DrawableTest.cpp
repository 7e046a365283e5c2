// Morph and static-text drawables made through their characters: the shapes
// a morph shows between its ends, the repaint when its ratio changes, and
// glyphs placed by their pens, drawn into small images.

#include <gtest/gtest.h>

#include <vector>

#include "PlayerMemory.h"
#include "ShapeDrawing.h"
#include "StageTest.h"
#include "display/DisplayList.h"
#include "display/DrawButton.h"
#include "display/DrawMorph.h"
#include "display/DrawText.h"
#include "movie/Button.h"
#include "movie/Character.h"
#include "movie/Font.h"
#include "movie/Text.h"
#include "movie/TextField.h"
#include "player/DrawTextField.h"
#include "player/Player.h"
#include "render/Color.h"
#include "render/UpdateList.h"

namespace {

class DrawableTest : public DisplayStageTest {};

TEST_F(DrawableTest, AMorphStartsAtItsStartShapeAndStopsJustShortOfItsEnd) {
  auto* morph = reinterpret_cast<_ddDrawMorph*>(place(
      keep(dd_newMorphShape(square(kRed, 0, 0, 2 * kPx, 2 * kPx), square(kRed, 0, 0, 4 * kPx, 4 * kPx), io_)), 1));
  ASSERT_EQ(morph->ratio, 0);
  EXPECT_EQ(alphaMap(draw(4, 4).get()), (std::vector<std::string>{"##..", "##..", "....", "...."}));

  ddDrawMorph_setRatio(morph, 65535);
  for (int k = 0; k < morph->shape->nRecords; ++k) {
    const _ddVertexRecord& r = morph->shape->records[k];
    if (r.type != ddVertexLineTo && r.type != ddVertexMoveTo) continue;
    // 4096 * 1023 / 1024: the end weight stops at 1023.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(r.args[i] == 0 || r.args[i] == 4092) << k << ' ' << r.args[i];
  }
  EXPECT_EQ(alphaMap(draw(4, 4).get())[2].substr(0, 3), "###");

  const _ddShapeInstance* instance = morph->shapeInstance;
  ddDrawMorph_setRatio(morph, 65535);
  EXPECT_EQ(morph->shapeInstance, instance) << "the same ratio rebuilds nothing";
}

TEST_F(DrawableTest, AMorphThatShrinksRepaintsWhereItWas) {
  auto* morph = reinterpret_cast<_ddDrawMorph*>(
      place(keep(dd_newMorphShape(square(kRed, 0, 0, 8 * kPx, 8 * kPx), square(kRed, 0, 0, kPx, kPx), io_)), 1));
  updatePass();
  ddDrawMorph_setRatio(morph, 65535);
  updatePass();
  EXPECT_TRUE(ddUpdateList_intersectsRect(updates_, dd_makeRect(6 * kPx, 7 * kPx, 6 * kPx, 7 * kPx)));
}

TEST_F(DrawableTest, AMorphBlendsFillsAndLinesAndLeavesTheEmptyFillAlone) {
  _ddShape* start = square(kRed, 0, 0, 2 * kPx, 2 * kPx);
  _ddShape* end = square(kBlue, 0, 0, 2 * kPx, 2 * kPx);
  for (_ddShape* shape : {start, end}) {
    ddShape_setLeftFill(shape, 0, 0);  // no fill: index -1
    ddShape_setLine(shape, 1024, shape == start ? kRed : kBlue);
  }
  auto* morph = reinterpret_cast<_ddDrawMorph*>(place(keep(dd_newMorphShape(start, end, io_)), 1));
  ddDrawMorph_setRatio(morph, 32768);
  const uint32_t fill = ddImage_getPixel(draw(2, 2).get(), 0, 0);
  EXPECT_NEAR(ddColor_red(fill), 0x80, 2);
  EXPECT_NEAR(ddColor_blue(fill), 0x80, 2);
  EXPECT_EQ(ddColor_green(fill), 0u);

  const _ddVertexRecord& line = morph->shape->records[morph->shape->nRecords - 2];
  ASSERT_EQ(line.type, ddVertexLine);
  const auto colour = static_cast<uint32_t>(line.args[1]);
  EXPECT_NEAR(ddColor_red(colour), 0x80, 2);
  EXPECT_NEAR(ddColor_blue(colour), 0x80, 2);
  EXPECT_GE(ddColor_alpha(colour), 0xFEu);
  EXPECT_EQ(line.args[0], 1024);
}

TEST_F(DrawableTest, MorphCoordinatesFarOutDoNotWrap) {
  const int32_t far = 5000 * kPx;
  auto* morph =
      reinterpret_cast<_ddDrawMorph*>(place(keep(dd_newMorphShape(square(kRed, far, far, far + kPx, far + kPx),
                                                                  square(kRed, far, far, far + kPx, far + kPx), io_)),
                                            1));
  for (int ratio : {0, 32768, 65535}) {
    ddDrawMorph_setRatio(morph, ratio);
    for (int k = 0; k < morph->shape->nRecords; ++k) {
      const _ddVertexRecord& r = morph->shape->records[k];
      if (r.type == ddVertexMoveTo) {
        EXPECT_NEAR(r.args[0], far, far / 1000) << ratio;
      }
    }
  }
}

TEST_F(DrawableTest, MorphShapesOfDifferentLayoutsStopAtTheFirstMismatch) {
  _ddShape* start = square(kRed, 0, 0, 2 * kPx, 2 * kPx);
  _ddShape* end = dd_newShape(io_);
  ddShape_addFill(end, dd_newSolidFill(kRed));
  ddShape_curveTo(end, kPx, kPx, 2 * kPx, 2 * kPx);  // a curve where the start has a fill record
  ddShape_end(end);
  place(keep(dd_newMorphShape(start, end, io_)), 1);
  const std::vector<std::string>& errors = playerMemoryLedger().errors;
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("differ"), std::string::npos) << errors.back();
}

TEST_F(DrawableTest, GlyphsStandAtTheirPensAndAGlyphWithoutOutlineStillAdvances) {
  _ddFont* font = dd_newFont(2, io_);
  ddFont_addGlyph(font, square(kRed, 0, 0, kPx, kPx), 0);
  keep(&font->parent);
  _ddText* text = dd_newText(io_);
  ddText_setFont(text, font);
  ddText_setColor(text, kGreen);
  ddText_setHeight(text, 2 * kPx);  // glyphs twice their outline
  for (int index : {0, 1, 0}) ddText_addGlyph(text, index, 3 * kPx);
  auto* drawText = reinterpret_cast<_ddDrawText*>(place(keep(&text->parent), 1));
  ASSERT_EQ(drawText->nGlyphs, 2);
  EXPECT_EQ(drawText->glyphs[1].x, 6 * kPx);

  PlayerImage image = draw(9, 2);
  EXPECT_EQ(alphaMap(image.get()), (std::vector<std::string>{"##....##.", "##....##."}));
  EXPECT_EQ(ddImage_getPixel(image.get(), 7, 1), kGreen) << "the record's colour";
  EXPECT_TRUE(ddDisplayList_hitTest(list_, 7 * kPx, kPx));
  EXPECT_FALSE(ddDisplayList_hitTest(list_, 4 * kPx, kPx));
}

TEST_F(DrawableTest, AButtonShowsItsStateAndIsHitOnlyInItsHitArea) {
  _ddButton* button = dd_newButton(io_);
  keep(&button->parent);
  const std::pair<uint32_t, int> states[] = {
      {kRed, ddButtonStateUp}, {kBlue, ddButtonStateOver}, {kGreen, ddButtonStateDown}};
  for (const auto& [colour, flag] : states) {
    ddButton_addCharacter(button, keep(dd_newShapeCharacter(square(colour, 0, 0, 2 * kPx, 2 * kPx), io_)), 1,
                          ddIdentityMatrix, ddEmptyCXform, flag);
  }
  ddButton_addCharacter(button, keep(dd_newShapeCharacter(square(kRed, 4 * kPx, 4 * kPx, 6 * kPx, 6 * kPx), io_)), 1,
                        ddIdentityMatrix, ddEmptyCXform, ddButtonStateHitTest);
  auto* drawButton = reinterpret_cast<_ddDrawButton*>(place(&button->parent, 1));
  ASSERT_EQ(drawButton->parent.type, ddDrawableButton);
  EXPECT_EQ(ddImage_getPixel(draw(6, 6).get(), 1, 1), kRed);
  EXPECT_EQ(ddImage_getPixel(draw(6, 6).get(), 5, 5), 0u) << "the hit area is never drawn";
  EXPECT_TRUE(ddDisplayList_hitTest(list_, 5 * kPx, 5 * kPx));
  EXPECT_FALSE(ddDisplayList_hitTest(list_, kPx, kPx));

  ddDrawButton_outUpToOverUp(&player_, drawButton);
  EXPECT_EQ(drawButton->state, ddButtonOver);
  EXPECT_EQ(ddImage_getPixel(draw(6, 6).get(), 1, 1), kBlue);
  ddDrawButton_outUpToOverUp(&player_, drawButton);
  EXPECT_EQ(drawButton->state, ddButtonOver);
  ddDrawButton_overUpToOverDown(&player_, drawButton);
  EXPECT_EQ(ddImage_getPixel(draw(6, 6).get(), 1, 1), kGreen);
  ddDrawButton_outDownToOutUp(&player_, drawButton);
  EXPECT_EQ(ddImage_getPixel(draw(6, 6).get(), 1, 1), kRed);
}

TEST_F(DrawableTest, ATextFieldLaysOutTheGlyphsItsFontHasAndSkipsHighBytes) {
  _ddFont* font = dd_newFont(2, io_);
  ddFont_addGlyph(font, square(kRed, 0, 0, kPx, kPx), 0);
  ddFont_setGlyphAdvance(font, 0, 700);
  ddFont_addCharCode(font, 0, 'A');
  ddFont_addCharCode(font, 1, 'B');  // a glyph without outline
  keep(&font->parent);
  _ddTextField* character = dd_newTextField(io_);
  character->font = font;
  character->height = kPx;
  character->color = kGreen;
  ddTextField_setInitialText(character,
                             "A\xC1"
                             "BA");
  auto* field = reinterpret_cast<_ddDrawTextField*>(place(keep(&character->parent), 1));
  ASSERT_EQ(field->parent.type, ddDrawableTextField);
  EXPECT_STREQ(ddDrawTextField_getText(field),
               "A\xC1"
               "BA");
  updatePass();
  ASSERT_EQ(field->nGlyphs, 2);
  EXPECT_EQ(field->glyphX[0], 0);
  EXPECT_EQ(field->glyphX[1], 700) << "only drawn glyphs advance";
  EXPECT_FALSE(ddRect_isEmpty(field->parent.bounds));

  ddDrawTextField_setText(field, io_->loggedStrdup("AAA", io_));
  EXPECT_EQ(field->nGlyphs, 2) << "laid out at the next update pass";
  updatePass();
  EXPECT_EQ(field->nGlyphs, 3);
  EXPECT_EQ(field->glyphX[2], 1400);
  EXPECT_EQ(ddDrawTextField_setVariableName(field, "score"), 0);
  EXPECT_STREQ(field->variableName, "score");
  updatePass();
  EXPECT_STREQ(ddDrawTextField_getText(field), "AAA") << "no parent clip to read the variable from";
  EXPECT_EQ(field->nGlyphs, 3);
}

}  // namespace

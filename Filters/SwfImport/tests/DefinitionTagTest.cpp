// Font, text and button tags read with whole movies written byte by byte:
// glyph outlines and their offset tables, code tables and layout, font
// infos, static text records, edit-text fields with and without their
// optional parts, button records and their action conditions.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DefinitionBytes.h"
#include "PlayerMemory.h"
#include "ReaderFixture.h"
#include "action/Action.h"
#include "format/Movie.h"
#include "movie/Button.h"
#include "movie/Font.h"
#include "movie/MovieClip.h"
#include "movie/Text.h"
#include "movie/TextField.h"
#include "movie/Timeline.h"
#include "render/Shape.h"

namespace {

constexpr const char* kNotAFont = "Selected character isn't a font!\n";

int32_t toUnits(int32_t twips) { return twips * 1024 / 20; }

// The points of a shape's move and line records, in order.
std::vector<int32_t> points(const _ddShape* shape) {
  std::vector<int32_t> out;
  for (int i = 0; shape != nullptr && i < shape->nRecords; ++i) {
    const _ddVertexRecord& r = shape->records[i];
    if (r.type == ddVertexMoveTo || r.type == ddVertexLineTo) {
      out.push_back(r.type == ddVertexMoveTo ? -1 : -2);
      out.push_back(r.args[0]);
      out.push_back(r.args[1]);
    }
  }
  return out;
}

const Bytes kSquare = glyph(true, 0, 0, {{100, 0}, {0, 100}, {-100, 0}, {0, -100}});
const Bytes kBar = glyph(true, 10, 20, {{50, 0}});

class DefinitionTagTest : public SwfReaderFixture {
 protected:
  void SetUp() override {
    SwfReaderFixture::SetUp();
    playerMemoryLedger().errors.clear();
  }
  _ddMovieClip* read(const std::vector<Bytes>& tags) {
    over(swfMovie(SwfHeader{}, tags));
    EXPECT_EQ(readMovie(reader_), 0);
    return reader_->playclip;
  }
  template <typename T>
  T* definition(int id, int type) {
    _ddCharacter* c = ddMovieClip_getCharacter(reader_->playclip, id);
    EXPECT_NE(c, nullptr) << id;
    if (c == nullptr || c->type != type) return nullptr;
    return reinterpret_cast<T*>(c);
  }
  static std::vector<std::string>& errors() { return playerMemoryLedger().errors; }
};

TEST_F(DefinitionTagTest, DefineFontReadsEachGlyphFromTheOriginUpToTheNextOffset) {
  const Bytes lone = glyph(false, 0, 0, {{100, 0}});
  read({swfTag(10, concat({le16(4), offsetTable({kBar, {}, lone}, 2, false)}))});
  const _ddFont* font = definition<_ddFont>(4, ddCharacterFont);
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->nGlyphs, 3);
  EXPECT_EQ(points(ddFont_getGlyph(font, 0)),
            (std::vector<int32_t>{-1, toUnits(10), toUnits(20), -2, toUnits(60), toUnits(20)}));
  EXPECT_EQ(ddFont_getGlyph(font, 1), nullptr) << "a glyph without bytes is empty";
  EXPECT_EQ(points(ddFont_getGlyph(font, 2)), (std::vector<int32_t>{-2, toUnits(100), 0}))
      << "the pen starts at the origin, not where the glyph before left it";
}

TEST_F(DefinitionTagTest, DefineFont2ReadsOffsetsCodesAndLayoutOfEitherWidth) {
  struct Case {
    const char* name;
    uint8_t flags;
  };
  const Case cases[] = {{"NarrowOffsetsAndCodes", 0x00}, {"WideOffsets", 0x08}, {"WideCodes", 0x04},
                        {"Layout", 0x80}, {"Everything", 0x8C}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool layout = (c.flags & 0x80) != 0;
    Bytes layoutBytes;
    if (layout) {
      layoutBytes = concat({le16(900), le16(200), le16(40), le16(500), le16(0xFFEC)});  // ascent .. leading, advances
      appendBytes(layoutBytes, swfRect(0, 0, 0, 0, 1));
      appendBytes(layoutBytes, swfRect(0, 0, 0, 0, 1));
      appendBytes(layoutBytes, le16(0));  // no kerning
    }
    const int wideCode = (c.flags & 0x04) != 0 ? 0x0141 : 'B';
    read({defineFont2(2, c.flags, {kSquare, kBar}, {'A', wideCode}, layoutBytes)});
    const _ddFont* font = definition<_ddFont>(2, ddCharacterFont);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->nGlyphs, 2);
    EXPECT_EQ(points(ddFont_getGlyph(font, 1)), (std::vector<int32_t>{-1, toUnits(10), toUnits(20), -2, toUnits(60), toUnits(20)}));
    EXPECT_EQ(ddFont_getGlyphCode(font, 'A'), 0);
    EXPECT_EQ(ddFont_getGlyphCode(font, 'B'), (c.flags & 0x04) != 0 ? -1 : 1) << "0x141 is no 8-bit code";
    EXPECT_EQ(font->name, nullptr) << "DefineFont2's name is not kept";
    if (layout) {
      EXPECT_EQ(font->ascent, toUnits(900));
      EXPECT_EQ(font->descent, toUnits(200));
      EXPECT_EQ(font->leading, toUnits(40));
      EXPECT_EQ(ddFont_getGlyphAdvance(font, 0), toUnits(500));
      EXPECT_EQ(ddFont_getGlyphAdvance(font, 1), toUnits(-20));
    }
  }
}

TEST_F(DefinitionTagTest, AFontWhoseOffsetTableCannotFitDefinesNothing) {
  Bytes body = concat({le16(2), Bytes{0, 0, 0}, le16(5000), le16(12), le16(12)});
  read({swfTag(48, body), swfTag(10, concat({le16(3), le16(400), le16(6)}))});
  EXPECT_EQ(ddMovieClip_getCharacter(reader_->playclip, 2), nullptr);
  EXPECT_EQ(ddMovieClip_getCharacter(reader_->playclip, 3), nullptr);
}

TEST_F(DefinitionTagTest, FontInfosNameTheFontAndMapCodeIToGlyphI) {
  struct Case {
    const char* name;
    Bytes tag;
  };
  const Bytes two = concat({le16(1), Bytes{5, 'S', 'e', 'r', 'i', 'f'}});
  const Case cases[] = {
      {"DefineFontInfo, 8-bit codes", swfTag(13, concat({two, Bytes{0x00, 'x', 'y'}}))},
      {"DefineFontInfo, wide codes", swfTag(13, concat({two, Bytes{0x01}, le16('x'), le16('y')}))},
      {"DefineFontInfo2", swfTag(62, concat({two, Bytes{0x00, 1}, le16('x'), le16('y')}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    read({swfTag(10, concat({le16(1), offsetTable({kSquare, kBar}, 2, false)})), c.tag});
    const _ddFont* font = definition<_ddFont>(1, ddCharacterFont);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(ddFont_getGlyphCode(font, 'x'), 0);
    EXPECT_EQ(ddFont_getGlyphCode(font, 'y'), 1);
    ASSERT_NE(font->name, nullptr);
    EXPECT_STREQ(font->name, "Serif");
  }
  read({squareShapeTag(0xFF, 100, 1), swfTag(13, concat({le16(1), Bytes{2, 'a', 'b', 0, 'x'}}))});
  EXPECT_EQ(definition<_ddFont>(1, ddCharacterFont), nullptr) << "an info for a shape changes nothing";
}

TEST_F(DefinitionTagTest, TextRecordsCarryTheirStyleAndStartNewRunsOnceGlyphsCame) {
  const Bytes font = swfTag(10, concat({le16(1), offsetTable({kSquare, kBar}, 2, false)}));
  const Bytes styled = concat({Bytes{0x8F}, le16(1), Bytes{0x11, 0x22, 0x33}, le16(40), le16(300), le16(240),
                             glyphEntries({{0, 200}, {1, -20}})});
  const Bytes moved = concat({Bytes{0x82}, le16(600), glyphEntries({{1, 100}})});
  const Bytes wrongFont = concat({Bytes{0x88}, le16(3), le16(120), glyphEntries({})});
  read({font, squareShapeTag(0xFF, 100, 3), defineText(11, 5, {styled, moved, wrongFont})});
  const _ddText* t = definition<_ddText>(5, ddCharacterText);
  ASSERT_NE(t, nullptr);
  const _ddTextRecord* first = t->firstRecord;
  ASSERT_NE(first, nullptr);
  const _ddFont* f = definition<_ddFont>(1, ddCharacterFont);
  EXPECT_EQ(first->font, f);
  EXPECT_EQ(first->color, 0x112233FFu);
  EXPECT_EQ(first->xOffset, toUnits(40));
  EXPECT_EQ(first->yOffset, toUnits(300));
  EXPECT_EQ(first->height, 240) << "heights stay in twips";
  ASSERT_EQ(first->nGlyphs, 2);
  EXPECT_EQ(first->glyphIndices[1], 1);
  EXPECT_EQ(first->glyphAdvances[0], toUnits(200));
  EXPECT_EQ(first->glyphAdvances[1], toUnits(-20));
  const _ddTextRecord* second = first->next;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->font, f);
  EXPECT_EQ(second->color, 0x112233FFu);
  EXPECT_EQ(second->yOffset, toUnits(600));
  ASSERT_EQ(second->nGlyphs, 1);
  const _ddTextRecord* third = second->next;
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->font, nullptr) << "a shape is no font";
  EXPECT_EQ(errors(), std::vector<std::string>{kNotAFont});
}

TEST_F(DefinitionTagTest, TheFirstRecordIsFilledUntilItHoldsGlyphsAndDefineText2ReadsAlpha) {
  const Bytes colour = concat({Bytes{0x84, 0x10, 0x20, 0x30, 0x80}, glyphEntries({})});
  const Bytes offset = concat({Bytes{0x81}, le16(60), glyphEntries({{2, 10}})});
  read({defineText(33, 5, {colour, offset})});
  const _ddText* t = definition<_ddText>(5, ddCharacterText);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->firstRecord, t->lastRecord);
  EXPECT_EQ(t->firstRecord->color, 0x10203080u);
  EXPECT_EQ(t->firstRecord->xOffset, toUnits(60));
  EXPECT_EQ(t->firstRecord->nGlyphs, 1);
  EXPECT_TRUE(errors().empty());
}

TEST_F(DefinitionTagTest, EditTextsReadWhatTheirFlagsAnnounce) {
  const Bytes font = swfTag(10, concat({le16(1), offsetTable({kSquare}, 2, false)}));
  Bytes full = concat({le16(7), swfRect(0, 2000, 0, 400, 13), le16(0x2087), le16(1), le16(360), Bytes{1, 2, 3, 4}, le16(12),
                     Bytes{2}, le16(20), le16(30), le16(40), le16(50), cString("score"), cString("42")});
  Bytes bare = concat({le16(8), swfRect(0, 2000, 0, 400, 13), le16(0x0000), cString("name")});
  read({font, swfTag(37, full), swfTag(37, bare)});
  const _ddTextField* field = definition<_ddTextField>(7, ddCharacterTextField);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->font, definition<_ddFont>(1, ddCharacterFont));
  EXPECT_EQ(field->height, 360);
  EXPECT_EQ(field->color, 0x01020304u);
  EXPECT_EQ(field->maxLength, 12);
  EXPECT_EQ(field->alignment, 2);
  EXPECT_EQ(std::vector<int>({field->leftMargin, field->rightMargin, field->indent, field->leading}),
            std::vector<int>({20, 30, 40, 50}));
  EXPECT_EQ(field->bounds.right, toUnits(2000));
  ASSERT_NE(field->variableName, nullptr);
  EXPECT_STREQ(field->variableName, "score");
  ASSERT_NE(field->initialText, nullptr);
  EXPECT_STREQ(field->initialText, "42");
  const _ddTextField* plain = definition<_ddTextField>(8, ddCharacterTextField);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->font, nullptr);
  ASSERT_NE(plain->variableName, nullptr);
  EXPECT_STREQ(plain->variableName, "name") << "absent parts are not read over";
  EXPECT_EQ(plain->initialText, nullptr);
  EXPECT_TRUE(errors().empty());
}

TEST_F(DefinitionTagTest, AnEditTextWhoseFontIsMissingOrNoFontIsReported) {
  for (int fontId : {1, 9}) {
    SCOPED_TRACE(fontId);
    errors().clear();
    read({squareShapeTag(0xFF, 100, 1),
          swfTag(37, concat({le16(7), swfRect(0, 20, 0, 20, 6), le16(0x0001), le16(fontId), le16(200), cString("v")}))});
    const _ddTextField* field = definition<_ddTextField>(7, ddCharacterTextField);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->font, nullptr);
    EXPECT_EQ(field->height, 200);
    EXPECT_EQ(errors(), std::vector<std::string>{kNotAFont});
  }
}

const _ddTimelineItem* stateItem(const _ddButton* button, int state) {
  const _ddTimelineFrame* frame = ddTimeline_getFrame(button->timeline, state);
  return frame != nullptr ? frame->items : nullptr;
}

TEST_F(DefinitionTagTest, DefineButtonPlacesItsStatesAndRunsItsActionsOnRelease) {
  const Bytes body = concat({le16(4), buttonRecord(0x03, 1, 2, 40, false), buttonRecord(0x08, 9, 1, 0, false), Bytes{0},
                           Bytes{0x07, 0x00}});
  read({squareShapeTag(0xFF, 100, 1), swfTag(7, body)});
  const _ddButton* button = definition<_ddButton>(4, ddCharacterButton);
  ASSERT_NE(button, nullptr);
  for (int state : {0, 1}) {
    const _ddTimelineItem* item = stateItem(button, state);
    ASSERT_NE(item, nullptr) << state;
    EXPECT_EQ(item->character, ddMovieClip_getCharacter(reader_->playclip, 1));
    EXPECT_EQ(item->depth, 2);
    EXPECT_EQ(item->matrix.dx, toUnits(40));
    EXPECT_EQ(item->cxform.aMult, 256);
  }
  EXPECT_EQ(stateItem(button, 2), nullptr);
  ASSERT_NE(stateItem(button, 3), nullptr) << "a hit area of a missing character is a null entry";
  EXPECT_EQ(stateItem(button, 3)->character, nullptr);
  EXPECT_EQ(button->trackAsMenu, 0);
  ASSERT_EQ(button->nActions, 1);
  EXPECT_EQ(button->actions[0].condition, 8);
  EXPECT_EQ(button->actions[0].action->opcodes[0].op, 0x07u);
}

TEST_F(DefinitionTagTest, DefineButton2ReadsTransformsAndEveryCondition) {
  struct Case {
    const char* name;
    bool withActions;
  };
  for (const Case& c : {Case{"WithConditions", true}, Case{"WithoutActions", false}}) {
    SCOPED_TRACE(c.name);
    const Bytes records = concat({buttonRecord(0x04, 1, 3, 0, true), Bytes{0}});
    const Bytes first = concat({le16(4 + 2), le16(0x0008), Bytes{0x07, 0x00}});
    const Bytes last = concat({le16(0), le16(0x0100), Bytes{0x06, 0x00}});
    const int offset = c.withActions ? static_cast<int>(2 + records.size()) : 0;
    Bytes body = concat({le16(4), Bytes{1}, le16(offset), records});
    if (c.withActions) appendBytes(body, concat({first, last}));
    read({squareShapeTag(0xFF, 100, 1), swfTag(34, body)});
    const _ddButton* button = definition<_ddButton>(4, ddCharacterButton);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->trackAsMenu, 1);
    const _ddTimelineItem* down = stateItem(button, 2);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->cxform.aMult, 128);
    EXPECT_EQ(stateItem(button, 0), nullptr);
    if (!c.withActions) {
      EXPECT_EQ(button->nActions, 0);
      continue;
    }
    ASSERT_EQ(button->nActions, 2);
    EXPECT_EQ(button->actions[0].condition, 0x0008);
    EXPECT_EQ(button->actions[0].action->opcodes[0].op, 0x07u);
    EXPECT_EQ(button->actions[1].condition, 0x0100);
    EXPECT_EQ(button->actions[1].action->opcodes[0].op, 0x06u);
  }
}

TEST_F(DefinitionTagTest, DefinitionsCutAtAnyByteOrShortOfMemoryAreReadWithoutLoss) {
  const Bytes font = defineFont2(1, 0x8C, {kSquare, kBar}, {'A', 'B'},
                                 concat({le16(900), le16(200), le16(40), le16(500), le16(20), Bytes{0, 0}, le16(0)}));
  const Bytes textTag = defineText(11, 5, {concat({Bytes{0x8F}, le16(1), Bytes{1, 2, 3}, le16(4), le16(5), le16(240),
                                              glyphEntries({{0, 200}, {1, -20}})})});
  const Bytes field = swfTag(37, concat({le16(7), swfRect(0, 20, 0, 20, 6), le16(0x2087), le16(1), le16(360),
                                       Bytes{1, 2, 3, 4}, le16(12), Bytes{2}, le16(20), le16(30), le16(40), le16(50),
                                       cString("v"), cString("t")}));
  const Bytes button = swfTag(34, concat({le16(4), Bytes{0}, le16(2 + 27), buttonRecord(0x0F, 1, 3, 0, true), Bytes{0},
                                        le16(0), le16(8), Bytes{0x07, 0x00}}));
  const Bytes info = swfTag(62, concat({le16(1), Bytes{1, 'F', 0, 0}, le16('x')}));
  const Bytes whole = swfMovie(SwfHeader{}, {font, textTag, field, button, info});
  readEveryCut(whole);
  readRefusingEachAllocation(whole);
}

}  // namespace

// The tags that fill timelines and clips, read with whole movies written
// byte by byte: placements and their defaults, updates of a placed depth,
// removals, labels, exports, init actions, clip actions and sprites, and
// movies cut at every byte or read short of memory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayerImages.h"
#include "ReaderFixture.h"
#include "action/Action.h"
#include "format/ControlTags.h"
#include "format/Movie.h"
#include "movie/MovieClip.h"
#include "movie/Timeline.h"

namespace {

// Action blocks: Stop, and Play, each ended.
const Bytes kStop = {0x07, 0x00};
const Bytes kPlay = {0x06, 0x00};

const Bytes kShowFrame = swfTag(1, {});

// PlaceObject (4): character, depth, matrix and, when given, a colour
// transform without alpha.
Bytes placeObject(int id, int depth, const Bytes& matrix, const Bytes& cxform = {}) {
  return swfTag(4, concat({le16(id), le16(depth), matrix, cxform}));
}

// A colour transform with multipliers only, 10-bit fields.
Bytes multiplyCXform(int r, int g, int b, int a, bool withAlpha) {
  SwfBits bits;
  bits.put(0, 1).put(1, 1).put(10, 4).putSigned(r, 10).putSigned(g, 10).putSigned(b, 10);
  if (withAlpha) bits.putSigned(a, 10);
  return bits.bytes();
}

// A clip action record: event flags (32-bit from version 6), the length and
// the block.
Bytes clipActionRecord(uint32_t events, const Bytes& block, bool wide, const Bytes& keyCode = {}) {
  Bytes out;
  if (wide) {
    appendU32(out, events);
  } else {
    appendU16(out, events);
  }
  appendU32(out, static_cast<uint32_t>(block.size() + keyCode.size()));
  appendBytes(out, keyCode);
  appendBytes(out, block);
  return out;
}

Bytes clipActions(const std::vector<Bytes>& records, bool wide) {
  Bytes out = le16(0);
  Bytes all = wide ? Bytes{0, 0, 0, 0} : Bytes{0, 0};
  appendBytes(out, all);
  for (const Bytes& r : records) appendBytes(out, r);
  appendBytes(out, all);  // the end record
  return out;
}

std::vector<uint32_t> ops(const _ddAction* action) {
  std::vector<uint32_t> out;
  for (int i = 0; action != nullptr && i < action->nOpcodes; ++i) out.push_back(action->opcodes[i].op);
  return out;
}

class ControlTagTest : public SwfReaderFixture {
 protected:
  _ddMovieClip* read(const std::vector<Bytes>& tags, int version = 6, int frames = 3) {
    SwfHeader header;
    header.version = version;
    header.frames = static_cast<uint16_t>(frames);
    over(swfMovie(header, tags));
    EXPECT_EQ(readMovie(reader_), 0);
    return reader_->playclip;
  }
  static _ddTimelineItem* itemAt(const _ddMovieClip* clip, int frame, int depth) {
    const _ddTimelineFrame* f = ddTimeline_getFrame(clip->timeline, frame);
    for (_ddTimelineItem* item = f != nullptr ? f->items : nullptr; item != nullptr; item = item->next) {
      if (item->depth == depth) return item;
    }
    return nullptr;
  }
};

TEST_F(ControlTagTest, PlaceObjectStoresItsMatrixAndTheIdentityTransformUnlessOneFollows) {
  _ddMovieClip* clip = read({squareShapeTag(kBlue, 200, 1), placeObject(1, 3, swfMatrix(40, -20)),
                             placeObject(1, 5, swfMatrix(0, 0), multiplyCXform(128, 256, 512, 0, false)),
                             placeObject(9, 7, swfMatrix(0, 0))});
  const _ddCharacter* square = ddMovieClip_getCharacter(clip, 1);
  ASSERT_NE(square, nullptr);
  const _ddTimelineItem* plain = itemAt(clip, 0, 3);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->character, square);
  EXPECT_EQ(plain->matrix.dx, 40 * 1024 / 20);
  EXPECT_EQ(plain->matrix.dy, -20 * 1024 / 20);
  EXPECT_EQ(plain->matrix.a, 1024);
  EXPECT_EQ(plain->ratio, 0);
  EXPECT_EQ(plain->clipDepth, -1);
  EXPECT_EQ(std::vector<int16_t>({plain->cxform.rMult, plain->cxform.aMult, plain->cxform.rAdd}),
            std::vector<int16_t>({256, 256, 0}));
  const _ddTimelineItem* tinted = itemAt(clip, 0, 5);
  ASSERT_NE(tinted, nullptr);
  EXPECT_EQ(std::vector<int16_t>({tinted->cxform.rMult, tinted->cxform.gMult, tinted->cxform.bMult,
                                  tinted->cxform.aMult}),
            std::vector<int16_t>({128, 256, 511 - 1023, 256}))
      << "10-bit signed fields; no alpha multiplier in PlaceObject";
  const _ddTimelineItem* nothing = itemAt(clip, 0, 7);
  ASSERT_NE(nothing, nullptr) << "an ID that names nothing places a null entry";
  EXPECT_EQ(nothing->character, nullptr);
}

TEST_F(ControlTagTest, PlaceObject2SetsWhatItsFlagsNameAndKeepsTheRest) {
  const Bytes full = concat({Bytes{0x7E}, le16(2), le16(1), swfMatrix(100, 200), multiplyCXform(256, 256, 256, 64, true),
                           le16(77), cString("hero"), le16(9)});
  const Bytes moveOnly = concat({Bytes{0x05}, le16(2), swfMatrix(300, 0)});
  _ddMovieClip* clip =
      read({squareShapeTag(kBlue, 200, 1), swfTag(26, full), kShowFrame, swfTag(26, moveOnly), kShowFrame});
  const _ddTimelineItem* first = itemAt(clip, 0, 2);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->character, ddMovieClip_getCharacter(clip, 1));
  EXPECT_EQ(first->matrix.dx, 100 * 1024 / 20);
  EXPECT_EQ(first->cxform.aMult, 64);
  EXPECT_EQ(first->ratio, 77);
  ASSERT_NE(first->name, nullptr);
  EXPECT_STREQ(first->name, "hero");
  EXPECT_EQ(first->clipDepth, 9);
  const _ddTimelineItem* moved = itemAt(clip, 1, 2);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->matrix.dx, 300 * 1024 / 20);
  EXPECT_EQ(moved->matrix.dy, 0);
  EXPECT_EQ(moved->character, first->character);
  EXPECT_EQ(moved->cxform.aMult, 64);
  ASSERT_NE(moved->name, nullptr);
  EXPECT_STREQ(moved->name, "hero");
  EXPECT_EQ(first->matrix.dx, 100 * 1024 / 20) << "the earlier frame keeps its own placement";
}

TEST_F(ControlTagTest, RemovalsTakeTheDepthOffFromTheFrameBeingRead) {
  struct Case {
    const char* name;
    Bytes removal;
    bool removed;
  };
  const Case cases[] = {
      {"RemoveObject2", swfTag(28, le16(4)), true},
      {"RemoveObject", swfTag(5, concat({le16(1), le16(4)})), true},
      {"RemoveObjectOfAnotherCharacter", swfTag(5, concat({le16(2), le16(4)})), false},
      {"RemoveObject2OfAnotherDepth", swfTag(28, le16(5)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _ddMovieClip* clip = read({squareShapeTag(kBlue, 200, 1), squareShapeTag(kBlue, 100, 2),
                               placeTag(1, 4, swfMatrix(0, 0)), kShowFrame, c.removal, kShowFrame});
    EXPECT_NE(itemAt(clip, 0, 4), nullptr);
    EXPECT_EQ(itemAt(clip, 1, 4) == nullptr, c.removed);
  }
}

TEST_F(ControlTagTest, LabelsNameTheFrameBeingReadAndExportsRegisterEverySymbol) {
  const Bytes exports = concat({le16(3), le16(1), cString("First"), le16(2), cString("second"), le16(40), cString("none")});
  _ddMovieClip* clip = read({squareShapeTag(kBlue, 200, 1), squareShapeTag(kBlue, 100, 2), swfTag(43, cString("intro")),
                             kShowFrame, swfTag(43, cString("loop")), swfTag(56, exports), kShowFrame});
  EXPECT_EQ(ddMovieClip_findFrameLabel(clip, "intro"), 0);
  EXPECT_EQ(ddMovieClip_findFrameLabel(clip, "loop"), 1);
  ASSERT_EQ(clip->nLibrarySymbols, 3);
  _ddCharacter* found = nullptr;
  _ddActionFunction* function = nullptr;
  ASSERT_EQ(ddMovieClip_findLibrarySymbol(clip, "SECOND", &found, &function), 1);
  EXPECT_EQ(found, ddMovieClip_getCharacter(clip, 2));
  ASSERT_EQ(ddMovieClip_findLibrarySymbol(clip, "none", &found, &function), 1);
  EXPECT_EQ(found, nullptr);
}

TEST_F(ControlTagTest, ACountOfExportsPastTheTagStopsAtItsEnd) {
  const Bytes exports = concat({le16(60000), le16(1), cString("only")});
  _ddMovieClip* clip = read({swfTag(56, exports)});
  EXPECT_EQ(clip->nLibrarySymbols, 1);
}

TEST_F(ControlTagTest, InitActionsGoToTheSpriteTheyNameAndOnlyToASprite) {
  const Bytes sprite = concat({le16(5), le16(1), kShowFrame, swfTag(0, {})});
  _ddMovieClip* clip = read({swfTag(39, sprite), squareShapeTag(kBlue, 100, 6), swfTag(59, concat({le16(5), kStop})),
                             swfTag(59, concat({le16(5), kPlay})), swfTag(59, concat({le16(6), kStop})),
                             swfTag(59, concat({le16(7), kStop}))});
  const auto* spriteClip = reinterpret_cast<const _ddMovieClip*>(ddMovieClip_getCharacter(clip, 5));
  ASSERT_NE(spriteClip, nullptr);
  ASSERT_EQ(spriteClip->parent.type, ddCharacterMovieClip);
  ASSERT_NE(spriteClip->initAction, nullptr);
  EXPECT_EQ(ops(spriteClip->initAction).front(), 0x07u);
  ASSERT_NE(spriteClip->initAction->next, nullptr) << "a second block is appended";
  EXPECT_EQ(ops(spriteClip->initAction->next).front(), 0x06u);
}

TEST_F(ControlTagTest, ClipActionsGiveEveryEventItsOwnBlockNewestFirst) {
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "version 6, 32-bit events" : "version 5, 16-bit events");
    const uint32_t load = 0x01, mouseDown = 0x10, data = 0x100;
    const Bytes actions = clipActions({clipActionRecord(load | mouseDown, kStop, wide),
                                       clipActionRecord(mouseDown | data, kPlay, wide)},
                                      wide);
    const Bytes place = concat({Bytes{0x82}, le16(1), le16(1), actions});
    _ddMovieClip* clip = read({squareShapeTag(kBlue, 100, 1), swfTag(26, place)}, wide ? 6 : 5);
    const _ddTimelineItem* item = itemAt(clip, 0, 1);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->eventActions[0], nullptr);
    EXPECT_EQ(ops(item->eventActions[0]).front(), 0x07u);
    EXPECT_EQ(item->eventActions[0]->next, nullptr);
    const _ddAction* down = item->eventActions[4];
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(ops(down).front(), 0x06u) << "the later record heads the chain";
    ASSERT_NE(down->next, nullptr);
    EXPECT_EQ(ops(down->next).front(), 0x07u);
    EXPECT_NE(down->next, item->eventActions[0]) << "each event holds a block of its own";
    ASSERT_NE(item->eventActions[8], nullptr);
    EXPECT_EQ(item->eventActions[8]->next, nullptr);
    for (int event : {1, 2, 3, 5, 6, 7}) EXPECT_EQ(item->eventActions[event], nullptr) << event;
  }
}

TEST_F(ControlTagTest, AKeyPressRecordsKeyCodeIsNoPartOfItsActions) {
  const uint32_t keyPress = 0x00020000, keyDown = 0x40;
  const Bytes actions = clipActions({clipActionRecord(keyPress | keyDown, kStop, true, {0x41})}, true);
  _ddMovieClip* clip = read({squareShapeTag(kBlue, 100, 1), swfTag(26, concat({Bytes{0x82}, le16(1), le16(1), actions}))});
  const _ddTimelineItem* item = itemAt(clip, 0, 1);
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->eventActions[6], nullptr);
  EXPECT_EQ(ops(item->eventActions[6]).front(), 0x07u);
}

TEST_F(ControlTagTest, ClipActionsStayWithTheirPlacementInLaterFramesAndAreFreedOnce) {
  const Bytes actions = clipActions({clipActionRecord(0x02, kStop, true)}, true);
  const Bytes more = clipActions({clipActionRecord(0x02, kPlay, true)}, true);
  _ddMovieClip* clip = read({squareShapeTag(kBlue, 100, 1), swfTag(26, concat({Bytes{0x82}, le16(1), le16(1), actions})),
                             kShowFrame, swfTag(26, concat({Bytes{0x81}, le16(1), more})), kShowFrame});
  const _ddTimelineItem* first = itemAt(clip, 0, 1);
  const _ddTimelineItem* second = itemAt(clip, 1, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second->eventActions[1], nullptr);
  EXPECT_EQ(ops(second->eventActions[1]).front(), 0x06u);
  EXPECT_EQ(second->eventActions[1]->next, first->eventActions[1]);
  EXPECT_EQ(clip->timeline->nEventBlocks, 2);
  // The fixture's teardown finds every block given back.
}

TEST_F(ControlTagTest, ASpriteFillsItsOwnTimelineAndSkipsDefinitions) {
  const Bytes sprite = concat({le16(3), le16(2), squareShapeTag(kBlue, 100, 8), placeTag(1, 1, swfMatrix(20, 0)),
                             swfTag(43, cString("in")), swfTag(12, kStop), kShowFrame, swfTag(28, le16(1)), kShowFrame,
                             swfTag(0, {}), placeTag(1, 2, swfMatrix(0, 0))});
  _ddMovieClip* clip = read({squareShapeTag(kBlue, 200, 1), swfTag(39, sprite), placeTag(3, 1, swfMatrix(0, 0))});
  EXPECT_EQ(ddMovieClip_getCharacter(clip, 8), nullptr) << "a sprite holds no definitions";
  const auto* spriteClip = reinterpret_cast<const _ddMovieClip*>(ddMovieClip_getCharacter(clip, 3));
  ASSERT_NE(spriteClip, nullptr);
  ASSERT_EQ(spriteClip->parent.type, ddCharacterMovieClip);
  EXPECT_EQ(spriteClip->charList, clip->charList) << "the dictionary is shared";
  EXPECT_EQ(spriteClip->nFrames, 2);
  ASSERT_EQ(spriteClip->timeline->nFrames, 2);
  const _ddTimelineItem* placed = itemAt(spriteClip, 0, 1);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->character, ddMovieClip_getCharacter(clip, 1));
  EXPECT_EQ(itemAt(spriteClip, 1, 1), nullptr);
  EXPECT_NE(itemAt(spriteClip, 1, 2), nullptr) << "tags after a nested End are still the sprite's";
  EXPECT_EQ(ddMovieClip_findFrameLabel(spriteClip, "in"), 0);
  EXPECT_NE(ddTimeline_getFrame(spriteClip->timeline, 0)->actions, nullptr);
  EXPECT_EQ(ddTimeline_getFrame(clip->timeline, 0)->actions, nullptr);
  EXPECT_EQ(ddMovieClip_findFrameLabel(clip, "in"), -1);
  const _ddTimelineItem* root = itemAt(clip, 0, 1);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->character, &spriteClip->parent);
  EXPECT_EQ(itemAt(clip, 0, 2), nullptr);
}

TEST_F(ControlTagTest, APasswordIsTheTextAfterTheReservedField) {
  over(concat({le16(0), cString("secret"), Bytes{0xEE}}));
  char* password = readPassword(reader_);
  ASSERT_NE(password, nullptr);
  EXPECT_STREQ(password, "secret");
  io_->loggedFree(password, io_);
}

TEST_F(ControlTagTest, AMovieCutAtAnyByteOrShortOfMemoryIsReadWithoutLoss) {
  const Bytes sprite = concat({le16(3), le16(1), placeTag(1, 1, swfMatrix(20, 0)), kShowFrame});
  const Bytes actions = clipActions({clipActionRecord(0x13, kStop, true)}, true);
  const Bytes whole = swfMovie(
      SwfHeader{}, {squareShapeTag(kBlue, 200, 1), swfTag(39, sprite), swfTag(26, concat({Bytes{0xA6}, le16(1), le16(3),
                                                                                         swfMatrix(5, 5), cString("n"),
                                                                                         actions})),
                    swfTag(59, concat({le16(3), kStop})), swfTag(56, concat({le16(1), le16(3), cString("s")})), kShowFrame});
  readEveryCut(whole);
  readRefusingEachAllocation(whole);
}

}  // namespace

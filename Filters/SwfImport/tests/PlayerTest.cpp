// The player over movies written byte by byte: header values, the root
// scaled into the image, a placed shape drawn by pixel, the frame-action
// queue of a step, the clip lists and the failures of a damaged movie.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PlayerImages.h"
#include "SwfBytes.h"
#include "action/Action.h"
#include "action/ActionEngine.h"
#include "action/ActionValue.h"
#include "display/DrawClip.h"
#include "display/DrawShape.h"
#include "movie/MovieClip.h"
#include "movie/Timeline.h"
#include "player/Player.h"
#include "render/Image.h"

namespace {

std::vector<std::string> gWarnings;

void* testMalloc(unsigned size) { return std::malloc(size); }
void* testRealloc(void* p, unsigned size) { return std::realloc(p, size); }
void testFree(void* p) { std::free(p); }

void recordWarning(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  gWarnings.emplace_back(text);
}

uint32_t pixel(const _ddImage* image, int x, int y) {
  const unsigned char* p = image->data + y * image->rowstride + x * 4;
  uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

// DefineShape 1: a square of colour (0xRRGGBBAA, opaque) from (0, 0) to
// side twips.
Bytes squareShapeTag(uint32_t colour, int side) {
  Bytes body = {1, 0};
  appendBytes(body, swfRect(0, side, 0, side, 15));
  appendBytes(body, {1, 0x00, uint8_t(colour >> 24), uint8_t(colour >> 16), uint8_t(colour >> 8)});
  body.push_back(0);  // no line styles
  SwfBits records;
  records.put(1, 4).put(0, 4);
  records.put(0, 1).put(0x05, 5).put(2, 5).putSigned(0, 2).putSigned(0, 2).put(1, 1);  // move, fill 1
  const int bits = 15;
  auto horizontal = [&](int dx) { records.put(1, 1).put(1, 1).put(bits - 2, 4).put(0, 1).put(0, 1).putSigned(dx, bits); };
  auto vertical = [&](int dy) { records.put(1, 1).put(1, 1).put(bits - 2, 4).put(0, 1).put(1, 1).putSigned(dy, bits); };
  horizontal(side);
  vertical(side);
  horizontal(-side);
  vertical(-side);
  records.put(0, 6);
  appendBytes(body, records.bytes());
  return swfTag(2, body);
}

Bytes backgroundTag(uint8_t r, uint8_t g, uint8_t b) { return swfTag(9, {r, g, b}); }

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { gWarnings.clear(); }
  void TearDown() override { dd_destroyPlayer(player_); }

  _ddPlayer* load(const SwfHeader& header, const std::vector<Bytes>& tags, _ddImage* image = nullptr) {
    bytes_ = swfMovie(header, tags);
    player_ = dd_newPlayer_Buffer(bytes_.data(), static_cast<int>(bytes_.size()), image, testMalloc, testRealloc,
                                  testFree, recordWarning, recordWarning);
    return player_;
  }

  // A block that traces text.
  _ddAction* traceAction(const char* text) {
    _MemoryIO* io = player_->memoryIO;
    _ddAction* action = dd_newAction(io);
    _ddActionOpcode* push = ddAction_newOpcode(action, io);
    push->op = 0xC1;
    push->value = dd_newActionValue_string(text, io);
    ddAction_newOpcode(action, io)->op = 0x26;
    actions_.push_back(action);
    return action;
  }

  Bytes bytes_;
  _ddPlayer* player_ = nullptr;
  std::vector<_ddAction*> actions_;
};

TEST_F(PlayerTest, ReadsTheHeaderAndFillsTheImageWithTheBackground) {
  PlayerImage image = newClearedImage(64, 48);
  SwfHeader header;
  header.rateFraction = 0x80;
  ASSERT_NE(load(header, {backgroundTag(0x11, 0x22, 0x33)}, image.get()), nullptr);
  ASSERT_EQ(ddPlayer_readMovie(player_), 0);
  double width = 0, height = 0;
  ASSERT_EQ(ddPlayer_getMovieDimensions(player_, &width, &height), 0);
  EXPECT_DOUBLE_EQ(width, 550);
  EXPECT_DOUBLE_EQ(height, 400);
  EXPECT_FLOAT_EQ(ddPlayer_getFrameRate(player_), 12.5f);
  EXPECT_EQ(ddPlayer_getBackgroundColor(player_), 0x112233FFu);
  EXPECT_EQ(pixel(image.get(), 0, 0), 0x112233FFu);
  EXPECT_EQ(pixel(image.get(), 63, 47), 0x112233FFu);
}

TEST_F(PlayerTest, TheRootKeepsItsAspectAndFillsTheImagesWidthOrHeight) {
  struct Case {
    int movieWidth, movieHeight;  // pixels
    int imageWidth, imageHeight;
    int32_t scale;  // 1/1024
  };
  const Case cases[] = {
      {550, 400, 256, 256, 477},   // floor(256 / 550 * 1024 + 0.5)
      {100, 200, 400, 100, 512},   // the height binds
      {100, 100, 100, 100, 1024},  // one to one
      {50, 50, 200, 300, 4096},    // enlarged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.movieWidth) + "x" + std::to_string(c.movieHeight) + " into " +
                 std::to_string(c.imageWidth) + "x" + std::to_string(c.imageHeight));
    SwfHeader header;
    header.frame = swfRect(0, c.movieWidth * 20, 0, c.movieHeight * 20, 15);
    ASSERT_NE(load(header, {}), nullptr);
    ASSERT_EQ(ddPlayer_readMovie(player_), 0);
    EXPECT_EQ(player_->rootMatrix.a, 0) << "no image, no scale";
    PlayerImage image = newClearedImage(c.imageWidth, c.imageHeight);
    ddPlayer_setImage(player_, image.get());
    EXPECT_EQ(player_->rootMatrix.a, c.scale);
    EXPECT_EQ(player_->rootMatrix.d, c.scale);
    EXPECT_EQ(player_->root->parent.matrix.a, c.scale);
    dd_destroyPlayer(player_);
    player_ = nullptr;
  }
}

TEST_F(PlayerTest, AStepDrawsWhatTheRootTimelinePlacesScaledOverTheBackground) {
  SwfHeader header;
  header.frame = swfRect(0, 4000, 0, 4000, 15);  // 200 x 200 pixels
  ASSERT_NE(load(header, {backgroundTag(0xFF, 0xFF, 0xFF), squareShapeTag(kRed, 2000)}), nullptr);
  ASSERT_EQ(ddPlayer_readMovie(player_), 0);
  _ddCharacter* square = ddMovieClip_getCharacter(player_->movie, 1);
  ASSERT_NE(square, nullptr);
  ddTimeline_placeCharacter(player_->movie->timeline, square, 1, ddIdentityMatrix, ddEmptyCXform, -1, -1);
  PlayerImage image = newClearedImage(100, 100);  // half size: the square covers 50 x 50
  ddPlayer_setImage(player_, image.get());
  EXPECT_EQ(pixel(image.get(), 25, 25), 0xFFFFFFFFu) << "nothing is on stage before the first step";
  ddPlayer_step(player_);
  EXPECT_EQ(pixel(image.get(), 25, 25), kRed);
  EXPECT_EQ(pixel(image.get(), 48, 48), kRed);
  EXPECT_EQ(pixel(image.get(), 52, 52), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(image.get(), 99, 10), 0xFFFFFFFFu);
  // A one-frame movie stops after its frame: it leaves the active list and
  // a further step repaints nothing.
  EXPECT_EQ(player_->activeClips.head, nullptr);
  ddPlayer_step(player_);
  EXPECT_EQ(pixel(image.get(), 25, 25), kRed);
}

struct QueueCase {
  const char* name;
  std::vector<const char*> queued;
  const char* queuer;    // the text whose trace queues "late"
  const char* expected;  // traced, in order
};

class PlayerQueueTest : public PlayerTest, public ::testing::WithParamInterface<QueueCase> {
 protected:
  static void trace(const char* text, void* data) {
    auto* self = static_cast<PlayerQueueTest*>(data);
    self->traced_ += text;
    if (self->GetParam().queuer != nullptr && std::string(text) == self->GetParam().queuer)
      ddPlayer_addFrameAction(self->player_, self->late_, self->player_->globalObject);
  }

  std::string traced_;
  _ddAction* late_ = nullptr;
};

TEST_P(PlayerQueueTest, AStepRunsTheQueueInOrderOnceAndEmptiesIt) {
  const QueueCase& c = GetParam();
  ASSERT_NE(load({}, {}), nullptr);
  ASSERT_EQ(ddPlayer_readMovie(player_), 0);
  dd_setActionTraceFunction(player_, trace, this);
  late_ = traceAction("L");
  for (const char* text : c.queued) ddPlayer_addFrameAction(player_, traceAction(text), player_->globalObject);
  ddPlayer_step(player_);
  EXPECT_EQ(traced_, c.expected);
  EXPECT_EQ(player_->frameActions.head, nullptr);
  EXPECT_EQ(player_->frameActions.tail, nullptr);
  traced_.clear();
  ddPlayer_step(player_);
  EXPECT_EQ(traced_, "") << "what was left over is not run later";
}

INSTANTIATE_TEST_SUITE_P(
    Queues, PlayerQueueTest,
    ::testing::Values(QueueCase{"InOrder", {"a", "b", "c"}, nullptr, "abc"},
                      QueueCase{"QueuedEarlyRuns", {"a", "b", "c"}, "a", "abcL"},
                      QueueCase{"QueuedByTheLastPairWaits", {"a", "b"}, "b", "ab"},
                      QueueCase{"QueuedBeforeTheLastPairWaits", {"a", "b"}, "a", "ab"},
                      QueueCase{"QueuedByTheOnlyPairWaits", {"a"}, "a", "a"}),
    [](const ::testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, AChainOfBlocksRunsEachBlockOnce) {
  ASSERT_NE(load({}, {}), nullptr);
  ASSERT_EQ(ddPlayer_readMovie(player_), 0);
  std::string traced;
  dd_setActionTraceFunction(player_, [](const char* text, void* data) { *static_cast<std::string*>(data) += text; },
                            &traced);
  _ddAction* first = traceAction("1");
  first->next = traceAction("2");
  actions_.pop_back();  // owned by the first
  ddPlayer_addFrameAction(player_, first, player_->globalObject);
  ddPlayer_step(player_);
  EXPECT_EQ(traced, "12");
}

TEST_F(PlayerTest, InputRunsItsListenersWhetherOrNotAButtonIsUnderThePointer) {
  ASSERT_NE(load({}, {}), nullptr);
  ASSERT_EQ(ddPlayer_readMovie(player_), 0);
  std::string traced;
  dd_setActionTraceFunction(player_, [](const char* text, void* data) { *static_cast<std::string*>(data) += text; },
                            &traced);
  _ddActionObject* clip = player_->globalObject;
  ddPlayer_registerMouseMoveListener(player_, clip, traceAction("m"));
  ddPlayer_registerMouseDownListener(player_, clip, traceAction("d"));
  ddPlayer_registerMouseUpListener(player_, clip, traceAction("u"));
  ddPlayer_registerKeyDownListener(player_, clip, traceAction("k"));
  ddPlayer_registerKeyUpListener(player_, clip, traceAction("K"));
  ddPlayer_doMouseUp(player_, 1, 1);
  EXPECT_EQ(traced, "u") << "a release without an active button";
  ddPlayer_doMouseDown(player_);
  EXPECT_FALSE(ddPlayer_doMouseMove(player_, 30, 40)) << "no button anywhere";
  EXPECT_EQ(player_->mouseX, 30 * 1024);
  EXPECT_EQ(player_->mouseY, 40 * 1024);
  ddPlayer_doKeyDown(player_, 0x1234);
  EXPECT_EQ(player_->keyCode, 0x1234);
  ddPlayer_doKeyUp(player_, 65);
  EXPECT_EQ(player_->keyCode, 65);
  EXPECT_EQ(traced, "udmkK");
  ddPlayer_removeClipEventHandlers(player_, clip);
  traced.clear();
  ddPlayer_doMouseMove(player_, 0, 0);
  ddPlayer_doMouseUp(player_, 0, 0);
  ddPlayer_doKeyDown(player_, 1);
  EXPECT_EQ(traced, "");
  EXPECT_EQ(player_->activeButton, nullptr);
}

TEST_F(PlayerTest, OnlyClipsJoinTheActiveAndUnloadLists) {
  ASSERT_NE(load({}, {}), nullptr);
  ASSERT_EQ(ddPlayer_readMovie(player_), 0);
  const _ddPlayerListEntry* before = player_->activeClips.head;
  gWarnings.clear();
  _ddDrawable notAClip{};
  notAClip.type = ddDrawableShape;
  ddPlayer_addActiveClip(player_, &notAClip);
  ddPlayer_addUnloadClip(player_, &notAClip);
  ddPlayer_addActiveClip(player_, nullptr);
  EXPECT_EQ(player_->activeClips.head, before);
  EXPECT_EQ(player_->activeClips.tail, before);
  EXPECT_EQ(player_->unloadClips.head, nullptr);
  EXPECT_EQ(gWarnings, (std::vector<std::string>{"Trying to add non-clip to active list!",
                                                 "Trying to add non-clip to unload list!",
                                                 "Trying to add non-clip to active list!"}));
}

TEST_F(PlayerTest, AnUnloadedClipLeavesBothListsAndIsDestroyedByTheStep) {
  ASSERT_NE(load({}, {}), nullptr);
  ASSERT_EQ(ddPlayer_readMovie(player_), 0);
  _ddDrawClip* clip = dd_newDrawClip_empty(player_);
  ASSERT_NE(clip, nullptr);
  ddPlayer_addActiveClip(player_, &clip->parent);
  ddPlayer_addUnloadClip(player_, &clip->parent);
  ddPlayer_step(player_);  // a use after free here is the sanitizer's to report
  EXPECT_EQ(player_->unloadClips.head, nullptr);
  for (const _ddPlayerListEntry* e = player_->activeClips.head; e != nullptr; e = e->next)
    EXPECT_NE(e->item, clip);
  ddPlayer_step(player_);
}

TEST_F(PlayerTest, CleaningAListKeepsItsOrderAndTail) {
  ASSERT_NE(load({}, {}), nullptr);
  _ddPlayerList list{};
  int items[4] = {};
  for (int& item : items) ASSERT_TRUE(ddPlayer_addItemToList(player_, &list, &item));
  ddPlayer_removeItemFromList(&list, &items[1]);
  ddPlayer_removeItemFromList(&list, &items[3]);
  ddPlayer_cleanList(player_, &list);
  ASSERT_NE(list.head, nullptr);
  EXPECT_EQ(list.head->item, &items[0]);
  ASSERT_NE(list.head->next, nullptr);
  EXPECT_EQ(list.head->next->item, &items[2]);
  EXPECT_EQ(list.head->next->next, nullptr);
  EXPECT_EQ(list.tail, list.head->next);
  ASSERT_TRUE(ddPlayer_addItemToList(player_, &list, &items[3]));
  EXPECT_EQ(list.tail->item, &items[3]);
  ddPlayer_removeItemFromList(&list, &items[0]);
  ddPlayer_removeItemFromList(&list, &items[2]);
  ddPlayer_removeItemFromList(&list, &items[3]);
  ddPlayer_cleanList(player_, &list);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
}

TEST_F(PlayerTest, ADamagedMovieFailsToReadAndLeavesAPlayerThatCanBeDestroyed) {
  const Bytes notAMovie = {'X', 'W', 'S', 6, 0, 0, 0, 0};
  player_ = dd_newPlayer_Buffer(notAMovie.data(), static_cast<int>(notAMovie.size()), nullptr, testMalloc,
                                testRealloc, testFree, recordWarning, recordWarning);
  ASSERT_NE(player_, nullptr);
  double width = 0, height = 0;
  EXPECT_EQ(ddPlayer_getMovieDimensions(player_, &width, &height), -1);
  EXPECT_EQ(ddPlayer_readMovie(player_), -1);
  EXPECT_EQ(ddPlayer_getRootClip(player_), nullptr);
  ddPlayer_step(player_);
  PlayerImage image = newClearedImage(8, 8);
  ddPlayer_setImage(player_, image.get());
  EXPECT_EQ(pixel(image.get(), 4, 4), 0u) << "nothing is drawn without a movie";
}

TEST_F(PlayerTest, ACallbackPlayerReadsTheMovieThroughItsCallbacks) {
  struct Source {
    Bytes bytes;
    size_t offset = 0;
  } source{swfMovie({}, {backgroundTag(1, 2, 3)})};
  auto read = [](void* handle, void* buffer, int n) {
    auto* s = static_cast<Source*>(handle);
    const size_t count = std::min<size_t>(static_cast<size_t>(n), s->bytes.size() - s->offset);
    std::memcpy(buffer, s->bytes.data() + s->offset, count);
    s->offset += count;
    return static_cast<int>(count);
  };
  auto setOffset = [](void* handle, int offset) { static_cast<Source*>(handle)->offset = static_cast<size_t>(offset); };
  auto isEOF = [](void* handle) {
    auto* s = static_cast<Source*>(handle);
    return s->offset >= s->bytes.size() ? 1 : 0;
  };
  player_ = dd_newPlayer_ExternalIO(&source, static_cast<int>(source.bytes.size()), nullptr, testMalloc, testRealloc,
                                    testFree, read, setOffset, isEOF, recordWarning, recordWarning);
  ASSERT_NE(player_, nullptr);
  ASSERT_EQ(ddPlayer_readMovie(player_), 0);
  EXPECT_EQ(ddPlayer_getBackgroundColor(player_), 0x010203FFu);
  EXPECT_EQ(dd_newPlayer_ExternalIO(&source, 0, nullptr, testMalloc, testRealloc, testFree, read, nullptr, isEOF,
                                    recordWarning, recordWarning),
            nullptr)
      << "a source without all three callbacks";
}

}  // namespace

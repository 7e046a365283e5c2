// The root clip of a movie read by the player: level 0 on the active list
// once, its frame code reading the root's names through the engine.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ActionBytes.h"
#include "DefinitionBytes.h"
#include "SwfBytes.h"
#include "action/ActionEngine.h"
#include "action/ActionMovieClip.h"
#include "display/DisplayList.h"
#include "display/DrawClip.h"
#include "player/DrawTextField.h"
#include "player/Player.h"

// Named, so that the unity batches keep these names apart from those of
// the test files beside this one.
namespace root_clip_test {

void quiet(const char*, ...) {}

int entries(const _ddPlayerList& list) {
  int n = 0;
  for (const _ddPlayerListEntry* e = list.head; e != nullptr; e = e->next) n += e->item != nullptr;
  return n;
}

class RootClipTest : public ::testing::Test {
 protected:
  void TearDown() override { dd_destroyPlayer(player_); }

  _ddPlayer* load(const SwfHeader& header, const std::vector<Bytes>& tags) {
    bytes_ = swfMovie(header, tags);
    player_ = dd_newPlayer_Buffer(
        bytes_.data(), static_cast<int>(bytes_.size()), nullptr, [](unsigned n) { return std::malloc(n); },
        [](void* p, unsigned n) { return std::realloc(p, n); }, [](void* p) { std::free(p); }, quiet, quiet);
    return player_;
  }

  Bytes bytes_;
  _ddPlayer* player_ = nullptr;
};

std::vector<std::string> gTraced;

TEST_F(RootClipTest, TheRootIsLevelZeroOnTheActiveListOnceAndItsFrameCodeSeesItsNames) {
  using namespace action_bytes;
  const Bytes code = join({push({txt("_name")}), op(0x1C), op(0x26), push({txt("$version")}), op(0x1C), op(0x26),
                           push({txt("_root")}), op(0x1C), op(0x26), op(0x00)});
  SwfHeader header;
  header.frames = 2;
  ASSERT_NE(load(header, {swfTag(12, code), swfTag(1, {}), swfTag(1, {}), swfTag(0, {})}), nullptr);
  gTraced.clear();
  dd_setActionTraceFunction(
      player_, [](const char* s, void*) { gTraced.emplace_back(s); }, nullptr);
  ASSERT_EQ(ddPlayer_readMovie(player_), 0);
  EXPECT_EQ(entries(player_->activeClips), 1);
  ASSERT_NE(ddPlayer_getRootClip(player_), nullptr);
  EXPECT_STREQ(ddActionMovieClip_getName(reinterpret_cast<_ddActionMovieClip*>(ddPlayer_getRootClip(player_))),
               "_level0");
  ddPlayer_step(player_);
  ddPlayer_step(player_);  // frame 1: no code; a root advanced twice a step would wrap back to frame 0
  EXPECT_EQ(ddDrawClip_getCurrentFrame(player_->root), 1);
  EXPECT_EQ(gTraced, (std::vector<std::string>{"_level0", "MAC 6,0,21,0", "_level0"}));
}

// Each field is bound under its variable; the frames' code writes them, one
// through the other, and the update passes of the steps read them back.
TEST_F(RootClipTest, TheMoviesFieldsShowWhatTheRootsCodePutsInTheirVariables) {
  using namespace action_bytes;
  const Bytes font = defineFont2(4, 0, {glyph(true, 0, -1000, {{1000, 0}, {0, 1000}, {-1000, 0}, {0, -1000}})}, {'A'});
  auto field = [](int id, const char* variable, const char* text) {
    return swfTag(37, concat({le16(id), swfRect(0, 2000, 0, 2000, 13), le16(0x0085), le16(4), le16(512),
                              Bytes{0xFF, 0x00, 0x00, 0xFF}, cString(variable), cString(text)}));
  };
  const Bytes set = op(0x1D), get = op(0x1C);
  const Bytes first = join({push({txt("v"), txt("AA")}), set, push({txt("w"), integer(5)}), set, op(0x00)});
  const Bytes second = join({push({txt("w"), txt("v")}), get, set, push({txt("v"), txt("A")}), set, op(0x00)});
  SwfHeader header;
  header.frames = 2;
  ASSERT_NE(load(header, {font, field(6, "v", "A"), field(7, "w", ""), placeTag(6, 1, swfMatrix(0, 0)),
                          placeTag(7, 2, swfMatrix(0, 2000)), swfTag(12, first), swfTag(1, {}), swfTag(12, second),
                          swfTag(1, {}), swfTag(0, {})}),
            nullptr);
  ASSERT_EQ(ddPlayer_readMovie(player_), 0);
  auto text = [this](int depth) -> std::string {
    const auto* f = reinterpret_cast<const _ddDrawTextField*>(
        ddDisplayList_drawableAtLevel(player_->root->displayList, depth));
    return f != nullptr && ddDrawTextField_getText(f) != nullptr ? ddDrawTextField_getText(f) : "(none)";
  };
  ddPlayer_step(player_);
  EXPECT_EQ(text(1), "AA");
  EXPECT_EQ(text(2), "5");
  ddPlayer_step(player_);
  EXPECT_EQ(text(1), "A");
  EXPECT_EQ(text(2), "AA") << "a copy of what v showed, not v's own text";
  ddPlayer_step(player_);
  EXPECT_EQ(text(1), "AA");
}

}  // namespace root_clip_test

// The root clip of a movie read by the player: level 0 on the active list
// once, its frame code reading the root's names through the engine.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ActionBytes.h"
#include "SwfBytes.h"
#include "action/ActionEngine.h"
#include "action/ActionMovieClip.h"
#include "display/DrawClip.h"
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

}  // namespace root_clip_test

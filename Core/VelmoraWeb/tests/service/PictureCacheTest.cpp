// The web service's kept thumbnail images: found by their key, bounded in
// bytes, the least recently used going first.

#include <gtest/gtest.h>

#include <string>

#include "service/PictureCache.h"

namespace {

tThumbnailImage imageOf(size_t size, char fill, bool png = false) { return {std::string(size, fill), png}; }

TEST(PictureCache, KeepsWhatFitsAndLetsTheLeastRecentlyUsedGo) {
  CPictureCache cache(100);
  tThumbnailImage found;
  EXPECT_FALSE(cache.find("a", &found));
  cache.keep("a", imageOf(40, 'a'));
  cache.keep("b", imageOf(40, 'b', true));
  ASSERT_TRUE(cache.find("b", &found));
  EXPECT_EQ(std::string(40, 'b'), found.bytes);
  EXPECT_TRUE(found.png);
  // "a" is used after "b", which goes when "c" needs the room.
  ASSERT_TRUE(cache.find("a", &found));
  cache.keep("c", imageOf(40, 'c'));
  EXPECT_FALSE(cache.find("b", &found));
  EXPECT_TRUE(cache.find("a", &found));
  EXPECT_TRUE(cache.find("c", &found));
  EXPECT_EQ(80u, cache.size());
  // A key kept twice keeps its first image; one larger than the bound is
  // never kept and pushes nothing out.
  cache.keep("a", imageOf(10, 'x'));
  ASSERT_TRUE(cache.find("a", &found));
  EXPECT_EQ(std::string(40, 'a'), found.bytes);
  cache.keep("huge", imageOf(101, 'h'));
  EXPECT_FALSE(cache.find("huge", &found));
  EXPECT_EQ(80u, cache.size());
}

}  // namespace

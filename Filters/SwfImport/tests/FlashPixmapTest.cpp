// The SWF pixmap over movies written byte by byte: the picture's size from
// the movie and the size asked, its pixels as RGB, and the streams it
// refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlashPixmap.h"
#include "HostileMovies.h"
#include "SwfBytes.h"
#include "TestStreams.h"

namespace {

struct Picture {
  unsigned depth = 0, width = 0, height = 0;
};

class FlashPixmapTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (pixmap_ != nullptr) pixmap_->Release();
  }

  bool make(const Bytes& movie, unsigned width, unsigned height, double seconds = 0) {
    stream_.bytes.assign(movie.begin(), movie.end());
    return CFlashPixmap::createInstance(&stream_, width, height, seconds, &pixmap_);
  }

  Picture info() {
    Picture p;
    EXPECT_EQ(pixmap_->getInfo(&p.depth, &p.width, &p.height), 0);
    return p;
  }

  MemoryStream stream_;
  IPixmap* pixmap_ = nullptr;
};

Bytes movie(int widthPx, int heightPx, const std::vector<Bytes>& tags) {
  SwfHeader header;
  header.frame = swfRect(0, widthPx * 20, 0, heightPx * 20, 16);
  return swfMovie(header, tags);
}

TEST_F(FlashPixmapTest, ThePictureCoversTheFittedMovie) {
  struct Case {
    int movieWidth, movieHeight;
    unsigned width, height;  // asked
    unsigned reportedWidth, reportedHeight;
  };
  const Case cases[] = {
      {550, 400, 0, 0, 550, 400},      // the movie's own size
      {550, 400, 800, 600, 800, 582},  // 400 / (550 / 800) = 581.8
      {1000, 100, 256, 256, 256, 26},
      {100, 400, 256, 256, 64, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.movieWidth) + "x" + std::to_string(c.movieHeight));
    ASSERT_TRUE(make(movie(c.movieWidth, c.movieHeight, {}), c.width, c.height));
    const Picture p = info();
    EXPECT_EQ(p.depth, 24u);
    EXPECT_EQ(p.width, c.reportedWidth);
    EXPECT_EQ(p.height, c.reportedHeight);
    pixmap_->Release();
    pixmap_ = nullptr;
  }
}

TEST_F(FlashPixmapTest, PixelsAreTheBackgroundAsRedGreenBlue) {
  ASSERT_TRUE(make(movie(4, 2, {swfTag(9, {0x12, 0x34, 0x56})}), 0, 0, 0.5));
  std::vector<uint8_t> rows(4 * 2 * 3, 0xEE);
  ASSERT_EQ(pixmap_->getPixelsInRect(0, 0, 4, 2, unsigned(rows.size()), rows.data()), 0);
  for (size_t i = 0; i < rows.size(); i += 3) {
    EXPECT_EQ(rows[i], 0x12);
    EXPECT_EQ(rows[i + 1], 0x34);
    EXPECT_EQ(rows[i + 2], 0x56);
  }
  std::vector<uint8_t> shortBuffer(rows.size() - 1, 0xEE);
  EXPECT_NE(pixmap_->getPixelsInRect(0, 0, 4, 2, unsigned(shortBuffer.size()), shortBuffer.data()), 0);
  EXPECT_EQ(shortBuffer, std::vector<uint8_t>(rows.size() - 1, 0xEE)) << "nothing written";
  EXPECT_NE(pixmap_->getPixelsInRect(0, 0, 4, 2, unsigned(rows.size()), nullptr), 0);
}

// A movie of 65,000 sprites each placing the one before: the preview is of
// the clips down to the player's nesting bound, without exhausting the
// stack that stepping and drawing them by recursion takes.
TEST_F(FlashPixmapTest, SpritesNestedTensOfThousandsDeepGiveAPreview) {
  ASSERT_TRUE(make(nestedSpriteMovie(65000), 128, 128));
  std::vector<uint8_t> corner(3, 0);
  ASSERT_EQ(pixmap_->getPixelsInRect(0, 0, 1, 1, unsigned(corner.size()), corner.data()), 0);
  EXPECT_EQ(corner, (std::vector<uint8_t>{0xFF, 0x00, 0x00})) << "the squares that were made";
}

TEST_F(FlashPixmapTest, StreamsThatHoldNoMovieGiveNoPixmap) {
  EXPECT_FALSE(make({}, 16, 16)) << "an empty stream";
  EXPECT_FALSE(make({'A', 'B', 'C', 6, 20, 0, 0, 0}, 16, 16)) << "not a signature";
  stream_.failAt = 1;
  EXPECT_FALSE(make(movie(10, 10, {}), 16, 16)) << "the size cannot be read";
  EXPECT_EQ(pixmap_, nullptr);
  EXPECT_FALSE(CFlashPixmap::createInstance(nullptr, 1, 1, 0, &pixmap_));
  EXPECT_FALSE(CFlashPixmap::createInstance(&stream_, 1, 1, 0, nullptr));
}

}  // namespace

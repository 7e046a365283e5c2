// The fixture of the reader's tests: a memory list and a buffer reader over
// bytes the fixture keeps. Every block the reader logged must be given back
// when the test ends.
#pragma once

#include <gtest/gtest.h>

#include "PlayerMemory.h"
#include "SwfBytes.h"
#include "format/Movie.h"
#include "format/Reader.h"

class SwfReaderFixture : public ::testing::Test {
 protected:
  void SetUp() override { io_ = newPlayerMemory(); }
  void TearDown() override {
    dd_destroyReader(reader_);
    EXPECT_EQ(loggedBlocks(), 0u);
    ddDestroyMemoryIO(io_);
  }
  // A reader over bytes, in place of the one before.
  _ddReader* over(const Bytes& bytes) {
    dd_destroyReader(reader_);
    data_ = bytes;
    reader_ = dd_newBufferReader(data_.data(), static_cast<int>(data_.size()), nullptr, io_);
    return reader_;
  }
  // Reads every prefix of movie, from none of its bytes to all but the
  // last; each must give back every block it logged.
  void readEveryCut(const Bytes& movie) {
    for (size_t size = 0; size < movie.size(); ++size) {
      SCOPED_TRACE(size);
      over(Bytes(movie.begin(), movie.begin() + static_cast<std::ptrdiff_t>(size)));
      readMovie(reader_);
      dd_destroyReader(reader_);
      reader_ = nullptr;
      EXPECT_EQ(loggedBlocks(), 0u);
    }
  }
  unsigned loggedBlocks() const {
    unsigned n = 0;
    for (unsigned i = 0; i < io_->nPtrs; ++i) n += io_->ptrs[i] != nullptr;
    return n;
  }

  _MemoryIO* io_ = nullptr;
  _ddReader* reader_ = nullptr;
  Bytes data_;
};

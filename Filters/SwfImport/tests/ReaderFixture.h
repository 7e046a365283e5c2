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
      readOnce(Bytes(movie.begin(), movie.begin() + static_cast<std::ptrdiff_t>(size)));
      EXPECT_EQ(loggedBlocks(), 0u);
    }
  }
  // Reads movie once for every allocation a whole read makes, refusing
  // that one, and once refusing every growth of a block; each read must
  // give back every block it logged.
  void readRefusingEachAllocation(const Bytes& movie) {
    PlayerMemoryLedger& ledger = playerMemoryLedger();
    const unsigned start = ledger.mallocs;
    readOnce(movie);
    const unsigned total = ledger.mallocs - start;
    for (unsigned failAt = 1; failAt <= total; ++failAt) {
      SCOPED_TRACE(failAt);
      ledger.failMallocAt = ledger.mallocs + failAt;
      readOnce(movie);
      ledger.failMallocAt = 0;
      EXPECT_EQ(loggedBlocks(), 0u);
    }
    ledger.failRealloc = true;
    readOnce(movie);
    ledger.failRealloc = false;
    EXPECT_EQ(loggedBlocks(), 0u);
  }
  void readOnce(const Bytes& movie) {
    if (over(movie) != nullptr) readMovie(reader_);
    dd_destroyReader(reader_);
    reader_ = nullptr;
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

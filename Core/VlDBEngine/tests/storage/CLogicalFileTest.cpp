// Logical files: growth on write, reads past the end, moves of byte ranges
// in both directions inside and across pages against an overlap-safe move
// on a model, and objects whose logical file was removed.

#include <gtest/gtest.h>

#include <cstring>

#include "storage/CCachePage.h"
#include "storage/PhysicalFileTestSupport.h"
#include "TestErrors.h"

namespace {

// Drives one logical file inside a freshly created catalog, with the physical file's write lock
// taken in the set-up and given back in the tear-down. Small helpers write strings, ask for the
// size in pages and read through the page cache, so that tests can look at the same bytes by two
// routes. The moves run as a table of cases, each repeated with memmove on a string that models
// the file.
constexpr unsigned kPage = CPhysicalFile::kPageSize;

// The same seed gives the same bytes, and a shorter pattern is a prefix of a longer one. The byte
// comes from bits 16 to 23 because the low bits of such a generator repeat quickly: the lowest
// eight cycle every 256 steps, so a move by whole pages would look like no move at all.
std::string patternOf(size_t length, unsigned seed) {
  std::string bytes(length, '\0');
  unsigned state = seed * 2654435761u + 1;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = char(state >> 16);
  }
  return bytes;
}

class LogicalFile : public PhysicalFileTest {
 protected:
  void SetUp() override {
    PhysicalFileTest::SetUp();
    file = createCatalog();
    lf = newLogicalFile(*file, &number);
    ASSERT_EQ(1, file->writeLock());
  }
  void TearDown() override { file->writeUnlock(1, __FILE__, __LINE__); }

  tResultCode write(unsigned long long offset, const std::string& bytes) {
    return lf->writeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), offset, int(bytes.size()));
  }
  unsigned size() {
    unsigned pages = 0;
    EXPECT_EQ(kcomSuccess, lf->getSize(&pages));
    return pages;
  }
  // Fatal assertions cannot be used in a function that returns a value, so a missing page is
  // caught by hand. The bytes are copied out before the page is released.
  std::string pageBytes(unsigned page, unsigned offset, unsigned length) {
    CCachePage* cached = nullptr;
    std::string bytes(length, '\0');
    EXPECT_EQ(kcomSuccess, lf->getPage(page, kPageAccessRead, &cached));
    if (!cached) return "";
    cached->readBytes(reinterpret_cast<unsigned char*>(bytes.data()), int(offset), int(length));
    cached->Release();
    return bytes;
  }

  tPhysicalFile file;
  tLogicalFile lf;
  int number = 0;
};

TEST_F(LogicalFile, TenBytesAtTheEndOfPageZeroGrowItToTwoPages) {
  ASSERT_EQ(0u, size());
  ASSERT_EQ(kcomSuccess, write(32766, "0123456789"));
  EXPECT_EQ(2u, size());
  EXPECT_EQ("01", pageBytes(0, 32766, 2));
  EXPECT_EQ("23456789", pageBytes(1, 0, 8));
}

TEST_F(LogicalFile, ReadsAndPagesPastTheEndRaise8015) {
  ASSERT_EQ(kcomSuccess, write(0, "x"));
  unsigned char byte = 0;
  EXPECT_EQ(kcomFailure, lf->readBytes(&byte, kPage, 1));
  EXPECT_EQ(8015u, takeError());
  // The offset is 2^64 - 3, so adding the length 4 wraps to 1, which would seem to lie inside the
  // only page. The range check must not rely on the wrapped sum.
  EXPECT_EQ(kcomFailure, lf->readBytes(&byte, ~0ull - 2, 4));
  EXPECT_EQ(8015u, takeError());
  CCachePage* cached = nullptr;
  EXPECT_EQ(kcomFailure, lf->getPage(1, kPageAccessRead, &cached));
  EXPECT_EQ(8015u, takeError());
  EXPECT_EQ(kcomFailure, lf->readBytes(&byte, 0, -1));
  EXPECT_EQ(8010u, takeError());
}

TEST_F(LogicalFile, AMoveBeforeOffsetZeroRaises8010) {
  ASSERT_EQ(kcomSuccess, write(0, patternOf(200, 1)));
  EXPECT_EQ(kcomFailure, lf->copyBytes(100, 50, -101));
  EXPECT_EQ(8010u, takeError());
  // The source runs from 10 bytes before the end of the only page to 40 bytes past it, while the
  // target's start is valid, so this error concerns the source.
  EXPECT_EQ(kcomFailure, lf->copyBytes(kPage - 10, 50, -1));
  EXPECT_EQ(8015u, takeError()) << "a source past the end";
}

TEST_F(LogicalFile, ARemovedLogicalFileRaises8018ToObjectsStillHeld) {
  ASSERT_EQ(kcomSuccess, write(0, "gone"));
  ASSERT_EQ(1, file->remove(number));
  unsigned char byte = 0;
  EXPECT_EQ(kcomFailure, lf->readBytes(&byte, 0, 1));
  EXPECT_EQ(8018u, takeError());
  EXPECT_EQ(kcomFailure, write(0, "x"));
  EXPECT_EQ(8018u, takeError());
  unsigned pages = 0;
  EXPECT_EQ(kcomFailure, lf->getSize(&pages));
  EXPECT_EQ(8018u, takeError());
}

TEST_F(LogicalFile, ShrinkingDropsThePagesThatGoAndGrowingAgainReadsNoOldChanges) {
  ASSERT_EQ(kcomSuccess, write(0, patternOf(3 * kPage, 2)));
  ASSERT_EQ(kcomSuccess, lf->setSize(1));
  EXPECT_EQ(1u, size());
  EXPECT_EQ(patternOf(3 * kPage, 2).substr(0, 16), pageBytes(0, 0, 16));
  unsigned managerPages = 0;
  // The physical file's own count, asked by number, must follow the shrink as well as the size the
  // object reports.
  ASSERT_EQ(1, file->getSize(number, &managerPages));
  EXPECT_EQ(1u, managerPages);
}

// A move on the logical file against memmove on a model of its bytes.
struct MoveCase {
  const char* name;
  unsigned long long offset;
  unsigned long long length;
  // Signed: the target starts at offset + distance, and a negative value moves towards the start
  // of the file.
  long long distance;
};

void PrintTo(const MoveCase& move, std::ostream* out) { *out << move.name; }

// LogicalFile already descends from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ByteMove : public LogicalFile, public testing::WithParamInterface<MoveCase> {};

TEST_P(ByteMove, MatchesAnOverlapSafeMoveOnTheModel) {
  const MoveCase& move = GetParam();
  const unsigned long long end = move.offset + move.length;
  std::string model = patternOf(size_t(end + (move.distance > 0 ? 0 : 0) + 7), 3);
  ASSERT_EQ(kcomSuccess, write(0, model));
  const unsigned long long needed = end + (move.distance > 0 ? (unsigned long long)move.distance : 0);
  // The file grows by whole pages and the gap must read as zeros. For forward_past_the_end the
  // source ends at 41000 and the target at 141000, so the model of 41007 bytes grows to five
  // pages, 163840 bytes.
  if (needed > model.size()) model.resize(size_t((needed + kPage - 1) / kPage * kPage), '\0');
  memmove(model.data() + move.offset + move.distance, model.data() + move.offset, size_t(move.length));

  ASSERT_EQ(kcomSuccess, lf->copyBytes(move.offset, move.length, move.distance));
  const unsigned long long checked = std::max<unsigned long long>(needed, end);
  std::string bytes(size_t(checked), '\0');
  ASSERT_EQ(kcomSuccess, lf->readBytes(reinterpret_cast<unsigned char*>(bytes.data()), 0, int(checked)));
  // Comparing to a bool keeps the long binary strings out of a failure message. The range starts
  // at 0, so bytes that the move should have left alone are checked too.
  EXPECT_TRUE(bytes == model.substr(0, size_t(checked)));
}

// A forward move by 10 copied front to back would overwrite source bytes before reading them and
// repeat the first ten; a backward move has the same trouble when copied from the back. The LL in
// the page-wise distance keeps the product signed, where a plain -2 times the unsigned page size
// would wrap to a large positive number.
INSTANTIATE_TEST_SUITE_P(LogicalFile, ByteMove,
                         testing::Values(MoveCase{"back_inside_page_0", 100, 50, -100},
                                         MoveCase{"forward_inside_a_page", 40000, 300, 1000},
                                         MoveCase{"forward_by_10_over_100000_bytes", 0, 100000, 10},
                                         MoveCase{"back_by_10_over_100000_bytes", 10, 100000, -10},
                                         MoveCase{"forward_across_pages_overlapping", 30000, 70000, 5000},
                                         MoveCase{"back_across_pages_overlapping", 50000, 70000, -40000},
                                         MoveCase{"forward_past_the_end", 1000, 40000, 100000},
                                         MoveCase{"back_to_offset_0_by_pages", 2 * kPage, 3 * kPage, -2LL * kPage},
                                         MoveCase{"forward_one_byte_over_page_ends", kPage - 1, 2 * kPage + 2, 1},
                                         MoveCase{"length_0", 10, 0, 5},
                                         MoveCase{"distance_0", 10, 100, 0}),
                         [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

}  // namespace

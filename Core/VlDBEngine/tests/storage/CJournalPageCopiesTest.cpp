// The copies of journaled pages: which pages keep one as copies are kept,
// replaced and forgotten, and that each copy holds its page's newest bytes.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "storage/CJournalPageCopies.h"

namespace {

// Runs short scripts of operations against a holder with room for three 64-byte pages, then
// compares what is still held with each script's list of pages. Every step, whatever its
// operation, raises its page's version, and the version is written into the bytes offered. After
// the script the test walks the pages in ascending order, checks that the three ways of asking for
// a copy agree, and works out from the script which version should have survived.
constexpr unsigned kCopyPageSize = 64;
constexpr unsigned kMostCopies = 3;

std::string copyBytesFor(unsigned page, unsigned version) {
  // The filler letter tells pages apart and the first byte tells versions apart. Page 1 at version
  // 2 is the byte 2 followed by 63 times 'b', so both a stale copy and another page's copy compare
  // unequal.
  std::string bytes(kCopyPageSize, char('a' + page % 26));
  bytes[0] = char(version);
  return bytes;
}

enum class tCopyOp { keep, keepWithinRoom, forget, forgetFrom, clear };

struct tCopyStep {
  tCopyOp op;
  unsigned page;
};

struct tCopyCase {
  const char* name;
  std::vector<tCopyStep> steps;
  // The pages that keep a copy at the end.
  std::vector<unsigned> kept;
};

// Each keep stores a new version of its page's bytes; the copies left must
// be the newest bytes of exactly the pages listed.
class JournalPageCopiesCase : public testing::TestWithParam<tCopyCase> {};

TEST_P(JournalPageCopiesCase, KeepsTheNewestBytesOfThePagesItShould) {
  CJournalPageCopies copies(kCopyPageSize, kMostCopies);
  std::map<unsigned, unsigned> versions;
  for (const tCopyStep& step : GetParam().steps) {
    // These bytes end with the iteration, so the reads after the loop find them only if the holder
    // took its own copy.
    const std::string bytes = copyBytesFor(step.page, ++versions[step.page]);
    switch (step.op) {
      case tCopyOp::keep:
        copies.keep(step.page, bytes.data());
        break;
      case tCopyOp::keepWithinRoom:
        copies.keepWithinRoom(step.page, bytes.data());
        break;
      case tCopyOp::forget:
        copies.forget(step.page);
        break;
      case tCopyOp::forgetFrom:
        copies.forgetFrom(step.page);
        break;
      case tCopyOp::clear:
        copies.clear();
        break;
    }
  }
  std::vector<unsigned> kept;
  // Covers the pages 0 to 9 that the cases use; a case with a higher page needs a higher limit
  // here, or its copy goes unseen.
  for (unsigned page = 0; page < 10; ++page) {
    const unsigned char* const held = copies.bytesOf(page);
    EXPECT_EQ(held != nullptr, copies.holds(page) == 1) << page;
    if (!held) continue;
    kept.push_back(page);
    std::string read(kCopyPageSize, '\0');
    ASSERT_EQ(1, copies.read(page, read.data()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(held), kCopyPageSize), read) << page;
    // The newest version that a keep of this page stored.
    unsigned newest = 0, version = 0;
    // Forgets count as versions here too, matching the counter in the loop above; skipping them
    // would shift the version expected of a later keep.
    for (const tCopyStep& step : GetParam().steps) {
      if (step.page != page) continue;
      ++version;
      if (step.op == tCopyOp::keep || step.op == tCopyOp::keepWithinRoom) newest = version;
    }
    EXPECT_EQ(copyBytesFor(page, newest), read) << page;
  }
  EXPECT_EQ(GetParam().kept, kept);
}

// In the first case the second keep of page 1 leaves page 2 as the oldest, so page 4 replaces page
// 2. Were the age not renewed, {2, 3, 4} would remain. The lists of kept pages must ascend, as the
// test collects them in that order.
INSTANTIATE_TEST_SUITE_P(
    Steps, JournalPageCopiesCase,
    testing::Values(
        tCopyCase{"AKeepPastTheMostReplacesTheCopyKeptLongestAgo",
              {{tCopyOp::keep, 1}, {tCopyOp::keep, 2}, {tCopyOp::keep, 3}, {tCopyOp::keep, 1}, {tCopyOp::keep, 4}},
              {1, 3, 4}},
        tCopyCase{"AKeepWithinRoomPastTheMostKeepsNothingAndLosesNothing",
              {{tCopyOp::keep, 1}, {tCopyOp::keep, 2}, {tCopyOp::keep, 3}, {tCopyOp::keepWithinRoom, 4}},
              {1, 2, 3}},
        tCopyCase{"AKeepWithinRoomReplacesItsPagesOwnCopyWhenFull",
              {{tCopyOp::keep, 1}, {tCopyOp::keep, 2}, {tCopyOp::keep, 3}, {tCopyOp::keepWithinRoom, 2}},
              {1, 2, 3}},
        tCopyCase{"AForgottenCopyMakesRoomAndItsMemoryServesTheNext",
              {{tCopyOp::keepWithinRoom, 1},
               {tCopyOp::keepWithinRoom, 2},
               {tCopyOp::keepWithinRoom, 3},
               {tCopyOp::forget, 2},
               {tCopyOp::keepWithinRoom, 5},
               {tCopyOp::forget, 1},
               {tCopyOp::forget, 3},
               {tCopyOp::keepWithinRoom, 6},
               {tCopyOp::keep, 7}},
              {5, 6, 7}},
        tCopyCase{"ForgettingFromAPageDropsItAndThoseAbove",
              {{tCopyOp::keep, 2}, {tCopyOp::keep, 5}, {tCopyOp::keep, 8}, {tCopyOp::forgetFrom, 5}, {tCopyOp::keepWithinRoom, 9}},
              {2, 9}},
        tCopyCase{"AClearForgetsEveryCopyAndCopiesComeAgainAfterIt",
              {{tCopyOp::keep, 1}, {tCopyOp::keep, 2}, {tCopyOp::clear, 0}, {tCopyOp::keepWithinRoom, 3}},
              {3}}),
    [](const testing::TestParamInfo<tCopyCase>& info) { return std::string(info.param.name); });

}  // namespace

// The page-memory budget: its decisions over the memory figures, how often
// it reads them and the cache size, the memory manager's purge, the idle
// step, and the Linux figures.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "storage/CCacheResourceMgr.h"
#include "storage/PageCacheTestSupport.h"
#include "TestErrors.h"
#include "platform/SystemMemory.h"

namespace {

// Checks the page-memory budget from pure arithmetic up to the running singleton. Table-driven
// cases feed made-up figures to its static decision functions. Budget and Purge then drive the
// shared instance while the test moves a fake clock, fake system figures and a fake cache size.
// Budget holds raw buffers of its own, whereas Purge fills the cache with unpinned pages a purge
// can free. The last part parses meminfo texts and asks the real machine once. Changes to the
// cache size need applyEnvironment() or enough elapsed time before the budget sees them.
constexpr long long kMiB = 0x100000;
constexpr long long kGiB = 1024 * kMiB;
constexpr long long kFloor = CCacheResourceMgr::kFloor;
constexpr long long kDefaultLimit = CCacheResourceMgr::kDefaultCacheSizeMB * kMiB;

struct StateCase {
  const char* name;
  tBudgetFigures figures;
  int state;
};

void PrintTo(const StateCase& c, std::ostream* out) { *out << c.name; }

class MemoryState : public testing::TestWithParam<StateCase> {};

// Used memory is total minus free. With 4 GiB physical, 5 GiB total and half a GiB free, 4.5 GiB
// is used: beyond physical but under 1.2 times it (4.8 GiB), so normal. With 6 GiB total and 1 GiB
// free, 5 GiB is used, so short. Short also needs an allocation above the floor: at exactly kFloor
// the same pressure gives only normal.
TEST_P(MemoryState, FollowsTheFigures) {
  EXPECT_EQ(GetParam().state, CCacheResourceMgr::memoryStateOf(GetParam().figures));
}

// Figures: allocated, physical, total, free.
INSTANTIATE_TEST_SUITE_P(
    Decisions, MemoryState,
    testing::Values(
        StateCase{"BelowTheFloorWhateverTheSystem", {kFloor - 1, 0, 64 * kGiB, 0}, kMemoryPlentiful},
        StateCase{"WellBelowPhysicalWithFreeMemory", {kFloor, 4 * kGiB, 6 * kGiB, 3 * kGiB}, kMemoryPlentiful},
        StateCase{"AtTheFloorOtherwise", {kFloor, 4 * kGiB, 6 * kGiB, 16 * kMiB - 1}, kMemoryNormal},
        StateCase{"NearPhysicalMemory", {4 * kGiB - 16 * kMiB, 4 * kGiB, 6 * kGiB, 3 * kGiB}, kMemoryNormal},
        StateCase{"UsedBeyondPhysical", {kFloor + 1, 4 * kGiB, 5 * kGiB, kGiB / 2}, kMemoryNormal},
        StateCase{"UsedBeyond1Point2Physical", {kFloor + 1, 4 * kGiB, 6 * kGiB, kGiB}, kMemoryShort},
        StateCase{"FreeAt16MiB", {kFloor + 1, 4 * kGiB, 4 * kGiB, 16 * kMiB - 1}, kMemoryShort},
        StateCase{"FreeJustAbove16MiB", {kFloor + 1, 4 * kGiB, 4 * kGiB, 16 * kMiB}, kMemoryPlentiful},
        StateCase{"NothingKnown", {kFloor + 1, 0, 0, 0}, kMemoryShort}));

// A cacheSizeMB of 0 means no size is set, and the default limit then applies. The two expected
// answers are separate because both can be 0: at the limit nothing more is allocated, yet nothing
// has to go.
struct LimitCase {
  const char* name;
  long long allocated;
  unsigned cacheSizeMB;
  int state;
  int haveFreeMem;
  int mustReleaseMem;
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class CacheLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(CacheLimit, DecidesAllocationAndRelease) {
  const LimitCase& c = GetParam();
  EXPECT_EQ(c.haveFreeMem, CCacheResourceMgr::haveFreeMemOf(c.allocated, c.cacheSizeMB, c.state));
  EXPECT_EQ(c.mustReleaseMem, CCacheResourceMgr::mustReleaseMemOf(c.allocated, c.cacheSizeMB, c.state));
}

// The slack is 0x20000 bytes, 128 KiB or four 32 KiB pages, and its last byte still belongs to it:
// 64 MiB + 0x20000 releases nothing, one byte more does. Without a set size, allocating needs
// plentiful memory; with one, normal is enough. Short memory forces a release even under the
// limit, but the floor overrides both reasons: kFloor - 1 releases nothing even against a limit of
// 1 MB.
INSTANTIATE_TEST_SUITE_P(Decisions, CacheLimit,
                         testing::Values(LimitCase{"NoLimitPlentiful", kDefaultLimit - 1, 0, kMemoryPlentiful, 1, 0},
                                         LimitCase{"NoLimitNormal", kDefaultLimit - 1, 0, kMemoryNormal, 0, 0},
                                         LimitCase{"NoLimitShort", kDefaultLimit - 1, 0, kMemoryShort, 0, 1},
                                         LimitCase{"NoLimitAtTheDefault", kDefaultLimit, 0, kMemoryPlentiful, 0, 0},
                                         LimitCase{"NoLimitAtTheEndOfTheSlack", kDefaultLimit + 0x20000, 0,
                                                   kMemoryPlentiful, 0, 0},
                                         LimitCase{"NoLimitBeyondTheSlack", kDefaultLimit + 0x20001, 0,
                                                   kMemoryPlentiful, 0, 1},
                                         LimitCase{"ALimitAboveTheDefault", 100 * kMiB, 128, kMemoryNormal, 1, 0},
                                         LimitCase{"NoLimitShortBelowTheFloor", kFloor - 1, 0, kMemoryShort, 0, 0},
                                         LimitCase{"BelowTheLimit", 64 * kMiB - 1, 64, kMemoryNormal, 1, 0},
                                         LimitCase{"BelowTheLimitShort", 64 * kMiB - 1, 64, kMemoryShort, 0, 1},
                                         LimitCase{"AtTheLimit", 64 * kMiB, 64, kMemoryNormal, 0, 0},
                                         LimitCase{"AtTheEndOfTheSlack", 64 * kMiB + 0x20000, 64, kMemoryNormal, 0, 0},
                                         LimitCase{"BeyondTheSlack", 64 * kMiB + 0x20001, 64, kMemoryPlentiful, 0, 1},
                                         LimitCase{"BeyondASmallLimitBelowTheFloor", kFloor - 1, 1, kMemoryPlentiful, 0,
                                                   0}));

class Budget : public PageCacheTest {
 protected:
  // Allocates buffers straight from the budget until it holds `bytes`.
  void allocateUpTo(long long bytes) {
    CCacheResourceMgr* budget = CCacheResourceMgr::getInstance();
    // Buffers are whole pages, so the total can overshoot: asking for kFloor + 1 ends at kFloor +
    // 32768.
    while (budget->allocatedBytes() < bytes) {
      unsigned char* buffer = nullptr;
      // A refusal leaves the total unchanged, so the assertion's early return is also what keeps
      // the loop from running forever.
      ASSERT_EQ(1, budget->tryAllocPageBuffer(CCachePage::kPageSize, &buffer));
      m_buffers.push_back(buffer);
    }
  }
  // The buffers belong to the test and not to a cached page, so they go back to the budget here,
  // before the base fixture takes down its part.
  void TearDown() override {
    for (unsigned char* buffer : m_buffers)
      CCacheResourceMgr::getInstance()->releasePageBuffer(buffer, CCachePage::kPageSize);
    PageCacheTest::TearDown();
  }

  std::vector<unsigned char*> m_buffers;
};

TEST_F(Budget, SystemFiguresAreReadAtMostEvery20msAndKeptWhenReadingFails) {
  CCacheResourceMgr* budget = CCacheResourceMgr::getInstance();
  allocateUpTo(kFloor + 1);
  EXPECT_EQ(kMemoryPlentiful, budget->memoryState());

  // 1 MiB free is under the 16 MiB mark, so the state must turn short as soon as the figures are
  // read again. After 0.01 s the old answer still stands; at 0.03 s it does not.
  figures.freeBytes = kMiB;
  now = now + 0.01;
  EXPECT_EQ(kMemoryPlentiful, budget->memoryState());
  now = now + 0.02;
  EXPECT_EQ(kMemoryShort, budget->memoryState());

  // The system now has plenty free but cannot be read, so the last figures that were read keep
  // deciding.
  figuresReadable = 0;
  figures.freeBytes = 8 * kGiB;
  now = now + 1;
  EXPECT_EQ(kMemoryShort, budget->memoryState());
  figuresReadable = 1;
  now = now + 1;
  EXPECT_EQ(kMemoryPlentiful, budget->memoryState());
}

TEST_F(Budget, TheCacheSizeIsReadAgainOnlyAfter10Seconds) {
  CCacheResourceMgr* budget = CCacheResourceMgr::getInstance();
  cacheSizeMB = 1;
  applyEnvironment();
  allocateUpTo(kMiB);
  EXPECT_EQ(0, budget->haveFreeMem());
  cacheSizeMB = 2;
  // At exactly 10 s the old 1 MB still counts, and 1 MiB allocated fills it. Half a second later
  // the 2 MB are read and leave room.
  now = now + 10;
  EXPECT_EQ(0, budget->haveFreeMem());
  now = now + 0.5;
  EXPECT_EQ(1, budget->haveFreeMem());
  EXPECT_EQ(2u, getCacheSize());
}

TEST_F(Budget, ARefusedAllocationRaisesNoError) {
  cacheSizeMB = 1;
  applyEnvironment();
  // 32 buffers of 32 KiB make up the 1 MB limit, so the next request is the first one refused. It
  // reports this by returning 0 and a null buffer alone.
  allocateUpTo(kMiB);
  unsigned char* buffer = nullptr;
  EXPECT_EQ(0, CCacheResourceMgr::getInstance()->tryAllocPageBuffer(CCachePage::kPageSize, &buffer));
  EXPECT_EQ(nullptr, buffer);
  EXPECT_EQ(0u, takeError());
}

// Unused pages holding buffers beyond the floor, for purges to free.
class Purge : public Budget {
 protected:
  void fill(unsigned pagesBeyondTheFloor) {
    const unsigned pages = unsigned(kFloor / CCachePage::kPageSize) + pagesBeyondTheFloor;
    // The page reference is a temporary that goes at the end of the statement, which leaves the
    // page cached but unused and so open to a purge.
    for (unsigned page = 0; page < pages; ++page) ASSERT_TRUE(getPage(*file, 1, page, kPageAccessRead).get());
  }
  void TearDown() override {
    // The file and its cached pages go first, while the budget that their buffers came from is
    // still set up.
    file.reset();
    Budget::TearDown();
  }
  std::unique_ptr<FakePhysicalFile> file{new FakePhysicalFile};
};

// With no cache size set and memory plentiful, pages beyond the default
// bound reuse the buffers of unused pages instead of adding new ones.
TEST_F(Purge, WithoutACacheSizeTheCacheStopsAtTheDefaultBound) {
  fill(unsigned((kDefaultLimit - kFloor) / CCachePage::kPageSize) + 64);
  const long long allocated = CCacheResourceMgr::getInstance()->allocatedBytes();
  EXPECT_LE(allocated, kDefaultLimit);
  // The total must also come within two pages of the bound, so a cache that stopped growing far
  // too early fails as well.
  EXPECT_GT(allocated, kDefaultLimit - 2 * CCachePage::kPageSize);
}

TEST_F(Purge, PurgesWholeBuffersForTheBytesNeededAndStopsAtTheFloor) {
  CCacheResourceMgr* budget = CCacheResourceMgr::getInstance();
  fill(4);
  const long long start = budget->allocatedBytes();
  // Requests round up to whole buffers: 1 byte frees 32768 and 32769 bytes free 65536. Of the four
  // pages above the floor one is then left, so asking for ten frees just that one, and the last
  // call frees nothing.
  EXPECT_EQ(32768, CCacheResourceMgr::memPurgeProc(1, nullptr, budget));
  EXPECT_EQ(start - 32768, budget->allocatedBytes());
  EXPECT_EQ(65536, CCacheResourceMgr::memPurgeProc(32769, nullptr, budget));
  EXPECT_EQ(start - 3 * 32768, budget->allocatedBytes());
  EXPECT_EQ(32768, CCacheResourceMgr::memPurgeProc(10 * 32768, nullptr, budget));
  EXPECT_EQ(kFloor, budget->allocatedBytes());
  EXPECT_EQ(0, CCacheResourceMgr::memPurgeProc(1, nullptr, budget));
}

TEST_F(Purge, APurgeThatFindsNoUnusedPageFails) {
  CCacheResourceMgr* budget = CCacheResourceMgr::getInstance();
  // The total is above the floor, so the purge does look for a page, but these buffers belong to
  // the test and no cached page can give one up.
  allocateUpTo(kFloor + 1);
  EXPECT_EQ(0, CCacheResourceMgr::memPurgeProc(1, nullptr, budget));
  EXPECT_EQ(1000u, takeError());
}

TEST_F(Purge, AnIdleStepFreesABufferWhileMemoryIsTightAndRestsOtherwise) {
  CCacheResourceMgr* budget = CCacheResourceMgr::getInstance();
  fill(2);
  const long long start = budget->allocatedBytes();
  // This first look finds memory plentiful and starts the rest period that the next steps are
  // measured from.
  EXPECT_EQ(1, budget->doIdle());
  EXPECT_EQ(start, budget->allocatedBytes());

  figures.freeBytes = kMiB;
  now = now + 0.1;
  // Resting until 0.47 s after the last look.
  EXPECT_EQ(1, budget->doIdle());
  EXPECT_EQ(start, budget->allocatedBytes());
  // 0.5 s have now passed since the first look. While memory is short a step does not start a
  // rest, so two calls at the same moment free both buffers above the floor.
  now = now + 0.4;
  EXPECT_EQ(1, budget->doIdle());
  EXPECT_EQ(1, budget->doIdle());
  EXPECT_EQ(kFloor, budget->allocatedBytes());
  // At the floor memory counts as normal: nothing more must go.
  EXPECT_EQ(1, budget->doIdle());
  EXPECT_EQ(kFloor, budget->allocatedBytes());
}

struct MeminfoCase {
  const char* name;
  const char* text;
  int parsed;
  long long total;
  long long available;
};

void PrintTo(const MeminfoCase& c, std::ostream* out) { *out << c.name; }

class Meminfo : public testing::TestWithParam<MeminfoCase> {};

TEST_P(Meminfo, TakesMemTotalAndMemAvailable) {
  // The -1 presets show that the parser sets both results or neither: without MemAvailable, even a
  // readable MemTotal of 100 kB is not handed out.
  long long total = -1, available = -1;
  EXPECT_EQ(GetParam().parsed, smemParseMeminfo(GetParam().text, &total, &available));
  EXPECT_EQ(GetParam().total, total);
  EXPECT_EQ(GetParam().available, available);
}

// Values in kB come back as bytes, so 16303412 kB gives 16694693888. The overflowing text has more
// digits than a 64-bit integer can hold and must be refused, not wrapped or clamped.
INSTANTIATE_TEST_SUITE_P(
    Texts, Meminfo,
    testing::Values(
        MeminfoCase{"Linux", "MemTotal:       16303412 kB\nMemFree:          412044 kB\nMemAvailable:   9870104 kB\n",
                    1, 16303412LL * 1024, 9870104LL * 1024},
        MeminfoCase{"NoMemAvailable", "MemTotal: 100 kB\nMemFree: 50 kB\n", 0, -1, -1},
        MeminfoCase{"NotANumber", "MemTotal: lots kB\nMemAvailable: 1 kB\n", 0, -1, -1},
        MeminfoCase{"Negative", "MemTotal: 100 kB\nMemAvailable: -1 kB\n", 0, -1, -1},
        MeminfoCase{"Overflowing", "MemTotal: 99999999999999999999 kB\nMemAvailable: 1 kB\n", 0, -1, -1},
        MeminfoCase{"Empty", "", 0, -1, -1}));

// The real figures differ from machine to machine, so only their signs and their relation can be
// checked.
TEST(SystemMemory, ThisMachineAnswersEveryFigure) {
  tSystemMemoryFigures figures;
  EXPECT_EQ(1, smemReadSystemMemory(&figures));
  EXPECT_GT(figures.physicalBytes, 0);
  EXPECT_GT(figures.totalBytes, 0);
  EXPECT_LE(figures.freeBytes, figures.totalBytes);
}

}  // namespace

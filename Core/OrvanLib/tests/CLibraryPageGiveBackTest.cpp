// The give-back of the loaded objects' read-only pages: most of them leave
// the process's resident memory, and a constant table comes back on its
// next read with the same bytes; written data, relocated data and the unwinder's
// tables keep working after it; the look gives back once a period.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "CLibraryPageGiveBack.h"

namespace {

constexpr size_t kTableBytes = size_t(128) << 10;

constexpr std::array<unsigned char, kTableBytes> makeTable() {
  std::array<unsigned char, kTableBytes> table{};
  for (size_t i = 0; i < kTableBytes; ++i) table[i] = static_cast<unsigned char>((i * 131) ^ (i >> 9));
  return table;
}

// In the program's read-only segment; read only through `readTable`.
constexpr std::array<unsigned char, kTableBytes> kTable = makeTable();

int gWritten = 0;

unsigned char readTable(size_t at) { return *static_cast<const volatile unsigned char*>(&kTable[at]); }

// The pages of the loaded objects' read-only segments mapped into the
// process (the present bits of /proc/self/pagemap), or -1 when they cannot
// be told.
long residentReadOnlyPages() {
  struct tCount {
    int pagemap;
    long pages;
  } count = {open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC), 0};
  if (count.pagemap < 0) return -1;
  dl_iterate_phdr(
      [](dl_phdr_info* object, size_t, void* context) {
        auto* counted = static_cast<tCount*>(context);
        const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
        for (ElfW(Half) i = 0; i < object->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = object->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) continue;
          const uintptr_t start = (object->dlpi_addr + segment.p_vaddr) / page;
          const uintptr_t end = (object->dlpi_addr + segment.p_vaddr + segment.p_memsz + page - 1) / page;
          std::vector<uint64_t> entries(end - start);
          const ssize_t want = ssize_t(entries.size() * sizeof(uint64_t));
          if (pread(counted->pagemap, entries.data(), size_t(want), off_t(start * sizeof(uint64_t))) != want) {
            counted->pages = -1;
            return 1;
          }
          for (uint64_t entry : entries) counted->pages += long(entry >> 63);
        }
        return 0;
      },
      &count);
  close(count.pagemap);
  return count.pages;
}

// The kernel maps a file's pages back in whole blocks of its page cache
// around the one read, so a given page may come back with its neighbours'
// next use: what is told is that most pages leave.
TEST(LibraryPageGiveBack, TheReadOnlyPagesLeaveResidentMemoryAndComeBackTheSame) {
  const auto table = makeTable();
  for (size_t at = 0; at < kTableBytes; at += 4096) ASSERT_EQ(table[at], readTable(at)) << at;
  const long before = residentReadOnlyPages();
  if (before < 0) GTEST_SKIP() << "/proc/self/pagemap cannot be read here";

  EXPECT_GE(CLibraryPageGiveBack::giveBackReadOnlyPages(), kTableBytes);
  const long after = residentReadOnlyPages();
  EXPECT_LT(after, before / 2) << "of " << before << " resident pages, " << after << " are left";

  for (size_t at = 0; at < kTableBytes; ++at) ASSERT_EQ(table[at], readTable(at)) << "came back from its file: " << at;
}

// What the loader and the program wrote (data, the relocated tables that
// virtual calls and library calls go through) is no file's content: it
// must be kept. The unwinder reads its tables from read-only pages again.
TEST(LibraryPageGiveBack, WrittenAndRelocatedDataAndTheUnwindersTablesKeepWorking) {
  gWritten = 42;
  CLibraryPageGiveBack::giveBackReadOnlyPages();
  EXPECT_EQ(42, gWritten);
  EXPECT_EQ("42 kept", std::to_string(gWritten) + " kept");
  // what() is a virtual call through the library's relocated table.
  std::string caught;
  try {
    throw std::runtime_error("thrown after the give-back");
  } catch (const std::exception& error) {
    caught = error.what();
  }
  EXPECT_EQ("thrown after the give-back", caught);
}

TEST(LibraryPageGiveBack, LooksOnceAPeriodAndAgainWhenTheClockIsSetBack) {
  struct tStep {
    double now;
    bool givesBack;
    const char* why;
  };
  const tStep steps[] = {
      {100.0, true, "the first look gives back"},
      {100.5, false, "within the period"},
      {101.0, true, "a period later"},
      {101.9, false, "within the period"},
      {50.0, true, "the clock set back: looked at all the same"},
  };
  CLibraryPageGiveBack pages(1.0);
  for (const tStep& step : steps) EXPECT_EQ(step.givesBack, pages.look(step.now)) << step.why;
}

}  // namespace

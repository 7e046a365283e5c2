// The commands the tool carries out on its own: the progress line as one
// table of calls and their output, encrypt read back through the text
// protection, and the failures of repair, run through the built tool in an
// application folder of the test's own.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "CXString.h"
#include "ChildProcess.h"
#include "CmdLineProgress.h"
#include "ToolCommands.h"
#include "ToolFolder.h"
#include "VelmoraToolMain.h"
#include "ommMemory.h"
#include "uscTextProtection.h"

namespace {

// ---- The progress line

struct tProgressCase {
  const char* name;
  std::function<void(CCmdLineProgress*)> calls;
  std::string printed;
};

// The line as it stands after `last` percent: nine dots and the number for every tenth, so 20
// gives ".........10.........20". `last` is a multiple of 10.
std::string tenthsUpTo(int last) {
  std::string line;
  for (int tenth = 10; tenth <= last; tenth += 10) line += "........." + std::to_string(tenth);
  return line;
}

class ProgressLine : public ::testing::TestWithParam<tProgressCase> {};

// Runs the calls of one case against a stream in memory and compares everything written to it,
// from the first byte to the last.
TEST_P(ProgressLine, PrintsWhatItsCallsAskFor) {
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  ASSERT_NE(nullptr, out);
  auto* progress = new CCmdLineProgress(out);
  GetParam().calls(progress);
  // Starts at -1 so that the 0 expected below can only come from getCanceled() itself.
  int canceled = -1;
  EXPECT_EQ(1, progress->getCanceled(&canceled));
  EXPECT_EQ(0, canceled);
  // The progress is released while `out` is still open, so anything it wrote on its way out would
  // count as printed too.
  progress->ExternalRelease();
  // open_memstream brings `text` and `size` up to date only on a flush or a close, so the stream
  // is closed before they are read. The buffer outlives the stream and is freed by the test.
  std::fclose(out);
  EXPECT_EQ(GetParam().printed, std::string(text, size));
  std::free(text);
}

INSTANTIATE_TEST_SUITE_P(Calls, ProgressLine,
                         ::testing::Values(tProgressCase{"NothingBeforeAMaximum",
                                                         [](CCmdLineProgress* p) { p->setValue(50); }, ""},
                                           tProgressCase{"AWholeRunInUnevenSteps",
                                                         [](CCmdLineProgress* p) {
                                                           p->setMaxValue(1000);
                                                           // A step of 7 in 1000 is less than one percent, so
                                                           // some steps reach no new mark and must print
                                                           // nothing. The loop ends at 994, and the call after
                                                           // it brings the last mark and the line break.
                                                           for (unsigned long long v = 0; v < 1000; v += 7)
                                                             p->setValue(v);
                                                           p->setValue(1000);
                                                         },
                                                         tenthsUpTo(100) + "\n"},
                                           tProgressCase{"AValueAboveTheMaximumEndsTheLine",
                                                         [](CCmdLineProgress* p) {
                                                           p->setMaxValue(10);
                                                           p->setValue(3);
                                                           // 3 of 10 has printed up to 30 by now; 99 is taken
                                                           // as the full 10, so the rest up to 100 and one line
                                                           // break follow.
                                                           p->setValue(99);
                                                         },
                                                         tenthsUpTo(100) + "\n"},
                                           tProgressCase{"AValueGoingDownPrintsNothingUntilItPassesTheMark",
                                                         [](CCmdLineProgress* p) {
                                                           p->setMaxValue(100);
                                                           p->setValue(25);
                                                           // 25 has printed up to 20 and five dots. 5 and 24
                                                           // lie below that mark and add nothing; 27 adds two
                                                           // dots, which makes the seven expected after 20.
                                                           p->setValue(5);
                                                           p->setValue(24);
                                                           p->setValue(27);
                                                         },
                                                         tenthsUpTo(20) + "......."},
                                           tProgressCase{"TextsBreakTheLineOnceEach",
                                                         [](CCmdLineProgress* p) {
                                                           p->setMaxValue(100);
                                                           p->setValue(2);
                                                           // Two dots stand on the line, so the text first ends
                                                           // it and then takes a line of its own. The same text
                                                           // again prints nothing, and addValue(1) goes on from
                                                           // 2 to 3 with a single dot.
                                                           p->setString(CXString("Rebuilding"));
                                                           p->setString(CXString("Rebuilding"));
                                                           p->addValue(1);
                                                         },
                                                         "..\nRebuilding\n."},
                                           tProgressCase{"ANewMaximumStartsTheDotsAgain",
                                                         [](CCmdLineProgress* p) {
                                                           p->setMaxValue(100);
                                                           p->setValue(30);
                                                           // The new maximum prints no line break, so the dots
                                                           // for 1 of 10, a whole tenth, follow directly after
                                                           // the 30.
                                                           p->setMaxValue(10);
                                                           p->setValue(1);
                                                         },
                                                         tenthsUpTo(30) + tenthsUpTo(10)}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Encrypt

// Starts the libraries of the tool in `folder`, in a child process.
void startTool(const ToolFolder& folder, const std::string& program) {
  g_pszAppPath = program.c_str();
  ASSERT_EQ(1, startLibraries(program.c_str()));
  ASSERT_EQ(1, initApp());
}

// The bytes of upper-case hexadecimal `digits`.
std::vector<unsigned char> bytesOf(const std::string& digits) {
  std::vector<unsigned char> bytes;
  // Two digits make one byte: "00E4" gives 0x00 and 0xE4. A last digit without a partner is
  // dropped.
  for (size_t i = 0; i + 1 < digits.size(); i += 2) bytes.push_back(u8(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return bytes;
}

TEST(ToolEncrypt, PrintsTheProtectedBigEndianUnitsAsUpperCaseHex) {
  const ToolFolder folder;
  struct tCase {
    std::string text;
    std::vector<unsigned char> units;  // UTF-16, big-endian
  };
  // The texts go in as UTF-8 and must come back as UTF-16. The two bytes C3 A4 become the single
  // unit 00E4, while the four bytes of U+1F600 lie above FFFF and become the surrogate pair D83D
  // DE00.
  const tCase cases[] = {
      {"secret", {0, 's', 0, 'e', 0, 'c', 0, 'r', 0, 'e', 0, 't'}},
      {"p\xC3\xA4ssw\xC3\xB6rd", {0, 'p', 0, 0xE4, 0, 's', 0, 's', 0, 'w', 0, 0xF6, 0, 'r', 0, 'd'}},
      {"a\xF0\x9F\x98\x80", {0, 'a', 0xD8, 0x3D, 0xDE, 0x00}},
  };
  for (const tCase& c : cases) {
    // The argument after the text must change neither the status nor the output.
    const tToolRun run = folder.run({"-encrypt", c.text, "ignored"});
    ASSERT_EQ(0, run.status) << run.err;
    // Stops the test here on empty output, since back() on an empty string is undefined.
    ASSERT_FALSE(run.out.empty());
    ASSERT_EQ('\n', run.out.back());
    const std::string digits = run.out.substr(0, run.out.size() - 1);
    EXPECT_EQ(std::string::npos, digits.find_first_not_of("0123456789ABCDEF")) << digits;
    EXPECT_EQ(std::string::npos, run.out.find(c.text));
    // Each case starts the libraries in a new child, so their global state never reaches the test
    // process or the next case.
    inChildProcess([&] {
      startTool(folder, folder.program());
      std::vector<unsigned char> bytes = bytesOf(digits);
      unsigned char** handle = nullptr;
      ASSERT_EQ(1, ommNewHdl(u32(bytes.size()), 0, &handle));
      // The handle points to the pointer to the block, so the bytes go to *handle.
      std::copy(bytes.begin(), bytes.end(), *handle);
      std::vector<char> plain(256);
      // Goes in as the room in `plain` and comes back as the number of bytes decrypted, which the
      // comparison below uses as the length.
      int size = int(plain.size());
      ASSERT_EQ(1, uscDecryptText(kConfigurationPasswordVariant, handle, plain.data(), &size));
      EXPECT_EQ(c.units, std::vector<unsigned char>(plain.begin(), plain.begin() + size));
      ommDisposeHdl(handle);
    });
  }
}

// ---- Repair

// A real catalog cannot be opened in the tool yet: a local session needs
// the options store, which is not built. The failure paths are tested:
// every file that fails gets exactly its line, and the run fails.
TEST(ToolRepair, ReportsEachFileThatFailsOnALineOfItsOwn) {
  const ToolFolder folder;
  // Two different failures: this file is never created, while the other one exists but holds no
  // catalog.
  const std::string missing = folder.root() + "/missing.vlc";
  const std::string garbage = folder.root() + "/garbage.vlc";
  std::FILE* file = std::fopen(garbage.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  std::fputs("not a catalog", file);
  std::fclose(file);

  const tToolRun run = folder.run({"-repair", missing, garbage});
  EXPECT_EQ(255, run.status);
  EXPECT_EQ("", run.out);
  // Two line breaks for two files; together with the search below this leaves no room for any
  // further line.
  EXPECT_EQ(2, std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
  for (const std::string& path : {missing, garbage}) {
    const std::string line = "Error repairing \"" + path + "\": ";
    const size_t at = run.err.find(line);
    ASSERT_NE(std::string::npos, at) << run.err;
    // The search goes on one character behind the first match, so it finds only a second report of
    // the same file.
    EXPECT_EQ(std::string::npos, run.err.find(line, at + 1)) << "one line per failed file";
  }
  EXPECT_NE(std::string::npos, run.err.find(" encountered in module \""));
}

// ---- Record IDs of the command line

TEST(ToolRecordIDs, OnlyDecimalNumbersFromOneAreRecordIDs) {
  // 2147483647 is the largest 32-bit int and 2147483648 the first number past it; the twenty nines
  // overflow 64 bits as well. Leading zeros are accepted, but blanks, signs and trailing
  // characters are refused, although strtol would read a number from " 12", "+12" or "12abc".
  const struct {
    const char* text;
    // Zero is free to mark a refusal because record IDs start at 1.
    int recordID;  // 0: not a record ID
  } cases[] = {{"12", 12},
               {"1", 1},
               {"2147483647", 2147483647},
               {"007", 7},
               {"0", 0},
               {"12abc", 0},
               {"abc", 0},
               {"", 0},
               {" 12", 0},
               {"+12", 0},
               {"-3", 0},
               {"2147483648", 0},
               {"99999999999999999999", 0},
               {"1 2", 0},
               {"0x10", 0}};
  for (const auto& c : cases) {
    // No case expects -1, so it shows whether readRecordID() wrote anything: a refused text must
    // leave the caller's value as it was.
    int recordID = -1;
    const bool read = readRecordID(c.text, &recordID);
    EXPECT_EQ(c.recordID != 0, read) << c.text;
    EXPECT_EQ(read ? c.recordID : -1, recordID) << c.text;
  }
}

}  // namespace

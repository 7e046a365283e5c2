// The fixtures themselves: uchardet, which knows nothing of this system,
// takes the 8-bit files for the Western 8-bit encodings they were written
// in, and the marks are where the recipes put them.

#include "TextFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "CommandOutput.h"
#include "TestFolder.h"
#include "TestPaths.h"

namespace text_fixtures_test {

using namespace text_fixtures;

// Reads the whole file untranslated; one that cannot be opened gives an empty string.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(TextFixtures, EightBitFilesAreWhatTheyClaim) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  // A short list means that a tool failed, so the test stops here rather than judge files that
  // were not made.
  ASSERT_EQ(textFixtureCount(), writeTextFixtures(folder.root()).size());
  // These encodings agree on most letters, so a detector working from the bytes alone may fairly
  // name any of the three for either file.
  const std::set<std::string> western = {"ISO-8859-1", "ISO-8859-15", "WINDOWS-1252"};
  for (const char* name : {"latin1.txt", "cp1252.txt"}) {
    SCOPED_TRACE(name);
    int status = -1;
    std::string answer = commandOutput(std::string(UCHARDET_PROGRAM) + " '" + folder.root() + "/" + name + "'",
                                       &status);
    ASSERT_EQ(0, status);
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
    EXPECT_TRUE(western.count(answer)) << answer;
  }
  EXPECT_EQ(std::string("\xE9", 1), fileBytes(folder.root() + "/latin1.txt").substr(1, 1));
  // Byte 80 is the euro sign in cp1252 but a control character in Latin-1, so it shows which of
  // the two was written.
  EXPECT_EQ("\x80", fileBytes(folder.root() + "/cp1252.txt").substr(9, 1));
}

TEST(TextFixtures, MarkedFilesBeginWithTheirMark) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_EQ(textFixtureCount(), writeTextFixtures(folder.root()).size());
  struct tCase {
    const char* name;
    std::string start;
  };
  // The letter G behind each mark proves the byte order of the text itself: 00 47 is big-endian,
  // 47 00 little-endian. The last two files start with the text at once, having no mark. Lengths
  // are given because of the zero bytes.
  const tCase cases[] = {{"utf8-mark.txt", "\xEF\xBB\xBFG"},
                         {"utf16be-mark.txt", std::string("\xFE\xFF\0G", 4)},
                         {"utf16le-mark.txt", std::string("\xFF\xFEG\0", 4)},
                         {"utf32be-mark.txt", std::string("\0\0\xFE\xFF\0\0\0G", 8)},
                         {"utf32le-mark.txt", std::string("\xFF\xFE\0\0G\0\0\0", 8)},
                         {"utf16le.txt", std::string("G\0r\0", 4)},
                         {"utf32be.txt", std::string("\0\0\0G", 4)}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.start, fileBytes(folder.root() + "/" + c.name).substr(0, c.start.size()));
  }
}

}  // namespace text_fixtures_test

// Name conversion of the file-sharing mapping: escapings, one-level
// decomposition, the length cut and the path checks.

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "CFileSharingInfo.h"
#include "configuration/fsiDecompositionTable.h"
#include "configuration/fsiNames.h"

namespace {

std::string utf8(const CXString& text) { return text.getCharBuf(); }

TEST(FileSharingNames, EscapingsInBothDirections) {
  const struct {
    u32 escaping;
    const char* client;
    const char* stored;
  } cases[] = {
      {kfsiEscapeNone, "2024:Trip/Day 1:a.jpg", "2024/Trip/Day 1/a.jpg"},
      {kfsiEscapeColon, "2024:Trip/Day 1:a.jpg", "2024/Trip:Day 1/a.jpg"},
      {kfsiEscapeCaretHex, "2024:Trip/Day 1:a.jpg", "2024/Trip^2fDay 1/a.jpg"},
      {kfsiEscapeCaretHex, "q\"*<>?\\^.txt", "q^22^2a^3c^3e^3f^5c^5e.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.stored, utf8(fsiClientToStored(CXString(c.client), c.escaping, false))) << c.client;
    if (c.escaping != kfsiEscapeNone) {
      EXPECT_EQ(c.client, utf8(fsiStoredToClient(CXString(c.stored), c.escaping))) << c.stored;
    }
  }
}

TEST(FileSharingNames, OnlyTheEightCharactersAreUnescaped) {
  const struct {
    const char* stored;
    const char* client;
  } cases[] = {
      {"Trip^2FDay", "Trip/Day"},  // either letter case
      {"^41", "^41"},              // A is none of the eight
      {"a^2", "a^2"},              // cut short
      {"a^zz", "a^zz"},
      {"^5e2f", "^2f"},  // the unescaped circumflex starts nothing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.client, utf8(fsiStoredToClient(CXString(c.stored), kfsiEscapeCaretHex))) << c.stored;
  }
}

TEST(FileSharingNames, DecompositionIsOneLevelDeep) {
  // e with acute becomes e and the combining acute; U with diaeresis and
  // macron becomes U with diaeresis and the macron, not further.
  const unsigned short client[] = {0x00E9, ':', 0x01D5, '/', 0};
  const CXString stored = fsiClientToStored(CXString(client), kfsiEscapeCaretHex, true);
  const unsigned short expected[] = {'e', 0x0301, '/', 0x00DC, 0x0304, '^', '2', 'f', 0};
  EXPECT_EQ(CXString(expected), stored);
  const unsigned short undecomposed[] = {0x00E9, '/', 0x01D5, '/', 0};
  EXPECT_EQ(CXString(undecomposed), fsiClientToStored(CXString(client), kfsiEscapeNone, false));

  u16 base = 0, mark = 0;
  EXPECT_FALSE(fsiDecompose('e', &base, &mark));
  EXPECT_FALSE(fsiDecompose(0x2126, &base, &mark));  // Ohm: a singleton decomposition
  EXPECT_FALSE(fsiDecompose(0xAC00, &base, &mark));  // Hangul: algorithmic
  ASSERT_TRUE(fsiDecompose(0x0958, &base, &mark));   // a composition exclusion is in
  EXPECT_EQ(0x0915, base);
  EXPECT_EQ(0x093C, mark);
}

TEST(FileSharingNames, TheDecompositionTableIsSortedAndOneLevel) {
  for (size_t i = 0; i < std::size(g_fsiDecompositionTable); ++i) {
    const tFsiDecomposition& row = g_fsiDecompositionTable[i];
    if (i > 0) {
      EXPECT_LT(g_fsiDecompositionTable[i - 1].composed, row.composed);
    }
    // The pair composes back to the character.
    const unsigned short pair[] = {row.base, row.mark, 0};
    CXString composed;
    composed.setUChars(pair, 2, 1);
    if (composed.length() == 1) {
      EXPECT_EQ(row.composed, composed.charAt(0));
    }
  }
}

TEST(FileSharingNames, ConvertedPathsKeepTheirFirst256Units) {
  const std::string longName(300, 'x');
  EXPECT_EQ(256u, fsiClientToStored(CXString(longName.c_str()), kfsiEscapeNone, false).length());
  EXPECT_EQ(256u, fsiStoredToClient(CXString(longName.c_str()), kfsiEscapeNone).length());
  // An escape that crosses the limit is cut too.
  const std::string escaped = std::string(255, 'x') + "?";
  EXPECT_EQ(std::string(255, 'x') + "^", utf8(fsiClientToStored(CXString(escaped.c_str()), kfsiEscapeCaretHex, false)));
}

TEST(FileSharingNames, DotComponentsLeaveTheFolder) {
  const struct {
    const char* path;
    bool inside;
  } cases[] = {
      {"a/b.txt", true}, {"", true},        {"..a/b..", true}, {".hidden/...", true}, {"/a//b/", true},
      {"..", false},     {"a/../b", false}, {"./a", false},    {"a/.", false},        {"a/..", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.inside, fsiStaysInside(CXString(c.path))) << c.path;
}

TEST(FileSharingNames, FoldersHoldPathsAtASlashBoundary) {
  const struct {
    const char* path;
    const char* folder;
    const char* rest;  // null: not held
  } cases[] = {
      {"/data/share/dir/f.txt", "/data/share/", "dir/f.txt"},
      {"/data/share/dir/f.txt", "/data/share", "dir/f.txt"},
      {"/data/share", "/data/share/", ""},
      {"/data/shareX/f.txt", "/data/share/", nullptr},
      {"/data/shareX/f.txt", "/data/share", nullptr},
      {"/data/sha", "/data/share", nullptr},
      {"/any/path", "/", "any/path"},
      {"/any/path", "", nullptr},
  };
  for (const auto& c : cases) {
    const char* rest = nullptr;
    EXPECT_EQ(c.rest != nullptr, fsiPathInFolder(c.path, c.folder, &rest)) << c.path << " in " << c.folder;
    if (c.rest && rest) {
      EXPECT_STREQ(c.rest, rest);
    }
  }
}

}  // namespace

// The text functions of the file-sharing configuration readers.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "CFileSharingInfo.h"
#include "FileSharingTestSupport.h"
#include "configuration/fsiConfigText.h"

namespace {

TEST(ConfigText, SplitStringKeepsQuotedSeparators) {
  const struct {
    const char* text;
    const char* separators;
    const char* token;
    const char* rest;  // null: no separator followed
  } cases[] = {
      {"disk share /path", " \t", "disk", "share /path"},
      {"\"My Share\" /data", " \t", "\"My Share\"", "/data"},
      {"'a:b':c", ":", "'a:b'", "c"},
      {"\"unclosed quote", " ", "\"unclosed quote", nullptr},
      {"last", ":", "last", nullptr},
      {":lead", ":", "", "lead"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    char* token = nullptr;
    char* rest = nullptr;
    splitString(text.data(), c.separators, &token, &rest);
    EXPECT_STREQ(c.token, token) << c.text;
    if (c.rest) {
      EXPECT_STREQ(c.rest, rest) << c.text;
    } else {
      EXPECT_EQ(nullptr, rest) << c.text;
    }
  }
}

TEST(ConfigText, TrimmingRemovesBlanksOrQuotesAtBothEnds) {
  std::string text = " \t a b \t";
  trimString(text.data());
  EXPECT_STREQ("a b", text.c_str());
  text = "\t\t";
  trimString(text.data());
  EXPECT_STREQ("", text.c_str());
  text = "\"'quoted ' value\"'";
  trimStringQuotes(text.data());
  EXPECT_STREQ("quoted ' value", text.c_str());
}

using ConfigFile = FileSharingTest;

TEST_F(ConfigFile, ReadValueFromFileTakesTheRestOfTheFirstOccurrence) {
  const std::string path =
      folder.writeFile("smb.conf", "[global]\n  usershare path = \t/var/shares\r\nusershare path = /x\n");
  char value[64];
  ASSERT_EQ(1, readValueFromFile(path.c_str(), "usershare path =", value, sizeof value));
  EXPECT_STREQ("/var/shares", value);
  char small[5];
  ASSERT_EQ(1, readValueFromFile(path.c_str(), "usershare path =", small, sizeof small));
  EXPECT_STREQ("/var", small);
  EXPECT_EQ(0, readValueFromFile(path.c_str(), "missing key", value, sizeof value));
  EXPECT_EQ(0, readValueFromFile(folder.writeFile("empty", "").c_str(), "", value, sizeof value));
  EXPECT_EQ(0, readValueFromFile(folder.path("absent").c_str(), "k", value, sizeof value));
}

TEST_F(ConfigFile, TemporaryFilesArePrivateAndNew) {
  char first[1024], second[1024];
  ASSERT_EQ(1, createTempFile(first, sizeof first));
  ASSERT_EQ(1, createTempFile(second, sizeof second));
  EXPECT_STRNE(first, second);
  EXPECT_EQ(0u, std::string(first).find(folder.path("tmp/Orvan")));
  struct stat status;
  ASSERT_EQ(0, stat(first, &status));
  EXPECT_EQ(0600u, status.st_mode & 0777);
  EXPECT_EQ(0, status.st_size);

  char tooSmall[8];
  EXPECT_EQ(0, createTempFile(tooSmall, sizeof tooSmall));
  EXPECT_EQ(2001u, takeError());
  osFileSharingPlatform().tempFolder = folder.path("missing");
  EXPECT_EQ(0, createTempFile(first, sizeof first));
  EXPECT_EQ(2008u, takeError());
}

TEST(ConfigText, VolumePathsEndWithASlash) {
  tVolConfig entry = {};
  strcpy(entry.volumePath, "/data/share");
  assurePathEndingSlash(&entry);
  EXPECT_STREQ("/data/share/", entry.volumePath);
  assurePathEndingSlash(&entry);
  EXPECT_STREQ("/data/share/", entry.volumePath);
}

}  // namespace

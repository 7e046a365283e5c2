// The ICC profile list over a profile folder the tests write, named through
// a shared volume of the file-sharing information that the test's own
// FileSharing.info describes (FileSharingTestSupport.h).

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FileSharingTestSupport.h"
#include "FourCharCode.h"
#include "ICCProfileList.h"
#include "upkPack.h"

namespace icc_profile_list_test {

// A profile of `size` bytes whose header names the data colour space.
std::string profile(const char* space, size_t size = 200) {
  std::string bytes(size, '\0');
  bytes.replace(16, 4, space);
  return bytes;
}

// Colour-space key (as text) to the listed profile names.
std::map<std::string, std::vector<std::string>> listed(unsigned char** list) {
  std::map<std::string, std::vector<std::string>> result;
  u32 count = 0;
  EXPECT_TRUE(upkCountItems(list, &count));
  for (u32 index = 0; index < count; ++index) {
    u32 key = 0;
    unsigned char** record = nullptr;
    unsigned char** profiles = nullptr;
    EXPECT_TRUE(upkRecGetIndKey(list, index, &key));
    EXPECT_TRUE(upkRecGetPack(list, key, &record));
    EXPECT_TRUE(upkRecGetPack(record, "PrfL"_4cc, &profiles));
    u32 items = 0;
    EXPECT_TRUE(upkCountItems(profiles, &items));
    std::vector<std::string>& names = result[std::string{char(key >> 24), char(key >> 16), char(key >> 8), char(key)}];
    for (u32 item = 0; item < items; ++item) {
      u32 type = 0;
      u32 size = 0;
      EXPECT_TRUE(upkListGetIndPtr(profiles, item, &type, nullptr, &size));
      std::string text(size, '\0');
      EXPECT_TRUE(upkListGetIndPtr(profiles, item, &type, text.data(), &size));
      EXPECT_EQ("text"_4cc, type);
      names.push_back(text);
    }
    upkDispose(profiles);
    upkDispose(record);
  }
  return result;
}

class ICCProfileList : public FileSharingTest {
 protected:
  void SetUp() override {
    FileSharingTest::SetUp();
    char real[PATH_MAX];
    ASSERT_NE(nullptr, realpath(folder.path("").c_str(), real));
    root = real;
    folder.makeFolder("profiles");
    folder.makeFolder("outside");
    folder.writeFile("FileSharing.info", "[Macintosh]\nServer Name = testhost\nVolume Name = Colors\nVolume Path = " +
                                             root + "/profiles\n");
    ASSERT_TRUE(upkNewRec(&list));
  }
  void TearDown() override {
    upkDispose(list);
    FileSharingTest::TearDown();
  }

  std::string root;
  unsigned char** list = nullptr;
};

TEST_F(ICCProfileList, GroupsProfilesByColourSpaceUnderTheirShareNames) {
  folder.writeFile("profiles/one.icc", profile("RGB "));
  folder.writeFile("profiles/two.icc", profile("RGB "));
  folder.makeFolder("profiles/print");
  folder.writeFile("profiles/print/coated.icc", profile("CMYK"));
  folder.writeFile("profiles/gray.icc", profile("GRAY"));
  folder.writeFile("profiles/lab.icc", profile("Lab "));
  // Left out: hidden entries, short files, unknown spaces.
  folder.writeFile("profiles/.hidden.icc", profile("RGB "));
  folder.makeFolder("profiles/.cache");
  folder.writeFile("profiles/.cache/cached.icc", profile("RGB "));
  folder.writeFile("profiles/short.icc", profile("RGB ", 128));
  folder.writeFile("profiles/named.icc", profile("nmcl"));
  // A link is listed by its target, which must lie on a share.
  ASSERT_EQ(0, symlink((root + "/profiles/print/coated.icc").c_str(), (root + "/profiles/alias.icc").c_str()));
  folder.writeFile("outside/far.icc", profile("RGB "));
  ASSERT_EQ(0, symlink((root + "/outside/far.icc").c_str(), (root + "/profiles/far.icc").c_str()));

  CFileSharingInfo shares;
  CICCProfileList profiles(shares);
  EXPECT_EQ(1, profiles.parseDir((root + "/profiles").c_str(), list));
  auto found = listed(list);
  for (auto& entry : found) std::sort(entry.second.begin(), entry.second.end());
  const std::map<std::string, std::vector<std::string>> expected = {
      {"RGB ", {"Colors:one.icc", "Colors:two.icc"}},
      {"CMYK", {"Colors:print:coated.icc", "Colors:print:coated.icc"}},
      {"Gray", {"Colors:gray.icc"}},
      {"LAB ", {"Colors:lab.icc"}},
  };
  EXPECT_EQ(expected, found);
}

TEST_F(ICCProfileList, ProfilesOffEveryShareAndMissingFoldersAddNothing) {
  CFileSharingInfo shares;
  CICCProfileList profiles(shares);
  folder.writeFile("outside/far.icc", profile("RGB "));
  EXPECT_EQ(0, profiles.appendListEntry((root + "/outside/far.icc").c_str(), "RGB "_4cc, list));
  EXPECT_EQ(1, profiles.parseDir((root + "/missing").c_str(), list));
  EXPECT_EQ(1, profiles.parseDir((root + "/outside").c_str(), list));
  EXPECT_TRUE(listed(list).empty());
}

TEST(ICCProfileListKeys, HeaderSpacesToReplyKeys) {
  const struct {
    u32 header;
    u32 key;
  } cases[] = {{"XYZ "_4cc, "XYZ "_4cc}, {"Lab "_4cc, "LAB "_4cc}, {"Luv "_4cc, "LUV "_4cc},
               {"YCbr"_4cc, "YCbr"_4cc}, {"Yxy "_4cc, "YXY "_4cc}, {"RGB "_4cc, "RGB "_4cc},
               {"GRAY"_4cc, "Gray"_4cc}, {"HSV "_4cc, "HSV "_4cc}, {"HLS "_4cc, "HLS "_4cc},
               {"CMYK"_4cc, "CMYK"_4cc}, {"CMY "_4cc, "CMY "_4cc}};
  for (const auto& c : cases) {
    u32 key = 0;
    EXPECT_TRUE(CICCProfileList::colorSpaceKey(c.header, &key));
    EXPECT_EQ(c.key, key);
  }
  u32 key = 0;
  EXPECT_FALSE(CICCProfileList::colorSpaceKey("2CLR"_4cc, &key));
  EXPECT_FALSE(CICCProfileList::colorSpaceKey("gray"_4cc, &key));
}

}  // namespace icc_profile_list_test

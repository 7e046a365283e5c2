// String resources: the module string cache of the text class, the string
// lists with their compiled caches, resource paths and field names.

#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "FieldIdentifiers.h"
#include "ModuleIdentity.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "XMLTestSupport.h"
#include "configuration/CResourceStrings.h"
#include "configuration/ResourceFiles.h"
#include "ospAppFolders.h"
#include "xmlRead.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Sets the file's modification time `seconds` from now.
void age(const std::string& path, long seconds) {
  struct utimbuf times;
  times.actime = times.modtime = time(nullptr) + seconds;
  utime(path.c_str(), &times);
}

const char kStrings[] =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE strings>\n<strings>\n"
    "<string id=\"5\">five\\nlines</string>\n"
    "<string id=\"3\">__APPLICATION__ by __COMPANY__</string>\n"
    "<string id=\"4\" platform=\"\">never</string>\n"
    "<string id=\"6\">before<!-- a comment -->after</string>\n"
    "<other id=\"7\">ignored</other>\n"
    "</strings>\n";

// A module libTestMod.so in a folder of its own, with its English strings;
// the string cache runs for each case.
class ResourceStringsTest : public XMLTest {
 protected:
  void SetUp() override {
    XMLTest::SetUp();
    ASSERT_TRUE(folder.ok());
    std::filesystem::create_directories(folder.path("lib/TestMod.lproj/en"));
    std::strcpy(record.name, "Strings");
    record.path = folder.path("lib/libTestMod.so").c_str();
    writeFile(xmlPath(), kStrings);
    age(xmlPath(), -10);
    xStringInit();
  }
  void TearDown() override {
    xStringExit();
    std::error_code ignored;
    std::filesystem::remove_all(cacheFolder(), ignored);
    XMLTest::TearDown();
  }
  std::string xmlPath() const { return folder.path("lib/TestMod.lproj/en/Strings.xml"); }
  std::string cacheFolder() const { return std::string(getAppFolderPath()) + "/Cache" + folder.root(); }
  std::string cachePath() const { return cacheFolder() + "/lib/TestMod.lproj/en/Strings.res"; }
  std::string load(unsigned id) {
    CXString text;
    text.loadRsrc(&record, id, 1);
    return utf8(text);
  }

  TestFolder folder;
  tRsrcFileRec record{};
};

TEST_F(ResourceStringsTest, TextsAreLoadedAdaptedAndCached) {
  EXPECT_EQ("five\rlines", load(5));
  EXPECT_EQ("Velmora by Orvan", load(3));
  EXPECT_EQ("*** 4 ***", load(4));  // a platform string is never loaded
  EXPECT_EQ("before", load(6));     // the text ends at the comment
  EXPECT_EQ("*** 7 ***", load(7));
  // The cache: format, version, hash, count, then the entries by ID.
  const std::string cache = readFile(cachePath());
  ASSERT_GE(cache.size(), 16u);
  u32 header[4];
  std::memcpy(header, cache.data(), sizeof header);
  EXPECT_EQ(2u, header[0]);
  EXPECT_EQ(0x00080502u, header[1]);
  u32 hash = 0;
  ASSERT_EQ(1, getHashOfVersionsTxt(&hash));
  EXPECT_EQ(hash, header[2]);
  EXPECT_EQ(3u, header[3]);
  u32 firstID = 0;
  std::memcpy(&firstID, cache.data() + 16, 4);
  EXPECT_EQ(3u, firstID);
}

TEST_F(ResourceStringsTest, AValidCacheIsUsedAndATouchedXMLRebuildsIt) {
  { CResourceStrings built(&record, 1); }
  age(cachePath(), 5);
  writeFile(xmlPath(), "<!DOCTYPE strings><strings><string id=\"5\">new</string></strings>");
  age(xmlPath(), -5);
  CXString text;
  CResourceStrings cached(&record, 1);
  cached.loadString(5, &text);
  EXPECT_EQ("five\\nlines", utf8(text));  // from the cache; the CR comes in loadRsrc
  age(xmlPath(), 20);                     // touched after the cache
  CResourceStrings rebuilt(&record, 1);
  rebuilt.loadString(5, &text);
  EXPECT_EQ("new", utf8(text));
}

TEST_F(ResourceStringsTest, ADamagedCacheFallsBackToTheXML) {
  { CResourceStrings built(&record, 1); }
  const std::string good = readFile(cachePath());
  const std::vector<std::string> damaged = {
      good.substr(0, 10),                                                    // short header
      good.substr(0, good.size() - 3),                                       // short entry
      std::string(good).replace(4, 4, std::string("\1\0\0\0", 4)),           // another version
      std::string(good).replace(12, 4, std::string("\xff\xff\xff\x7f", 4)),  // huge count
      std::string(good).replace(20, 4, std::string("\xff\xff\xff\xff", 4)),  // huge length
      std::string(good).replace(24, 4, std::string("\x40\0\0\0", 4)),        // unit count off
  };
  for (const std::string& bytes : damaged) {
    writeFile(cachePath(), bytes);
    age(cachePath(), 30);
    CXString text;
    CResourceStrings list(&record, 1);
    EXPECT_TRUE(list.loadString(3, &text));
    EXPECT_EQ("Velmora by Orvan", utf8(text));
    EXPECT_EQ(3u, list.size());
  }
}

TEST_F(ResourceStringsTest, AMissingOrForeignXMLGivesTheErrorFormForEveryID) {
  for (const char* xml : {"", "<strings><string id=\"5\">x</string></strings>",
                          "<!DOCTYPE other><strings><string id=\"5\">x</string></strings>", "<broken"}) {
    writeFile(xmlPath(), xml);
    CResourceStrings list(&record, 1);
    CXString text;
    EXPECT_FALSE(list.loadString(5, &text));
    EXPECT_EQ("*** 5 ***", utf8(text));
  }
}

TEST_F(ResourceStringsTest, OneListPerModuleAndLanguageOnceRead) {
  std::filesystem::remove(xmlPath());
  EXPECT_EQ("*** 3 ***", load(3));
  writeFile(xmlPath(), kStrings);  // a resource that was missing is read later
  EXPECT_EQ("Velmora by Orvan", load(3));
  writeFile(xmlPath(), "<!DOCTYPE strings><strings><string id=\"3\">changed</string></strings>");
  age(xmlPath(), 60);
  EXPECT_EQ("Velmora by Orvan", load(3));  // the list read stays
  EXPECT_EQ("five\rlines", load(5));
}

TEST_F(ResourceStringsTest, BeforeTheCacheTextsNameTheModule) {
  xStringExit();
  EXPECT_EQ("TestMod: *** 201 ***", load(201));
  CXString text;
  text.loadRsrc(getBaseLibraryRsrcFile(), 201, 0);
  EXPECT_EQ("OrvanLib: *** 201 ***", utf8(text));
}

TEST_F(ResourceStringsTest, ResourcesFallBackToEnglishThenToTheBundleFolder) {
  std::filesystem::remove_all(folder.path("lib/TestMod.lproj/en"));
  writeFile(folder.path("lib/TestMod.lproj/Strings.xml"), kStrings);
  int inOwnLanguage = 1;
  CXString found;
  ASSERT_EQ(1, openResourceFile(CXString("Strings.xml"), record.path, 7, &inOwnLanguage, &found));
  EXPECT_EQ(folder.path("lib/TestMod.lproj/Strings.xml"), utf8(found));
  EXPECT_EQ(0, inOwnLanguage);
  EXPECT_EQ(0, openResourceFile(CXString("None.xml"), record.path, 7, nullptr, nullptr));
  EXPECT_EQ("Velmora by Orvan", load(3));
}

TEST(ResourceFiles, PathsFollowTheBundleLayout) {
  const std::string root = getAppFolderPath();
  struct Case {
    std::string module, name, expected;
  };
  const Case cases[] = {
      {root + "/lib/libOrvanLib.so", "Strings.xml", root + "/lib/OrvanLib.lproj/en/Strings.xml"},
      {root + "/lib/libOrvanLib.so.1", "Strings.xml", root + "/lib/OrvanLib.lproj/en/Strings.xml"},
      {root + "/bin/velmorad", "Strings.xml", root + "/bin/VelmoraServer.lproj/en/Strings.xml"},
      {root + "/bin/velmorarad", "Strings.xml", root + "/bin/Steward.lproj/en/Strings.xml"},
      {root + "/lib/Components/VlDBEngine.so", "Strings.XML", root + "/lib/Components/VlDBEngine.lproj/en/Strings.XML"},
      {"noslash", "Strings.xml", "noslash"},
  };
  for (const Case& c : cases) {
    CXString fileSpec;
    ASSERT_EQ(1, getResourceFileSpec(CXString(c.name.c_str()), CXString(c.module.c_str()), 1, 1, 1, &fileSpec));
    EXPECT_EQ(c.expected, utf8(fileSpec)) << c.module;
  }
}

TEST(ResourceFiles, ACachePathLiesBelowTheRootsCacheFolderWhichIsCreated) {
  TestFolder module;
  const std::string root = getAppFolderPath();
  CXString fileSpec;
  ASSERT_EQ(1, getResourceFileSpec(CXString("Strings.res"), CXString((module.root() + "/lib/libX.so").c_str()), 1, 1, 1,
                                   &fileSpec));
  const std::string folder = root + "/Cache" + module.root() + "/lib/X.lproj/en";
  EXPECT_EQ(folder + "/Strings.res", utf8(fileSpec));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  std::filesystem::remove_all(root + "/Cache" + module.root());
}

class FieldNamesTest : public XMLTest {};

TEST_F(FieldNamesTest, PredefinedFieldsHaveNamesAndMissingKeysNone) {
  xStringInit();
  CXString name;
  name.loadFieldNameRsrc(g_fidUser, 1);
  EXPECT_FALSE(name.isEmpty());
  CXString out("kept");
  EXPECT_EQ(0, loadFieldNameFromRsrc(CXString("{no-such-key}"), 1, &out));
  EXPECT_EQ("kept", utf8(out));
  name.loadStringEnumRsrc(g_fidUser, 3, 1);  // the key {...}_3 has no name
  EXPECT_TRUE(name.isEmpty());
  xStringExit();
}

// The base library's resources taken from a folder of the test's own, with
// the field names the test writes there; the names are read afresh for
// each case.
class OwnFieldNamesTest : public XMLTest {
 protected:
  void SetUp() override {
    XMLTest::SetUp();
    ASSERT_TRUE(folder.ok());
    std::filesystem::create_directories(folder.path("lib/OrvanLib.lproj/en"));
    savedPath = getBaseLibraryRsrcFile()->path;
    getBaseLibraryRsrcFile()->path = folder.path("lib/libOrvanLib.so").c_str();
    xStringExit();
  }
  void TearDown() override {
    xStringExit();
    getBaseLibraryRsrcFile()->path = savedPath;
    XMLTest::TearDown();
  }
  void writeNames(const std::string& entries) {
    writeFile(folder.path("lib/OrvanLib.lproj/en/FieldNames.Strings.xml"),
              "<?xml version=\"1.0\"?>\n<!DOCTYPE strings>\n<strings>\n" + entries + "</strings>\n");
  }
  static std::string fieldName(const _GUID& field) {
    CXString name;
    name.loadFieldNameRsrc(field, 1);
    return utf8(name);
  }
  static std::string enumName(const _GUID& field, unsigned value) {
    CXString name;
    name.loadStringEnumRsrc(field, value, 1);
    return utf8(name);
  }

  TestFolder folder;
  CXString savedPath;
};

TEST_F(OwnFieldNamesTest, AnEntryWithoutContentIsSkipped) {
  const std::string user = utf8(CXString(g_fidUser));
  writeNames("<string id=\"" + user +
             "\">User</string>\n<string id=\"{empty}\"/>\n<string id=\"{also-empty}\"></string>\n" + "<string id=\"" +
             user + "_3\">Third</string>\n<string id=\"{after}\">After</string>\n");
  EXPECT_EQ("User", fieldName(g_fidUser));
  EXPECT_EQ("Third", enumName(g_fidUser, 3));
  EXPECT_EQ("", enumName(g_fidUser, 4));
  CXString out("kept");
  EXPECT_EQ(1, loadFieldNameFromRsrc(CXString("{after}"), 1, &out));
  EXPECT_EQ("After", utf8(out));
  EXPECT_EQ(0, loadFieldNameFromRsrc(CXString("{empty}"), 1, &out));
  EXPECT_EQ("After", utf8(out));
}

TEST_F(OwnFieldNamesTest, AMissingFileGivesEmptyNamesUntilTheCacheIsEmptied) {
  EXPECT_EQ("", fieldName(g_fidUser));
  EXPECT_EQ(0u, takeError());
  // The language stays without names for the life of the cache, also once
  // the file exists; emptying the cache reads the file.
  writeNames("<string id=\"" + utf8(CXString(g_fidUser)) + "\">User</string>\n");
  EXPECT_EQ("", fieldName(g_fidUser));
  xStringExit();
  EXPECT_EQ("User", fieldName(g_fidUser));
}

// ---- Other resource helpers

TEST_F(XMLTest, TheTitleIsTheFirstTitleElementWithText) {
  const struct {
    const char* xml;
    int found;
    const char* title;
  } cases[] = {
      {"<page><title>  A b\n</title><title>second</title></page>", 1, "A b"},
      {"<page><title/><title>second</title></page>", 1, "second"},
      {"<page><head><title>nested</title></head></page>", 0, ""},
      {"<page/>", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    CInterfacePtr<IDOMDocument> document;
    ASSERT_EQ(1, xmlBufferToDocument(c.xml, u32(strlen(c.xml)), &document));
    CXString title("old");
    EXPECT_EQ(c.found, getTitleElement(document, &title));
    EXPECT_EQ(c.title, utf8(title));
  }
}

TEST(ResourceHelpers, TheInstallationFolderNameIsAStableDigest) {
  const std::string name = utf8(getMD5edApplicationFolder());
  ASSERT_EQ(32u, name.size());
  EXPECT_EQ(std::string::npos, name.find_first_not_of("0123456789abcdef"));
  EXPECT_EQ(name, utf8(getMD5edApplicationFolder()));
}

}  // namespace

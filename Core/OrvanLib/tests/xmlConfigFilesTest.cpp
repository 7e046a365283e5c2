/*
 * Checks how configuration files are found, read and written below a folder of the test's own. The
 * fixture makes two folders, and its read helper hands both to the reader and turns the outcome
 * into a string, so a failed read can be compared like a document. Errors are checked through
 * takeError after a call, and listing shows whether a refused call left anything on disk.
 */
#include "xmlConfigFiles.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestErrors.h"
#include "XMLTestSupport.h"
#include "ofiFiles.h"
#include "runtime/xmlConfigFilesInternal.h"

namespace {

// A configuration folder and a user configuration folder of the test's own.
class XMLConfigFiles : public XMLTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first; the folders are then made before a test body runs, so
    // tests can write into both straight away.
    XMLTest::SetUp();
    folder = root.path("conf");
    userFolder = root.path("user");
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(userFolder);
  }

  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the next read. An existing file is replaced, as the user's settings.xml is below.
  static void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  // The document read by name, described; "none" when reading fails.
  std::string read(const char* name, int userFirst) {
    CInterfacePtr<IDOMDocument> document;
    if (!xmlReadConfigFileIn(userFolder.c_str(), folder.c_str(), name, userFirst, &document)) return "none";
    return describe(document);
  }
  // Everything in the test's folders.
  std::string listing() const {
    // Only names relative to the root are collected. A created or removed file changes the result,
    // changed contents do not.
    std::string names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
      names += entry.path().string().substr(root.path().size()) + ";";
    }
    return names;
  }

  TestFolder root;
  std::string folder, userFolder;
};

TEST_F(XMLConfigFiles, TheUserFileComesFirstOnlyWhenAskedFor) {
  writeFile(folder + "/settings.xml", "<conf/>");
  EXPECT_EQ("<conf></conf>", read("settings.xml", 1));  // no user file: no error either
  EXPECT_EQ(0u, takeError());

  writeFile(userFolder + "/settings.xml", "<user/>");
  EXPECT_EQ("<user></user>", read("settings.xml", 1));
  EXPECT_EQ("<conf></conf>", read("settings.xml", 0));

  // A user file that does not parse counts like a missing one: the reader goes on to the other
  // folder and leaves no error behind.
  writeFile(userFolder + "/settings.xml", "<broken>");
  EXPECT_EQ("<conf></conf>", read("settings.xml", 1));
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ("none", read("missing.xml", 1));
}

TEST_F(XMLConfigFiles, OnlyPlainFileNamesAreAccepted) {
  writeFile(root.path("outside.xml"), "<outside/>");
  const std::string before = listing();
  CInterfacePtr<IDOMDocument> document = parsed("<new/>");
  // Any ".." refuses a name, even inside "a..b.xml", where it climbs nowhere. The first name
  // points at a file that exists, so its failure cannot come from a missing file.
  for (const char* name : {"../outside.xml", "sub/file.xml", "..", "a..b.xml", "/etc/passwd"}) {
    EXPECT_EQ("none", read(name, 1)) << name;
    EXPECT_EQ(u32(kofiErrBadArgument), takeError()) << name;
    EXPECT_EQ(0, xmlWriteConfigFileIn(folder.c_str(), document, name)) << name;
    EXPECT_EQ(u32(kofiErrBadArgument), takeError()) << name;
  }
  EXPECT_EQ(before, listing());
}

TEST_F(XMLConfigFiles, APathOf1024BytesFailsWithoutTouchingAnyFile) {
  // A folder deep enough that the longest accepted name is still short.
  std::string deep = folder;
  while (deep.size() < 900) deep += "/" + std::string(50, 'd');
  std::filesystem::create_directories(deep);
  // The folder ends between 900 and 950 bytes long, provided it starts below 900, since each step
  // adds 51. With the slash that leaves 72 to 122 characters for the name.
  const size_t longest = size_t(kofiPathBufferSize) - 2 - deep.size() - 1;  // path of 1023 bytes
  const std::string fits(longest, 'n'), tooLong(longest + 1, 'n');
  CInterfacePtr<IDOMDocument> document = parsed("<r/>");

  const std::string before = listing();
  EXPECT_EQ(0, xmlWriteConfigFileIn(deep.c_str(), document, tooLong.c_str()));
  EXPECT_EQ(u32(kofiErrBadArgument), takeError());
  EXPECT_EQ(before, listing());
  EXPECT_EQ(1, xmlWriteConfigFileIn(deep.c_str(), document, fits.c_str()));
  EXPECT_TRUE(std::filesystem::exists(deep + "/" + fits));

  CInterfacePtr<IDOMDocument> reread;
  EXPECT_EQ(0, xmlReadConfigFileIn(deep.c_str(), deep.c_str(), tooLong.c_str(), 1, &reread));
  EXPECT_EQ(1, xmlReadConfigFileIn(deep.c_str(), deep.c_str(), fits.c_str(), 1, &reread));
  // The refused read above leaves its error set; it is cleared here.
  uerResetError();
}

TEST_F(XMLConfigFiles, AWrittenFileReadsBackIndented) {
  CInterfacePtr<IDOMDocument> document = parsed("<r><a x='1'>t</a></r>");
  ASSERT_EQ(1, xmlWriteConfigFileIn(userFolder.c_str(), document, "written.xml"));
  // The indentation comes back as text nodes: a break and one tab before the child, a break before
  // the root's end tag. The text 't' gains nothing, because its element holds no elements.
  EXPECT_EQ("'\r\r'<r>'\r\t'<a x=\"1\">'t'</a>'\r'</r>", read("written.xml", 1));
}

}  // namespace

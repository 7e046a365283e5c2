// The folders of the options store and their names (OptionsFolders.h):
// the file-name escape with its shortening, the UID form, the users' and
// roles' folders below a private configuration folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IFileRef.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "options/OptionsFolders.h"

namespace {

// Checks how names and UIDs become folder names, first on plain strings and then on disk. The
// string tests run tables through escapeForFileName() and splitUserOrRoleUID(). The disk tests
// point the configuration folder at a temporary folder, call the functions that create, delete and
// rename user and role folders, and look at the result through the file system. Return values
// alone would not do there, since several calls succeed without changing anything.
std::string text(const CXString& value) { return value.getUTF8String(); }

std::string pathOf(IFileRef* ref) {
  CXString path;
  // A null reference or a failed path query gives an empty string, which matches no expected path.
  return ref && !comFailed(ref->getNativePath(&path)) ? text(path) : std::string();
}

TEST(OptionsFolders, NamesEscapeByteByByteAndLongNamesShortenToSixtyThreeCharacters) {
  struct Case {
    std::string name;
    bool shorten;
    std::string folder;  // empty: checked by shape below
  };
  const std::string seventy(70, 'A');
  const std::string sixtyTwo(62, 'b');
  // "A B/C" is lower-cased and its space (0x20) and slash (0x2f) become %20 and %2f, giving
  // "a%20b%2fc". The 62-character name stays whole even with shortening on, while the 70-character
  // one is cut only when shortening is asked for.
  const Case cases[] = {
      {"A B/C", true, "a%20b%2fc"},
      {"J\xC3\xBCrg", true, "j%c3%bcrg"},  // each byte of a non-ASCII letter, lower case
      {"keep-_.!~'()", true, "keep-_.!~'()"},
      {sixtyTwo, true, sixtyTwo},
      {seventy, false, std::string(70, 'a')},
      {seventy, true, ""},
  };
  for (const Case& c : cases) {
    CXString escaped;
    ASSERT_EQ(1, escapeForFileName(CXString(c.name.c_str()), c.shorten, &escaped));
    if (!c.folder.empty()) {
      EXPECT_EQ(c.folder, text(escaped)) << c.name;
      continue;
    }
    const std::string folder = text(escaped);
    // A shortened name has a fixed shape: the first 30 characters, an underscore and 32
    // hexadecimal digits, 30 + 1 + 32 = 63.
    ASSERT_EQ(63u, folder.size());
    EXPECT_EQ(std::string(30, 'a') + "_", folder.substr(0, 31));
    EXPECT_EQ(std::string::npos, folder.find_first_not_of("0123456789abcdef", 31));
  }
}

TEST(OptionsFolders, UIDsNeedTheirPrefixGuidAndSeparator) {
  const std::string good = std::string(kBuiltInUserUIDPrefix) + "anna";
  struct Case {
    std::string uid;
    bool valid;
  };
  // A UID is a letter U or R, a colon, a 38-character GUID with its braces, and a second colon at
  // index 40, followed by the name. Cutting at 40 characters therefore drops that colon.
  const Case cases[] = {
      {good, true},
      {"R" + good.substr(1), true},
      {good.substr(0, 40), false},                        // 40 characters
      {good.substr(0, 40) + "-anna", false},              // no ':' at 40
      {"X" + good.substr(1), false},
      {"U-" + good.substr(2), false},
  };
  for (const Case& c : cases) {
    CXString guid;
    CXString name;
    EXPECT_EQ(c.valid ? 1 : 0, splitUserOrRoleUID(CXString(c.uid.c_str()), &guid, &name)) << c.uid;
    // An accepted UID must leave no error behind, and a rejected one must leave error 6.
    EXPECT_EQ(c.valid ? 0u : 6u, takeError()) << c.uid;
  }
  CXString guid;
  CXString name;
  ASSERT_EQ(1, splitUserOrRoleUID(CXString(good.c_str()), &guid, &name));
  EXPECT_EQ("{98ca1422-0171-4d1d-8b84-8cdda4ab70ae}", text(guid));
  EXPECT_EQ("anna", text(name));
  EXPECT_EQ(1, getUserNameFromBuildInUserUID(CXString(good.c_str()), &name));
  // This UID is well formed but carries another GUID, so it names no built-in user.
  EXPECT_EQ(0, getUserNameFromBuildInUserUID(CXString("U:{1b6c0d2e-3f4a-4b5c-8d6e-7f8091a2b3c4}:x"), &name));
  EXPECT_EQ("Collections.pack", text(getBinFilename(CXString("Collections.xml"))));
  EXPECT_EQ("LRU.pack", text(getBinFilename(CXString("LRU.xml"))));
}

// The configuration folder is shared by the whole process, so TearDown() resets it and later tests
// do not inherit a path into a deleted folder.
class OptionsFoldersOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    setOptionsConfigurationFolder(folder.root().c_str());
  }
  void TearDown() override { setOptionsConfigurationFolder(nullptr); }
  bool exists(const std::string& relative) const { return std::filesystem::exists(folder.path(relative)); }

  TestFolder folder;
};

TEST_F(OptionsFoldersOnDisk, TheDefaultUserLivesBelowItsEscapedGuidAndLowerCasedName) {
  const std::string uid = std::string(kBuiltInUserUIDPrefix) + kDefaultUserName;
  CInterfacePtr<IFileRef> missing;
  bool created = true;
  // Without the create flag a folder that does not exist yet is a failure. The same lookup
  // succeeds further down, once the folder is there, and then reports `created` as false.
  EXPECT_EQ(0, getOptionsUserRef(CXString(uid.c_str()), CXString(""), false, &missing, &created));
  uerResetError();
  CInterfacePtr<IFileRef> file;
  ASSERT_EQ(1, getOptionsUserRef(CXString(uid.c_str()), CXString("LRU.xml"), true, &file, &created));
  EXPECT_TRUE(created);
  const std::string user = "Options/Users/%7b98ca1422-0171-4d1d-8b84-8cdda4ab70ae%7d/defaultuser";
  EXPECT_TRUE(exists(user));
  EXPECT_EQ(folder.resolvedRoot() + "/" + user + "/LRU.xml", pathOf(file));
  EXPECT_EQ(1, getOptionsUserRef(CXString(uid.c_str()), CXString(""), false, &file, &created));
  EXPECT_FALSE(created);
  // Nothing earlier in this test made the server folder; asking for it with an empty file name
  // creates it.
  EXPECT_EQ(1, getOptionsServerRef(CXString(""), &file));
  EXPECT_TRUE(exists("Options/Server"));
}

TEST_F(OptionsFoldersOnDisk, RoleFoldersGoOnlyWhenHiddenEntriesAloneAreLeft) {
  const char* const role = "R:{1b6c0d2e-3f4a-4b5c-8d6e-7f8091a2b3c4}:Editors";
  // A role's whole UID is escaped into a single folder name, with ":" as %3a and the braces as %7b
  // and %7d. A user's folder instead has one level for the GUID and one for the name.
  const std::string roleFolder = "Options/Roles/r%3a%7b1b6c0d2e-3f4a-4b5c-8d6e-7f8091a2b3c4%7d%3aeditors";
  ASSERT_EQ(1, createRoleDirectoryLocal(CXString(role)));
  ASSERT_TRUE(exists(roleFolder));
  folder.writeFile(roleFolder + "/.DS_Store", "x");
  folder.writeFile(roleFolder + "/Collections.xml", "x");
  // Keeping the folder because of Collections.xml is no error, so the call returns 1 and only the
  // folder itself shows the outcome.
  EXPECT_EQ(1, deleteRoleDirectoryLocal(CXString(role)));
  EXPECT_TRUE(exists(roleFolder));
  std::filesystem::remove(folder.path(roleFolder + "/Collections.xml"));
  EXPECT_EQ(1, deleteRoleDirectoryLocal(CXString(role)));
  EXPECT_FALSE(exists(roleFolder));
  // Deleting what is gone still succeeds.
  EXPECT_EQ(1, deleteRoleDirectoryLocal(CXString(role)));
}

TEST_F(OptionsFoldersOnDisk, RenamingARoleFolderOntoAnExistingOneChangesNothing) {
  const char* const from = "R:{1b6c0d2e-3f4a-4b5c-8d6e-7f8091a2b3c4}:Editors";
  const char* const to = "R:{1b6c0d2e-3f4a-4b5c-8d6e-7f8091a2b3c4}:Writers";
  const std::string fromFolder = "Options/Roles/r%3a%7b1b6c0d2e-3f4a-4b5c-8d6e-7f8091a2b3c4%7d%3aeditors";
  const std::string toFolder = "Options/Roles/r%3a%7b1b6c0d2e-3f4a-4b5c-8d6e-7f8091a2b3c4%7d%3awriters";
  ASSERT_EQ(1, createRoleDirectoryLocal(CXString(from)));
  ASSERT_EQ(1, createRoleDirectoryLocal(CXString(to)));
  folder.writeFile(fromFolder + "/Collections.xml", "from");
  // The target folder is empty, yet its existence alone stops the rename. The call still returns
  // 1, so callers cannot tell from the result whether anything moved.
  EXPECT_EQ(1, renameRoleDirectoryLocal(CXString(from), CXString(to)));
  EXPECT_EQ("from", TestFolder::read(folder.path(fromFolder + "/Collections.xml")));
  EXPECT_FALSE(exists(toFolder + "/Collections.xml"));
  // With the target gone the same call moves the folder together with its content.
  std::filesystem::remove_all(folder.path(toFolder));
  EXPECT_EQ(1, renameRoleDirectoryLocal(CXString(from), CXString(to)));
  EXPECT_EQ("from", TestFolder::read(folder.path(toFolder + "/Collections.xml")));
  EXPECT_FALSE(exists(fromFolder));
}

}  // namespace

// The catalog's name from its file (CatalogNames.h), on catalogs made by
// the engine.

#include <gtest/gtest.h>

#include <filesystem>

#include "tables/CatalogNames.h"
#include "serverroot/MigrationTestSupport.h"
#include "TestErrors.h"

namespace {

class CatalogNamesTest : public MigrationTest {
 protected:
  std::string storedName(IDatabase* db) {
    CXString name;
    EXPECT_EQ(kcomSuccess, db->getName(&name));
    return utf8Of(name);
  }
};

TEST_F(CatalogNamesTest, AnUnnamedCatalogIsNamedAfterItsFileAndStoredOnlyWhenAsked) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"data/Catalogs/Photos.vkf", "Photos.vkf"},
      {"srv/etc/Users.vkf", "$Users"},
      // The text after the backslash in the folder's name is taken.
      {"odd\\share/UsersAndGroups.VKF", "$UsersAndGroups"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::filesystem::create_directories(std::filesystem::path(folder.path(c.path)).parent_path());
    IDatabase* db = newCatalog(c.path);
    ASSERT_TRUE(db);
    ASSERT_EQ(kcomSuccess, db->setName(CXString("")));
    CXString name("before");
    ducGetNonEmptyCatalogName(db, &name, 0);
    EXPECT_EQ(c.name, utf8Of(name));
    EXPECT_EQ("", storedName(db));
    ducGetNonEmptyCatalogName(db, nullptr, 1);
    EXPECT_EQ(c.name, storedName(db));
    EXPECT_EQ(0u, takeError());
  }
}

TEST_F(CatalogNamesTest, ANamedCatalogKeepsItsName) {
  IDatabase* db = newCatalog();
  ASSERT_EQ(kcomSuccess, db->setName(CXString("Holiday")));
  CXString name;
  ducGetNonEmptyCatalogName(db, &name, 1);
  EXPECT_EQ("Holiday", utf8Of(name));
  EXPECT_EQ("Holiday", storedName(db));
}

// A closed catalog has no file to name it after: the name read stays, nothing
// is stored and no error is left on the thread.
TEST_F(CatalogNamesTest, ACatalogWithoutItsFileKeepsItsEmptyNameAndLeavesNoError) {
  IDatabase* db = newCatalog();
  ASSERT_EQ(kcomSuccess, db->setName(CXString("")));
  ASSERT_EQ(kcomSuccess, db->close());
  uerResetError();
  CXString name("before");
  ducGetNonEmptyCatalogName(db, &name, 1);
  EXPECT_EQ("", utf8Of(name));
  EXPECT_EQ(0u, takeError());
}

}  // namespace

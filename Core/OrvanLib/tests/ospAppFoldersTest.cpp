// The application folders are computed once per process, so each case runs
// in a process of its own (ctest starts one per case).

#include "ospAppFolders.h"

#include <limits.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CXString.h"
#include "TestFolder.h"
#include "ofiFiles.h"
#include "updProductInfo.h"

namespace {

class AppFolders : public testing::Test {
 protected:
  void SetUp() override {
    static bool ranBefore = false;
    if (ranBefore) GTEST_SKIP() << "one case per process: the folders are already computed";
    ranBefore = true;
    ASSERT_TRUE(folder.ok());
    root = folder.resolvedRoot() + "/Apps/V";
    folder.makeFolder("Apps");
    folder.makeFolder("Apps/V");
    folder.makeFolder("Apps/V/bin");
    folder.writeFile("Apps/V/bin/tool", "", 0755);
  }

  // Starts the file layer as the program root/bin/tool of a server or not.
  void start(bool server) {
    tProductInfo product = {};
    product.isServer = server ? 1 : 0;
    updSetInfo(&product);
    ASSERT_EQ(1, ofiInit((root + "/bin/tool").c_str()));
  }
  void make(const char* name) { folder.makeFolder(std::string("Apps/V/") + name); }
  bool exists(const char* name) const {
    struct stat info;
    return stat((root + "/" + name).c_str(), &info) == 0;
  }
  static std::string text(const CXString& value) { return value.getCharBuf(); }

  TestFolder folder;
  std::string root;
};

TEST_F(AppFolders, AClientUsesConfAndVar) {
  make("conf-server");
  make("var-server");
  start(false);
  EXPECT_EQ(root, getAppFolderPath());
  EXPECT_EQ(root + "/conf", ospGetConfDir());
  EXPECT_EQ(root + "/conf", ospGetUserConfDir());
  EXPECT_FALSE(exists("var"));
  EXPECT_EQ(root + "/var/registry", ospGetRegistryPath());
  struct stat info;
  ASSERT_EQ(0, stat((root + "/var").c_str(), &info));  // created for the registry
  EXPECT_EQ(mode_t(0700), info.st_mode & 0777);        // the registry and the logs are the installation's own
  EXPECT_EQ(root + "/var", ospGetAppDataDir());
  EXPECT_EQ(root + "/var/logs", ospGetLogsDir());
  ASSERT_EQ(0, stat((root + "/var/logs").c_str(), &info));  // made before its first use
  EXPECT_EQ(mode_t(0700), info.st_mode & 0777);
  EXPECT_EQ(root + "/etc", ospGetEtcDir());
  EXPECT_EQ(root + "/lib", ospGetLibDir());
  EXPECT_EQ(root, ospGetCatalogsDir());  // neither catalogs nor Catalogs

  CXString path;
  EXPECT_EQ(1, ospGetAssetsDir(&path));
  EXPECT_EQ(root + "/Assets", text(path));
  EXPECT_EQ(1, ospGetUpdateDir(&path));
  EXPECT_EQ(root + "/Updates", text(path));
}

TEST_F(AppFolders, AServerUsesItsOwnFoldersWhenTheyExist) {
  make("conf-server");
  make("var-server");
  start(true);
  EXPECT_EQ(root + "/conf-server", ospGetConfDir());
  EXPECT_EQ(root + "/var-server/registry", ospGetRegistryPath());
  EXPECT_FALSE(exists("var"));
  EXPECT_EQ(root + "/var/logs", ospGetLogsDir());
  EXPECT_EQ(root + "/var", ospGetAppDataDir());
  EXPECT_TRUE(exists("var"));
}

TEST_F(AppFolders, AServerWithoutItsOwnFoldersUsesConfAndVar) {
  start(true);
  EXPECT_EQ(root + "/conf", ospGetConfDir());
  EXPECT_EQ(root + "/var/registry", ospGetRegistryPath());
  EXPECT_TRUE(exists("var"));
}

// The logs name users, paths and queries: their folder is made before its
// first use for its user alone, and one that others may enter or write is
// closed to them, so that nobody else can put a link where a log goes.
TEST_F(AppFolders, TheLogsFolderIsMadeForItsUserAlone) {
  make("var");
  make("var/logs");
  ASSERT_EQ(0, chmod((root + "/var/logs").c_str(), 0777));
  start(true);
  EXPECT_EQ(root + "/var/logs", ospGetLogsDir());
  struct stat info;
  ASSERT_EQ(0, stat((root + "/var/logs").c_str(), &info));
  EXPECT_EQ(mode_t(0700), info.st_mode & 0777);
}

TEST_F(AppFolders, LowerCaseCatalogsComeFirst) {
  make("catalogs");
  make("Catalogs");
  start(false);
  EXPECT_EQ(root + "/catalogs", ospGetCatalogsDir());
}

TEST_F(AppFolders, CapitalisedCatalogsComeNext) {
  make("Catalogs");
  start(false);
  EXPECT_EQ(root + "/Catalogs", ospGetCatalogsDir());
}

TEST_F(AppFolders, EachFolderIsComputedOnce) {
  start(true);
  const char* catalogs = ospGetCatalogsDir();
  EXPECT_EQ(root, catalogs);
  EXPECT_EQ(root + "/conf", ospGetConfDir());
  make("catalogs");
  make("conf-server");
  EXPECT_EQ(catalogs, ospGetCatalogsDir());  // the same buffer, the same answer
  EXPECT_EQ(root, ospGetCatalogsDir());
  EXPECT_EQ(root + "/conf", ospGetConfDir());
}

TEST_F(AppFolders, TemporaryFilesLiveInTmp) {
  CXString path("unchanged");
  struct stat info;
  const bool tmpIsFolder = stat("/tmp", &info) == 0 && S_ISDIR(info.st_mode);
  EXPECT_EQ(tmpIsFolder ? 1 : 0, ospGetTempDir(0, &path));
  EXPECT_EQ(tmpIsFolder ? "/tmp" : "unchanged", text(path));
}

}  // namespace

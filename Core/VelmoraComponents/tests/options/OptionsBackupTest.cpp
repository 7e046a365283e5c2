// The options store's backup (OptionsBackup.cpp) in a server process with
// a local session, whose asset-store manager hands out a ZIP packer that
// writes real archives: which files the archive holds and under which
// names, the pending changes in it, and a missing packer.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IFileRef.h"
#include "IPack.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "assetstoremgr/PlacedModules.h"
#include "comsComponentsFactory.h"
#include "options/OptionsFiles.h"
#include "options/OptionsFolders.h"
#include "options/OptionsMgr.h"
#include "options/OptionsTestSupport.h"
#include "options/ZipPackerDouble.h"
#include "runtime/comRegistryInternal.h"
#include "serverroot/ServerProcessTestSupport.h"

namespace {

const char kJobPath[] = "/SSET/BacJ/[SNam]:[Nightly]";

// The packer adds the files in the order of the folder walk.
std::vector<std::string> sortedEntries(const std::string& archive) {
  std::vector<std::string> names = zipEntries(archive);
  std::sort(names.begin(), names.end());
  return names;
}

class OptionsBackupTest : public ServerProcessTest {
 protected:
  // Runs `body` over a store of the options folder "conf/Options" holding
  // the shared backup jobs (with their binary cache) and one user's
  // recently-used list, with the packer's manager served.
  void withStore(const std::function<void(COptionsMgr* store, ServedBackupAssetStoreMgr& served)>& body) {
    inServerProcess([&] {
      ServedBackupAssetStoreMgr served;
      withStoreIn([&](COptionsMgr* store) { body(store, served); });
    });
  }
  // The same store where the session's own asset-store manager serves, with
  // the built ZIP packer and POSIX file store in the installation's library
  // folder.
  void withStoreOfTheRealPacker(const std::function<void(COptionsMgr* store)>& body) {
    inServerProcess([&] {
      const std::filesystem::path stores = pathOf("lib/AssetStores");
      std::filesystem::create_directories(stores);
      placeModule(POSIX_FILE_STORE_MODULE, stores);
      placeModule(ZIP_PACKER_MODULE, stores);
      comregSetLibraryFolder(pathOf("lib").c_str());
      CInterfacePtr<CVelmoraSession> session;
      ASSERT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session));
      session->clearAllAppEnvs();
      withStoreIn(body);
      session->clearAllAppEnvs();
    });
  }
  void withStoreIn(const std::function<void(COptionsMgr* store)>& body) {
    setOptionsConfigurationFolder(pathOf("conf").c_str());
    CInterfacePtr<IFileRef> jobs;
    ASSERT_EQ(1, getOptionsServerRef(CXString("BackupJobs.xml"), &jobs));
    ASSERT_EQ(1, saveToFile(setListOf({namedSet("Nightly", 1)}), jobs));
    writeFile("conf/Options/Users/{5e1f0c3a}/clerk/LRU.xml", "<Pack/>");
    std::filesystem::create_directories(pathOf("backups"));
    COptionsMgr* const store = new COptionsMgr;
    body(store);
    store->ExternalRelease();
    setOptionsConfigurationFolder(nullptr);
  }
  int backUp(COptionsMgr* store, const char* zipName) {
    CInterfacePtr<IFileRef> destination;
    return folderRef(pathOf("backups"), &destination) && store->backup(destination, CXString(zipName));
  }
};

TEST_F(OptionsBackupTest, TheArchiveHoldsTheXMLFilesBelowOptionsAsTheyAreInMemory) {
  withStore([&](COptionsMgr* store, ServedBackupAssetStoreMgr&) {
    ASSERT_TRUE(std::filesystem::exists(pathOf("conf/Options/Server/BackupJobs.pack")));
    ASSERT_EQ(1, store->saveOptionsPackLocal(nullptr, CXString(kJobPath), namedSet("Nightly", 7)));
    ASSERT_EQ(1, backUp(store, "options.zip")) << takeError();
    const std::string archive = pathOf("backups/options.zip");
    EXPECT_EQ((std::vector<std::string>{"Options/Server/BackupJobs.xml", "Options/Users/{5e1f0c3a}/clerk/LRU.xml"}),
              sortedEntries(archive));
    // The pending change reached the file before it was packed.
    EXPECT_TRUE(store->unsavedPaths().empty());
    EXPECT_EQ(fileText("conf/Options/Server/BackupJobs.xml"), zipEntryText(archive, "Options/Server/BackupJobs.xml"));
    COptionsMgr* const reader = new COptionsMgr;
    CInterfacePtr<IPack> set;
    ASSERT_EQ(1, reader->loadOptionsPackLocal(nullptr, CXString(kJobPath), &set));
    EXPECT_EQ(7, setValueOf(set));
    reader->ExternalRelease();

    // A name in upper case counts; other files and the caches do not.
    writeFile("conf/Options/Roles/clerks/Shared.XML", "<Pack/>");
    writeFile("conf/Options/Server/readme.txt", "-");
    ASSERT_EQ(1, backUp(store, "again.zip")) << takeError();
    EXPECT_EQ((std::vector<std::string>{"Options/Roles/clerks/Shared.XML", "Options/Server/BackupJobs.xml",
                                        "Options/Users/{5e1f0c3a}/clerk/LRU.xml"}),
              sortedEntries(pathOf("backups/again.zip")));
  });
}

TEST_F(OptionsBackupTest, TheRealPackerWritesTheSameArchive) {
  withStoreOfTheRealPacker([&](COptionsMgr* store) {
    ASSERT_EQ(1, store->saveOptionsPackLocal(nullptr, CXString(kJobPath), namedSet("Nightly", 7)));
    ASSERT_EQ(1, backUp(store, "options.zip")) << takeError();
    const std::string archive = pathOf("backups/options.zip");
    EXPECT_EQ((std::vector<std::string>{"Options/Server/BackupJobs.xml", "Options/Users/{5e1f0c3a}/clerk/LRU.xml"}),
              sortedEntries(archive));
    EXPECT_EQ(fileText("conf/Options/Server/BackupJobs.xml"), zipEntryText(archive, "Options/Server/BackupJobs.xml"));
    EXPECT_EQ("<Pack/>", zipEntryText(archive, "Options/Users/{5e1f0c3a}/clerk/LRU.xml"));
  });
}

TEST_F(OptionsBackupTest, AMissingPackerFailsTheBackupWithItsError) {
  withStore([&](COptionsMgr* store, ServedBackupAssetStoreMgr& served) {
    served.manager.hasPacker = false;
    EXPECT_EQ(0, backUp(store, "options.zip"));
    EXPECT_EQ(2008u, takeError());
    EXPECT_FALSE(std::filesystem::exists(pathOf("backups/options.zip")));

    served.manager.hasPacker = true;
    served.manager.packer.fails = true;
    EXPECT_EQ(0, backUp(store, "options.zip"));
    EXPECT_FALSE(std::filesystem::exists(pathOf("backups/options.zip")));
  });
}

}  // namespace

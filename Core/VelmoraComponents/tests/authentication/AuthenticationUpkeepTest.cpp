// The user administration sink's options-store upkeep
// (AuthenticationManagerServer.h) in a process with a server root whose
// options store lives below the test's folder: the folders of roles added,
// renamed and deleted, and the options of a deleted user, follow the
// notifications that ask for it, while every notification still reaches
// the sink's listener target.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "IFileRef.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticationProtocol.h"
#include "authentication/AuthenticatorTestSupport.h"
#include "options/OptionsFiles.h"
#include "options/OptionsFolders.h"
#include "options/OptionsMgr.h"
#include "serverroot/DBManagerServer.h"
#include "tables/RecordingTarget.h"

namespace {

class AuthenticationUpkeepTest : public AuthenticatorTest {
 protected:
  // Runs `body` with a server root over an options store in the test's
  // folder, whose default asset-handling set is "Standard", and a sink
  // over the authenticator whose listener target is `heard`, all in a
  // child process.
  void withServerRoot(const std::function<void(CAuthenticationManagerServer* sink)>& body) {
    setOptionsConfigurationFolder(folder.path().c_str());
    folder.makeFolder("Options");
    folder.makeFolder("Options/Server");
    CInterfacePtr<IPack> sets = listPack();
    CInterfacePtr<IPack> standard = recordPack();
    standard->putString("SNam"_4cc, CXString("Standard"));
    standard->putLong("IDEF"_4cc, 1);
    sets->appendPack(standard);
    CInterfacePtr<IFileRef> file;
    ASSERT_EQ(1, getOptionsServerRef(CXString("AssetHandlingSets.xml"), &file));
    ASSERT_EQ(1, saveToFile(sets, file));
    COptionsMgr* const store = new COptionsMgr;
    withLibrary(
        [&] {
          CDBManagerServer* const root = new CDBManagerServer;
          ASSERT_EQ(1, root->initialize()) << takeError();
          bind();
          auto* const sink = new CAuthenticationManagerServer;
          ASSERT_EQ(1, sink->initialize(authenticator)) << takeError();
          CInterfacePtr<IPack> request, reply;
          ASSERT_EQ(kcomSuccess, createRecPackInstance(&request));
          request->putLong(kgdbListCommandKey, int(kgdbListRegister));
          FakeUserInfo listener;
          ASSERT_EQ(kcomSuccess, sink->handleMessage(&listener, kauthListenerListCode, request, &heard, &reply, nullptr));
          body(sink);
          sink->ExternalRelease();
          authenticator = nullptr;
          root->shutdown(tShutdownMode(2), 0);
          int done = 0;
          for (int polls = 0; polls < 500 && !done; ++polls) {
            if (!root->shutdownComplete(&done) || !done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          root->ExternalRelease();
        },
        &store->m_xIOptionsMgr);
    store->ExternalRelease();
    setOptionsConfigurationFolder(nullptr);
  }

  // Whether the options folder of the built-in role `name` exists.
  bool roleFolderExists(const char* name) {
    CXString uid, escaped;
    EXPECT_EQ(1, CAuthenticator::createUniqueRoleID(CXString(name), &uid));
    EXPECT_EQ(1, escapeForFileName(uid, false, &escaped));
    return std::filesystem::is_directory(folder.path("Options/Roles/" + utf8Of(escaped)));
  }

  // The options folder of the user `login`, made with a file in it.
  std::string userFolderOf(const char* login) {
    CXString uid, path;
    CInterfacePtr<IFileRef> file;
    bool created = false;
    const CXString name(login);
    EXPECT_EQ(1, scGetUserUIDByName(&name, &uid));
    EXPECT_EQ(1, getOptionsUserRef(uid, CXString("LRU.xml"), true, &file, &created)) << takeError();
    EXPECT_EQ(kcomSuccess, file->getNativePath(&path));
    std::ofstream(utf8Of(path)) << "<x/>";
    return std::filesystem::path(utf8Of(path)).parent_path().string();
  }

  RecordingTarget heard;
};

TEST_F(AuthenticationUpkeepTest, RoleFoldersAndADeletedUsersOptionsFollowTheNotificationsThatAskForIt) {
  withServerRoot([&](CAuthenticationManagerServer* sink) {
    EXPECT_EQ(1, sink->notifyRoleAdded(CXString("Editors"), 1));
    EXPECT_TRUE(roleFolderExists("Editors"));
    EXPECT_EQ(1, sink->notifyRoleRenamed(CXString("Editors"), CXString("Writers"), 1));
    EXPECT_FALSE(roleFolderExists("Editors"));
    EXPECT_TRUE(roleFolderExists("Writers"));
    // An empty new name is sent as it is and renames no folder.
    EXPECT_EQ(1, sink->notifyRoleRenamed(CXString("Writers"), CXString(""), 1));
    EXPECT_TRUE(roleFolderExists("Writers"));
    EXPECT_EQ(1, sink->notifyRoleDeleted(CXString("Writers"), 1));
    EXPECT_FALSE(roleFolderExists("Writers"));

    // Flag 0 touches no folder.
    EXPECT_EQ(1, sink->notifyRoleAdded(CXString("Guests"), 0));
    EXPECT_FALSE(roleFolderExists("Guests"));
    EXPECT_EQ(1, sink->notifyRoleAdded(CXString("Guests"), 1));
    EXPECT_EQ(1, sink->notifyRoleDeleted(CXString("Guests"), 0));
    EXPECT_EQ(1, sink->notifyRoleRenamed(CXString("Guests"), CXString("Visitors"), 0));
    EXPECT_TRUE(roleFolderExists("Guests"));
    EXPECT_FALSE(roleFolderExists("Visitors"));

    const std::string kept = userFolderOf("ann");
    const std::string removed = userFolderOf("bob");
    EXPECT_EQ(1, sink->notifyUserDeleted(CXString("ann"), 0));
    EXPECT_EQ(1, sink->notifyUserDeleted(CXString("bob"), 1));
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_FALSE(std::filesystem::exists(removed));

    EXPECT_EQ((std::vector<unsigned>{kauthRoleAdded, kauthRoleRenamed, kauthRoleRenamed, kauthRoleDeleted,
                                     kauthRoleAdded, kauthRoleAdded, kauthRoleDeleted, kauthRoleRenamed,
                                     kauthUserDeleted, kauthUserDeleted}),
              heard.received());
    CXString newName("unset");
    ASSERT_EQ(10u, heard.packs.size());
    EXPECT_EQ(kcomSuccess, heard.packs[2]->getString(kauthNewRoleNameKey, &newName));
    EXPECT_EQ("", utf8Of(newName));
  });
}

}  // namespace

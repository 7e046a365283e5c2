// The user administration sink's options-store upkeep
// (AuthenticationManagerServer.h) in a process with a server root whose
// options store lives below the test's folder: the folders of roles added,
// renamed and deleted, and the options of a deleted user, follow the
// notifications that ask for it, while every notification still reaches
// the sink's listener target.

#include <filesystem>
#include <fstream>

#include "authentication/SinkTestSupport.h"

namespace {

class AuthenticationUpkeepTest : public SinkTest {
 protected:
  // Runs `body` with a server root over an options store in the test's
  // folder and a sink over the authenticator whose listener target is
  // `heard`.
  void withServerRoot(const std::function<void(CAuthenticationManagerServer* sink)>& body) {
    SinkTest::withServerRoot([&] {
      // The listener outlives the sink that holds it.
      FakeUserInfo listener;
      tSinkRef sink = newSink();
      listen(sink.get(), &heard, &listener);
      body(sink.get());
      sink->handleMessage(&listener, kauthPeerGone, nullptr, nullptr, nullptr, nullptr);
    });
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

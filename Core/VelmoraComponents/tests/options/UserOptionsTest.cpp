// The options of each user (OptionsMgr.h, UserOptions.cpp) below a private
// configuration folder: new users seeded from their roles and
// "DefaultUser", older user folders moved into place, the complete options
// a client loads, replacements through server permissions, the recently-
// used lists, and saves into users' options by path. Users' contexts are
// wrappers over hand-built user-context packs, handed to the store by a
// small stand-in for the authenticator.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CUtils.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IFileRef.h"
#include "IPack.h"
#include "IUserContext.h"
#include "SessionFakes.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "options/OptionsFiles.h"
#include "options/OptionsFolders.h"
#include "options/OptionsMgr.h"
#include "options/OptionsTestSupport.h"
#include "scSessionContext.h"
#include "serverroot/DBManagerServer.h"

namespace {

// The login follows "U:", a GUID in braces and a colon, 41 characters in all. The unloading test
// cuts the login out by that position, so the length of the prefix must not change.
const char kBossUID[] = "U:{2e1f0c3a-7b2d-4e8f-9a61-0c2d3e4f5a6b}:boss";
// The user has this role, but no folder is written for it. Seeding has to pass over it without
// failing.
const char kMissingRole[] = "R:{2a1b2c3d-4e5f-4061-8273-9485a6b7c8d9}:Gone";
const char kSeparator[] = "{d4c457e4-03c6-43ed-9186-66d56d277538}";

// A user's context: not an administrator unless `flags` says so, with the
// roles and server permissions given.
CInterfacePtr<IUserContext> userContext(const char* uid, const char* login, unsigned flags,
                                        const std::vector<const char*>& roles,
                                        const std::vector<std::string>& serverPermissions) {
  // Field definitions, catalog permissions and preselections are left out, since the wrapper
  // accepts a pack without them.
  CInterfacePtr<IPack> pack = recordPack();
  pack->putLong("UFlg"_4cc, int(flags));
  pack->putString("LNam"_4cc, CXString(login));
  pack->putString("UsID"_4cc, CXString(uid));
  CInterfacePtr<IPack> roleIDs = recordPack();
  // The keys follow the order of `roles`, which matters because a new user is seeded from his
  // roles in that order.
  for (unsigned i = 0; i < roles.size(); ++i) roleIDs->putString(i + 1, CXString(roles[i]));
  pack->putPack("RlID"_4cc, roleIDs);
  tNames names;
  std::vector<int> granted;
  for (unsigned i = 0; i < serverPermissions.size(); ++i) {
    // The number ties a name to its grant: two permissions get 10 and 11, both in the names and in
    // the global list. A name whose number is missing from `granted` would not be held.
    names[int(i) + 10] = serverPermissions[i];
    granted.push_back(int(i) + 10);
  }
  pack->putPack("SPrm"_4cc, propertiesPack(names, granted));
  CInterfacePtr<IUserContext> context;
  auto* const wrapper = new CUserContextWrapper;
  EXPECT_EQ(1, wrapper->initialize(pack)) << takeError();
  wrapper->ExternalQueryInterface(IID_IUserContext, reinterpret_cast<void**>(&context));
  wrapper->ExternalRelease();
  return context;
}

// The stand-in for the authenticator: the contexts the test registered.
std::map<std::string, CInterfacePtr<IUserContext>> g_contexts;

// The store asks here for the contexts of users other than the caller, so a test has to register
// them first. The UID must match the registered text exactly. AddRef gives the receiver a
// reference of its own beside the one the map keeps.
int contextOf(const CXString& uid, IUserContext** out) {
  const auto found = g_contexts.find(uid.getUTF8String());
  if (found == g_contexts.end()) return uerNoError(27);
  *out = found->second;
  (*out)->AddRef();
  return 1;
}

// replacement("/AHST", kBossUID) joins the prefix, "/AHST", the separator and the boss's UID
// without gaps. The path is relative to the options of a user.
std::string replacement(const char* relativePath, const char* sourceUID) {
  return std::string("$ReplaceUserSettingsPath") + relativePath + kSeparator + sourceUID;
}

class UserOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    // The configuration folder and the context source are set for the whole process and not for
    // one store, so TearDown has to reset both. The folder is set before the store is created.
    setOptionsConfigurationFolder(folder.root().c_str());
    folder.makeFolder("Options");
    folder.makeFolder("Options/Server");
    COptionsMgr::setUserContextSource(contextOf);
    store = new COptionsMgr;
  }
  void TearDown() override {
    // If SetUp stops at its first check, the test body is skipped but TearDown still runs, then
    // without a store. The store is released first, while the folder and the contexts it may use
    // are still in place.
    if (store) store->ExternalRelease();
    COptionsMgr::setUserContextSource(nullptr);
    g_contexts.clear();
    setOptionsConfigurationFolder(nullptr);
  }
  static void writeList(IFileRef* folderRef, const char* name, IPack* list) {
    CInterfacePtr<IFileRef> file;
    ASSERT_EQ(1, childRef(folderRef, CXString(name), &file));
    ASSERT_EQ(1, saveToFile(list, file));
  }
  void writeRoleList(const char* roleUID, const char* name, IPack* list) {
    CXString escaped;
    // The folder of a role is named by its UID, escaped so that it can serve as a file name.
    ASSERT_EQ(1, escapeForFileName(CXString(roleUID), false, &escaped));
    CInterfacePtr<IFileRef> role;
    folder.makeFolder("Options/Roles");
    ASSERT_EQ(1, folderRef(folder.makeFolder("Options/Roles/" + escaped.getUTF8String()), &role));
    writeList(role, name, list);
  }
  void writeUserList(const char* uid, const char* name, IPack* list) {
    CInterfacePtr<IFileRef> user;
    bool created = false;
    // With true the folder is created if it is missing. The store then finds a user who already
    // has options on disk and not a new one to be seeded.
    ASSERT_EQ(1, getOptionsUserRef(CXString(uid), CXString(), true, &user, &created));
    writeList(user, name, list);
  }
  static std::string defaultUserUID() {
    CXString uid;
    const CXString name("DefaultUser");
    scGetUserUIDByName(&name, &uid);
    return uid.getUTF8String();
  }
  static std::string userPath(const char* uid) {
    CXString path;
    CUtils::getUserOptionsPath(CXString(uid), &path);
    return path.getUTF8String();
  }
  // The list `code` of the loaded user, as stored.
  std::string storedList(const char* uid, const char* code) {
    CInterfacePtr<IPack> user;
    CInterfacePtr<IPack> list;
    // The user is asked for without replacements, so the text shows his own list. "none" means
    // that the user or the list is not loaded, "" that the list is there and empty; the tests rely
    // on the difference.
    if (!store->getUserPackByUserUID(nullptr, CXString(uid), false, &user, nullptr) ||
        comFailed(user->getPack(fourCC(code), &list))) {
      uerResetError();
      return "none";
    }
    return describeSets(list);
  }
  // Packs the first four characters with the first one highest: "AHST" gives 0x41485354. The text
  // must have at least four characters.
  static u32 fourCC(const char* code) {
    return u32(code[0]) << 24 | u32(code[1]) << 16 | u32(code[2]) << 8 | u32(code[3]);
  }
  std::string userFolder(const char* uid) {
    CInterfacePtr<IFileRef> user;
    bool created = false;
    CXString path;
    // With false nothing is created, so an empty result means that the user has no folder.
    if (!getOptionsUserRef(CXString(uid), CXString(), false, &user, &created) || comFailed(user->getNativePath(&path))) {
      uerResetError();
      return "";
    }
    return path.getUTF8String();
  }

  TestFolder folder;
  COptionsMgr* store = nullptr;
};

TEST_F(UserOptionsTest, ANewUserIsSeededFromItsRolesInOrderAndThenDefaultUser) {
  // The clerk's roles are kRoleB, the missing one and kRoleA. kRoleB gives Night=2 and Day=3,
  // kRoleA then sets Night to 1 in its old place, and DefaultUser adds Dawn=4, which makes
  // "Night=1 Day=3 Dawn=4".
  writeRoleList(kRoleA, "AssetHandlingSets.xml", setListOf({namedSet("Night", 1)}));
  writeRoleList(kRoleA, "Collections.xml", setListOf({namedSet("Picks", 5)}));
  writeRoleList(kRoleB, "AssetHandlingSets.xml", setListOf({namedSet("Night", 2), namedSet("Day", 3)}));
  writeUserList(defaultUserUID().c_str(), "AssetHandlingSets.xml", setListOf({namedSet("Dawn", 4)}));
  CInterfacePtr<IUserContext> clerk = userContext(kOptionsClerkUID, "clerk", 0, {kRoleB, kMissingRole, kRoleA}, {});
  ASSERT_EQ(1, store->readUserOptions(clerk, true)) << takeError();
  EXPECT_EQ("Night=1 Day=3 Dawn=4", storedList(kOptionsClerkUID, "AHST"));
  // kRoleA also has a "Collections.xml" with Picks=5, but the new user's list is present and
  // empty: not every kind of list is taken over from the roles.
  EXPECT_EQ("", storedList(kOptionsClerkUID, "Cols"));
  // The new user's folder comes with the first write of its lists.
  EXPECT_EQ("", userFolder(kOptionsClerkUID));
  const std::set<CXString> unsaved = store->unsavedPaths();
  EXPECT_EQ(1u, unsaved.count(CXString((userPath(kOptionsClerkUID) + "/AHST").c_str())));
  EXPECT_EQ(1u, unsaved.count(CXString((userPath(kOptionsClerkUID) + "/Cols").c_str())));
  ASSERT_EQ(1, store->close());
  EXPECT_TRUE(std::filesystem::exists(userFolder(kOptionsClerkUID) + "/AssetHandlingSets.xml"));

  // A second store reads the user from its folder.
  COptionsMgr* const reader = new COptionsMgr;
  // Creation is switched off, so success shows that close() wrote a folder the user can be read
  // from. Lists read from disk are not marked as unsaved.
  ASSERT_EQ(1, reader->readUserOptions(clerk, false)) << takeError();
  EXPECT_TRUE(reader->unsavedPaths().empty());
  reader->ExternalRelease();
  // Without creation a user without a folder does not load.
  CInterfacePtr<IUserContext> boss = userContext(kBossUID, "boss", 0, {}, {});
  EXPECT_EQ(0, store->readUserOptions(boss, false));
  uerResetError();
}

TEST_F(UserOptionsTest, OlderFoldersOfAUserAreMovedIntoPlace) {
  const char uid[] = "U:{3e1f0c3a-7b2d-4e8f-9a61-0c2d3e4f5a6b}:Mary Ann";
  CXString wholeUID;
  ASSERT_EQ(1, escapeForFileName(CXString(uid), false, &wholeUID));
  // The three older forms of the folder name are the whole UID, the login, and the login in lower
  // case, each escaped. The space in the login makes the escaping visible as "%20".
  const std::string older[] = {wholeUID.getUTF8String(), "Mary%20Ann", "mary%20ann"};
  for (const std::string& name : older) {
    SCOPED_TRACE(name);
    // The old store still has the user of the round before in memory and would not look at the
    // disk again for him. A new store and an empty "Users" folder make the rounds independent.
    store->ExternalRelease();
    store = new COptionsMgr;
    std::filesystem::remove_all(folder.path("Options/Users"));
    CInterfacePtr<IFileRef> oldFolder;
    folder.makeFolder("Options/Users");
    ASSERT_EQ(1, folderRef(folder.makeFolder("Options/Users/" + name), &oldFolder));
    writeList(oldFolder, "RecordViewSets.xml", setListOf({namedSet("Kept", 7)}));
    CInterfacePtr<IUserContext> mary = userContext(uid, "Mary Ann", 0, {}, {});
    // Creation is switched off, so the user can load only if the older folder is found.
    ASSERT_EQ(1, store->readUserOptions(mary, false)) << takeError();
    EXPECT_EQ("Kept=7", storedList(uid, "RCVW"));
    EXPECT_FALSE(std::filesystem::exists(folder.path("Options/Users/" + name)));
    EXPECT_TRUE(std::filesystem::exists(userFolder(uid) + "/RecordViewSets.xml"));
  }
}

TEST_F(UserOptionsTest, AClientLoadsItsCompleteOptionsAndItsOwnPartOfAnyUserPath) {
  CInterfacePtr<IFileRef> server;
  ASSERT_EQ(1, getOptionsServerRef(CXString(), &server));
  // The clerk receives "Portraits" and not "Landscapes", so the shared lists are cut down to the
  // sets his context gives him access to.
  writeList(server, "RecordViewSets.xml", setListOf({namedSet("Portraits", 1), namedSet("Landscapes", 2)}));
  writeUserList(kOptionsClerkUID, "AssetHandlingSets.xml", setListOf({namedSet("Mine", 3)}));
  writeUserList(kBossUID, "AssetHandlingSets.xml", setListOf({namedSet("Theirs", 4)}));
  const ServerProcessScope serverProcess;
  CInterfacePtr<IUserContext> clerk = clerkContext();
  CInterfacePtr<IPack> options;
  ASSERT_EQ(1, store->loadOptionsPackLocal(clerk, CXString("/"), &options)) << takeError();
  CInterfacePtr<IPack> users;
  CInterfacePtr<IPack> own;
  CInterfacePtr<IPack> shared;
  CInterfacePtr<IPack> views;
  CXString name;
  CXString uid;
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, options->getPack("USRS"_4cc, &users));
  // The boss has a folder on disk too, but the clerk's complete options list a single user.
  ASSERT_EQ(kcomSuccess, users->countItems(&count));
  EXPECT_EQ(1u, count);
  ASSERT_EQ(kcomSuccess, options->getPack("SSET"_4cc, &shared));
  ASSERT_EQ(kcomSuccess, shared->getPack("RCVW"_4cc, &views));
  EXPECT_EQ("Portraits=1", describeSets(views));
  ASSERT_EQ(kcomSuccess, options->getString("CUSR"_4cc, &name));
  ASSERT_EQ(kcomSuccess, options->getString("CUID"_4cc, &uid));
  EXPECT_EQ("clerk", name.getUTF8String());
  EXPECT_EQ(kOptionsClerkUID, uid.getUTF8String());
  int counter = -1;
  EXPECT_EQ(kcomSuccess, options->getLong("TIME"_4cc, &counter));

  // A path naming another user reads the caller's own options.
  CInterfacePtr<IPack> list;
  // The path names the boss, yet the result is the clerk's "Mine=3" and not "Theirs=4": the user
  // part of the path is replaced by the caller.
  ASSERT_EQ(1, store->loadOptionsPackLocal(clerk, CXString((userPath(kBossUID) + "/AHST").c_str()), &list))
      << takeError();
  EXPECT_EQ("Mine=3", describeSets(list));
}

TEST_F(UserOptionsTest, ReplacementPermissionsLendSubtreesToTheHandedOutPackOnly) {
  writeUserList(kOptionsClerkUID, "AssetHandlingSets.xml", setListOf({namedSet("Mine", 3)}));
  writeUserList(kOptionsClerkUID, "PrintSets.xml", setListOf({namedSet("Own print", 5)}));
  writeUserList(kBossUID, "AssetHandlingSets.xml", setListOf({namedSet("Theirs", 4)}));
  writeUserList(kBossUID, "PrintSets.xml", setListOf({namedSet("Boss print", 6)}));
  // The clerk takes the boss's asset-handling sets; its own name and a
  // chain back to the clerk are ignored.
  g_contexts[kOptionsClerkUID] = userContext(kOptionsClerkUID, "clerk", 0, {},
                                      {replacement("/AHST", kBossUID), replacement("/PrtS", kOptionsClerkUID)});
  // The boss's replacement for '/PrtS' points back to the clerk. Both keep their own print sets, 5
  // and 6, so the two permissions cannot send the store round in a circle.
  g_contexts[kBossUID] = userContext(kBossUID, "boss", 0, {}, {replacement("/PrtS", kOptionsClerkUID)});
  ASSERT_EQ(1, store->readUserOptions(g_contexts[kOptionsClerkUID], true)) << takeError();
  CInterfacePtr<IPack> handedOut;
  // The flag true asks for the pack with replacements applied, and storedList asks with false. The
  // clerk's own "Mine=3" must survive there, or a later write would put the boss's sets into the
  // clerk's files.
  ASSERT_EQ(1, store->getUserPackByUserUID(nullptr, CXString(kOptionsClerkUID), true, &handedOut, nullptr)) << takeError();
  CInterfacePtr<IPack> sets;
  CInterfacePtr<IPack> prints;
  ASSERT_EQ(kcomSuccess, handedOut->getPack("AHST"_4cc, &sets));
  ASSERT_EQ(kcomSuccess, handedOut->getPack("PrtS"_4cc, &prints));
  EXPECT_EQ("Theirs=4", describeSets(sets));
  EXPECT_EQ("Own print=5", describeSets(prints));
  EXPECT_EQ("Mine=3", storedList(kOptionsClerkUID, "AHST"));
  EXPECT_EQ("Boss print=6", storedList(kBossUID, "PrtS"));
}

TEST_F(UserOptionsTest, SavingTheRecentlyUsedListsMovesTheUserToTheEnd) {
  CInterfacePtr<IUserContext> clerk = userContext(kOptionsClerkUID, "clerk", 0, {}, {});
  CInterfacePtr<IUserContext> boss = userContext(kBossUID, "boss", 0, {}, {});
  // The clerk is loaded before the boss, so he does not stand last, and the move to the end shows
  // as a higher index.
  ASSERT_EQ(1, store->readUserOptions(clerk, true)) << takeError();
  ASSERT_EQ(1, store->readUserOptions(boss, true)) << takeError();
  unsigned index = 9;
  CInterfacePtr<IPack> user;
  ASSERT_EQ(1, store->getUserPackByUserUID(nullptr, CXString(kOptionsClerkUID), false, &user, &index));
  const unsigned before = index;
  const u32 counter = store->changeCounter();
  ASSERT_EQ(1, store->saveUserLRUsLocal(clerk, namedSet("Recent", 8))) << takeError();
  ASSERT_EQ(1, store->getUserPackByUserUID(nullptr, CXString(kOptionsClerkUID), false, &user, &index));
  EXPECT_GT(index, before);
  CInterfacePtr<IPack> recent;
  ASSERT_EQ(kcomSuccess, user->getPack("MLRU"_4cc, &recent));
  EXPECT_EQ(8, setValueOf(recent));
  EXPECT_EQ(1u, store->unsavedPaths().count(CXString((userPath(kOptionsClerkUID) + "/MLRU").c_str())));
  // A user not loaded saves nothing, and the counter still moves.
  CInterfacePtr<IUserContext> stranger = userContext("U:{4e1f0c3a-7b2d-4e8f-9a61-0c2d3e4f5a6b}:x", "x", 0, {}, {});
  // This save fails because the user was never loaded. The counter was read before both saves and
  // ends two higher, one step for each, the failed one included.
  EXPECT_EQ(0, store->saveUserLRUsLocal(stranger, namedSet("Recent", 1)));
  uerResetError();
  EXPECT_EQ(counter + 2, store->changeCounter());
  ASSERT_EQ(1, store->close());
  EXPECT_TRUE(std::filesystem::exists(userFolder(kOptionsClerkUID) + "/LRU.xml"));
}

TEST_F(UserOptionsTest, OnlyAnAdministratorSavesIntoAnotherUsersOptions) {
  CInterfacePtr<IUserContext> clerk = userContext(kOptionsClerkUID, "clerk", 0, {}, {});
  CInterfacePtr<IUserContext> admin = userContext(kBossUID, "boss", 1, {}, {});
  // The clerk is registered but not loaded. The administrator's save further down needs his
  // context to load him.
  g_contexts[kOptionsClerkUID] = clerk;
  ASSERT_EQ(1, store->readUserOptions(admin, true)) << takeError();
  const std::string bossSets = userPath(kBossUID) + "/AHST";
  const std::string clerkSets = userPath(kOptionsClerkUID) + "/AHST";
  struct tCase {
    std::string path;
    IUserContext* caller;
    unsigned error;
  };
  // The clerk may not reach the boss by either form of path. The third path is refused as well,
  // although the name in it is the clerk's own login.
  const tCase refused[] = {
      {bossSets, clerk, 27},
      {"/USRS/[UNam]:[boss]/AHST", clerk, 27},
      {"/USRS/[SNam]:[clerk]/AHST", clerk, 27},
  };
  for (const tCase& each : refused) {
    SCOPED_TRACE(each.path);
    EXPECT_EQ(0, store->saveOptionsPackLocal(each.caller, CXString(each.path.c_str()), setListOf({})));
    EXPECT_EQ(each.error, takeError());
  }
  // The administrator's save loads the clerk first and records its list.
  ASSERT_EQ(1, store->saveOptionsPackLocal(admin, CXString(clerkSets.c_str()), setListOf({namedSet("Given", 2)})))
      << takeError();
  EXPECT_EQ("Given=2", storedList(kOptionsClerkUID, "AHST"));
  EXPECT_EQ(1u, store->unsavedPaths().count(CXString(clerkSets.c_str())));
}

TEST_F(UserOptionsTest, ApplicationOptionsAreCopiedToOtherUsersUnderTheCallersRights) {
  CXString applicationPath;
  ASSERT_EQ(1, CUtils::getApplicationOptionsPath(CXString(kBossUID), 0, &applicationPath));
  const std::string text = applicationPath.getUTF8String();
  // The path ends in ":[", an ID and "]". For a text such as "x:[abc]" of 7 characters, `open` is
  // 1 + 2 = 3 and the length is 7 - 3 - 1 = 3, which gives "abc" without the closing bracket.
  const size_t open = text.rfind(":[") + 2;
  CInterfacePtr<IPack> application = recordPack();
  application->putString("UID "_4cc, CXString(text.substr(open, text.size() - open - 1).c_str()));
  application->putLong("Valu"_4cc, 42);
  writeUserList(kBossUID, "ModulePreferences.xml", setListOf({application}));
  // The source and the target user are both registered, since neither has been loaded and the
  // caller is a third person.
  g_contexts[kBossUID] = userContext(kBossUID, "boss", 0, {}, {});
  g_contexts[kOptionsClerkUID] = userContext(kOptionsClerkUID, "clerk", 0, {}, {});
  CInterfacePtr<IUserContext> admin = userContext("U:{6f1f0c3a-7b2d-4e8f-9a61-0c2d3e4f5a6b}:admin", "admin", 1, {}, {});
  FakeUserInfo caller;
  caller.context = admin;
  CInterfacePtr<IPack> targets = listPack();
  targets->appendString(CXString(kOptionsClerkUID));
  ASSERT_EQ(1, store->setUserSettings(&caller, CXString(kBossUID), targets)) << takeError();
  CXString clerkPath;
  ASSERT_EQ(1, CUtils::getApplicationOptionsPath(CXString(kOptionsClerkUID), 0, &clerkPath));
  CInterfacePtr<IPack> copied;
  // The value is read back through the clerk's own context and path, so the 42 must have arrived
  // in his options and not just in a shared pack.
  ASSERT_EQ(1, store->loadOptionsPackLocal(g_contexts[kOptionsClerkUID], clerkPath, &copied)) << takeError();
  EXPECT_EQ(42, setValueOf(copied));
  // Only texts name users.
  CInterfacePtr<IPack> numbers = listPack();
  // The list holds a pack where a UID is expected. The call must fail with error 6 instead of
  // skipping the item.
  numbers->appendPack(recordPack());
  EXPECT_EQ(0, store->setUserSettings(&caller, CXString(kBossUID), numbers));
  EXPECT_EQ(6u, takeError());
}

TEST_F(UserOptionsTest, DeletingAUserDeletesItsFolderWhetherLoadedOrNot) {
  CXString built;
  const CXString login("mary");
  // deleteUserLocal is given the login alone, so the folder must belong to the UID that is built
  // from that login.
  scGetUserUIDByName(&login, &built);
  const std::string uid = built.getUTF8String();
  writeUserList(uid.c_str(), "AssetHandlingSets.xml", setListOf({namedSet("Hers", 1)}));
  ASSERT_FALSE(userFolder(uid.c_str()).empty());
  ASSERT_EQ(1, store->deleteUserLocal(login)) << takeError();
  EXPECT_EQ("", userFolder(uid.c_str()));

  // A loaded user leaves memory, with the lists it had still to write.
  writeUserList(defaultUserUID().c_str(), "AssetHandlingSets.xml", setListOf({namedSet("Dawn", 4)}));
  CInterfacePtr<IUserContext> mary = userContext(uid.c_str(), "mary", 0, {}, {});
  ASSERT_EQ(1, store->readUserOptions(mary, true)) << takeError();
  // There must be lists waiting to be written, or the check after the deletion would prove
  // nothing. If they stayed, a later write could bring the deleted folder back.
  ASSERT_FALSE(store->unsavedPaths().empty());
  ASSERT_EQ(1, store->deleteUserLocal(login)) << takeError();
  EXPECT_TRUE(store->unsavedPaths().empty());
  EXPECT_EQ("none", storedList(uid.c_str(), "Cols"));
}

TEST_F(UserOptionsTest, UnloadingRemovesExactlyTheDisconnectedUsersAfterWritingTheirLists) {
  writeUserList(defaultUserUID().c_str(), "AssetHandlingSets.xml", setListOf({namedSet("Dawn", 4)}));
  const char* const uids[] = {kOptionsClerkUID, kBossUID, "U:{7f1f0c3a-7b2d-4e8f-9a61-0c2d3e4f5a6b}:third"};
  for (const char* uid : uids) {
    // Skips "U:", the 38 characters of the braced GUID and the second colon, 2 + 38 + 1 = 41,
    // which leaves the login.
    CInterfacePtr<IUserContext> user = userContext(uid, uid + 41, 0, {}, {});
    ASSERT_EQ(1, store->readUserOptions(user, true)) << takeError();
  }
  ASSERT_EQ(1, store->unloadDisconnectedUsersLocal(nullptr)) << takeError();
  EXPECT_EQ("Dawn=4", storedList(kBossUID, "AHST")) << "without a server root nobody has gone";
  // The root has no catalogs, so nobody is connected.
  CDBManagerServer* const root = new CDBManagerServer;
  // Creating the object is enough to make it the server root, as it is not passed to the store.
  // This time the absence of connections counts, and the three users are unloaded.
  ASSERT_EQ(1, store->unloadDisconnectedUsersLocal(nullptr)) << takeError();
  root->ExternalRelease();
  for (const char* uid : uids) {
    SCOPED_TRACE(uid);
    EXPECT_EQ("none", storedList(uid, "AHST"));
    // The lists existed only in memory until now, so the file shows that they were written before
    // the user was removed.
    EXPECT_TRUE(std::filesystem::exists(userFolder(uid) + "/AssetHandlingSets.xml"));
  }
  // DefaultUser was loaded as the source of the seeds. He has no connection either, but he stays
  // in memory.
  EXPECT_EQ("Dawn=4", storedList(defaultUserUID().c_str(), "AHST"));
  EXPECT_TRUE(store->unsavedPaths().empty());
}

}  // namespace

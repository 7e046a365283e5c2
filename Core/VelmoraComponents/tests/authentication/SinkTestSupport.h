// The fixture of the user administration sink's tests
// (AuthenticationManagerServer.h): sinks over the test's authenticator,
// sessions of the catalog's users, listener targets that record what a
// sink sends its client, and users holding roles of server permissions.

#ifndef VELMORACOMPONENTS_TESTS_SINK_TEST_SUPPORT_H
#define VELMORACOMPONENTS_TESTS_SINK_TEST_SUPPORT_H

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CUtils.h"
#include "IFileRef.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticationProtocol.h"
#include "authentication/AuthenticatorTestSupport.h"
#include "options/OptionsFiles.h"
#include "options/OptionsFolders.h"
#include "options/OptionsMgr.h"
#include "options/OptionsTestSupport.h"
#include "serverroot/DBManagerServer.h"
#include "tables/RecordingTarget.h"

// The sink object itself, released when the test is done with it.
struct tSinkRelease {
  void operator()(CAuthenticationManagerServer* sink) const { sink->ExternalRelease(); }
};
typedef std::unique_ptr<CAuthenticationManagerServer, tSinkRelease> tSinkRef;

// A sink with a listener target that records what the sink sends its
// client (SinkTest::hear). The target and the client outlive the sink,
// which leaves the authenticator's channel when it goes.
struct tHeardSink {
  RecordingTarget target;
  FakeUserInfo client;
  tSinkRef sink;
  ~tHeardSink() {
    if (sink) sink->handleMessage(&client, kauthPeerGone, nullptr, nullptr, nullptr, nullptr);
  }
  // Forgets what the target has received.
  void clear() {
    target.codes.clear();
    target.packs.clear();
  }
};

// The string items of a list pack, in order.
inline std::vector<std::string> stringsOf(IPack* list) {
  std::vector<std::string> texts;
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, list->countItems(&count));
  for (unsigned index = 0; index < count; ++index) {
    CXString text;
    EXPECT_EQ(kcomSuccess, list->getIndString(index, &text));
    texts.push_back(utf8Of(text));
  }
  return texts;
}

// What the sink answered a request: its result, the error left on the
// thread and the reply.
struct tOutcome {
  int result;
  unsigned error;
  CInterfacePtr<IPack> reply;
};

inline std::string keyText(u32 key) {
  return std::string{char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
}

// The keys of a record pack, in order.
inline std::vector<std::string> keysOf(IPack* pack) {
  std::vector<std::string> keys;
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, pack->countItems(&count));
  for (unsigned index = 0; index < count; ++index) {
    u32 key = 0;
    EXPECT_EQ(kcomSuccess, pack->getIndKey(index, &key));
    keys.push_back(keyText(key));
  }
  return keys;
}

inline CInterfacePtr<IPack> subPack(IPack* pack, u32 key) {
  CInterfacePtr<IPack> nested;
  EXPECT_EQ(kcomSuccess, pack->getPack(key, &nested)) << keyText(key);
  return nested;
}

inline CInterfacePtr<IPack> stringList(const std::vector<std::string>& texts) {
  CInterfacePtr<IPack> list = listPack();
  for (const std::string& text : texts) EXPECT_EQ(kcomSuccess, list->appendString(CXString(text.c_str())));
  return list;
}

// While it lives, the options store takes users' contexts from
// `authenticator`, which the server root does not know.
class ContextsFromAuthenticator {
 public:
  explicit ContextsFromAuthenticator(CAuthenticator* authenticator) {
    s_authenticator = authenticator;
    COptionsMgr::setUserContextSource(contextOf);
  }
  ~ContextsFromAuthenticator() {
    COptionsMgr::setUserContextSource(nullptr);
    s_authenticator = nullptr;
  }
  ContextsFromAuthenticator(const ContextsFromAuthenticator&) = delete;
  ContextsFromAuthenticator& operator=(const ContextsFromAuthenticator&) = delete;

 private:
  static int contextOf(const CXString& uid, IUserContext** context) {
    return s_authenticator && s_authenticator->getIUserContextByUniqueID(uid, context);
  }
  static inline CAuthenticator* s_authenticator = nullptr;
};

class SinkTest : public AuthenticatorTest {
 protected:
  tSinkRef newSink() {
    tSinkRef sink(new CAuthenticationManagerServer);
    EXPECT_EQ(1, sink->initialize(authenticator)) << takeError();
    return sink;
  }
  // Runs `body` as the session of `login` (a user of the catalog, or none
  // for a session without user context), of the client release `version`.
  void as(const char* login, const std::function<void()>& body, unsigned version = 0x00080500) {
    CInterfacePtr<IUserContext> context;
    if (login) {
      ASSERT_EQ(1, authenticator->getIUserContext(CXString(login), &context)) << takeError();
    }
    FakeUserInfo user;
    user.login = login;
    user.context = context;
    user.version = version;
    SessionScope session(&user);
    caller = &user;
    uerResetError();
    body();
    caller = nullptr;
  }
  // Registers `target` with the sink's listener list as `user`'s.
  void listen(CAuthenticationManagerServer* sink, RecordingTarget* target, IUserInfo* user) {
    CInterfacePtr<IPack> request, reply;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&request));
    request->putLong(kgdbListCommandKey, int(kgdbListRegister));
    request->putLong(kgdbListProductIDKey, 1);
    request->putLong(kgdbListVersionKey, 0x00080500);
    ASSERT_EQ(kcomSuccess, sink->handleMessage(user, kauthListenerListCode, request, target, &reply, nullptr))
        << takeError();
  }
  // A new sink into `heard`, with its listener target registered.
  void hear(tHeardSink* heard) {
    heard->sink = newSink();
    listen(heard->sink.get(), &heard->target, &heard->client);
  }
  // A role `name` holding the server permissions `permissions`, given to
  // a new user `login`.
  void userWithRole(const char* login, const char* name, const std::vector<std::string>& permissions) {
    const int record = addUser({.login = login});
    const std::string role = std::string("$Roles:") + name;
    const int roleID = idOf(role.c_str());
    for (const std::string& permission : permissions) category((role + ":$ServerPermissions:" + permission).c_str());
    assign(record, {roleID});
  }
  std::string id(const char* path) { return std::to_string(idOf(path)); }
  // The names below `category`, each with what is below it in braces,
  // siblings sorted: a part of the tree as text.
  std::string below(CCategoryItem* category) {
    std::multiset<std::string> children;
    CInterfacePtr<CCategoryItem> child;
    EXPECT_EQ(1, category->getFirstChildCategoryItem(&child));
    while (child) {
      CXString name;
      EXPECT_EQ(1, child->getStringValue(g_fidCategoryName, &name));
      const std::string nested = below(child);
      children.insert(utf8Of(name) + (nested.empty() ? "" : "{" + nested + "}"));
      CInterfacePtr<CCategoryItem> next;
      EXPECT_EQ(1, child->getNextSiblingCategoryItem(&next));
      child = next;
    }
    std::string text;
    for (const std::string& entry : children) text += (text.empty() ? "" : " ") + entry;
    return text;
  }
  // Whether the options folder of the built-in role `name` exists, in the
  // store of withServerRoot.
  bool roleFolderExists(const char* name) {
    CXString uid, escaped;
    EXPECT_EQ(1, CAuthenticator::createUniqueRoleID(CXString(name), &uid));
    EXPECT_EQ(1, escapeForFileName(uid, false, &escaped));
    return std::filesystem::is_directory(folder.path("Options/Roles/" + utf8Of(escaped)));
  }
  // Runs `body` with a server root, to which bind() binds the
  // authenticator, over an options store in the test's folder, whose
  // default asset-handling set is "Standard"; each list of `sharedSets`
  // is written first into its file of the store's shared sets.
  void withServerRoot(const std::function<void()>& body,
                      const std::vector<std::pair<u32, CInterfacePtr<IPack>>>& sharedSets = {}) {
    setOptionsConfigurationFolder(folder.path().c_str());
    folder.makeFolder("Options");
    folder.makeFolder("Options/Server");
    CInterfacePtr<IPack> standard = recordPack();
    standard->putString("SNam"_4cc, CXString("Standard"));
    standard->putLong("IDEF"_4cc, 1);
    CInterfacePtr<IPack> handlingSets = listPack();
    handlingSets->appendPack(standard);
    std::vector<std::pair<u32, CInterfacePtr<IPack>>> lists = {{"AHST"_4cc, handlingSets}};
    lists.insert(lists.end(), sharedSets.begin(), sharedSets.end());
    for (const auto& [code, list] : lists) {
      CInterfacePtr<IFileRef> file;
      ASSERT_EQ(1, getOptionsServerRef(CXString(findSupportedSet(code)->fileName), &file));
      ASSERT_EQ(1, saveToFile(list, file));
    }
    COptionsMgr* const store = new COptionsMgr;
    optionsStore = store;
    withLibrary(
        [&] {
          root = new CDBManagerServer;
          ASSERT_EQ(1, root->initialize()) << takeError();
          bind();
          body();
          authenticator = nullptr;
          root->shutdown(tShutdownMode(2), 0);
          int done = 0;
          for (int polls = 0; polls < 500 && !done; ++polls) {
            if (!root->shutdownComplete(&done) || !done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          root->ExternalRelease();
          root = nullptr;
        },
        &store->m_xIOptionsMgr);
    optionsStore = nullptr;
    store->ExternalRelease();
    setOptionsConfigurationFolder(nullptr);
  }
  static std::string uidOf(const char* login) {
    CXString uid;
    const CXString name(login);
    EXPECT_EQ(1, scGetUserUIDByName(&name, &uid));
    return utf8Of(uid);
  }
  // Writes `list` as the file `fileName` of `login`'s options folder.
  void writeUserList(const char* login, const char* fileName, IPack* list) {
    CInterfacePtr<IFileRef> user, file;
    bool created = false;
    ASSERT_EQ(1, getOptionsUserRef(CXString(uidOf(login).c_str()), CXString(), true, &user, &created));
    ASSERT_EQ(1, childRef(user, CXString(fileName), &file));
    ASSERT_EQ(1, saveToFile(list, file));
  }
  // The path of `login`'s application options.
  static CXString applicationPathOf(const char* login) {
    CXString path;
    EXPECT_EQ(1, CUtils::getApplicationOptionsPath(CXString(uidOf(login).c_str()), 0, &path));
    return path;
  }
  // Gives `login` application options whose 'Valu' is `value`.
  void writeApplicationOptions(const char* login, int value) {
    const std::string path = utf8Of(applicationPathOf(login));
    const size_t open = path.rfind(":[") + 2;
    CInterfacePtr<IPack> application = recordPack();
    application->putString("UID "_4cc, CXString(path.substr(open, path.size() - open - 1).c_str()));
    application->putLong("Valu"_4cc, value);
    writeUserList(login, "ModulePreferences.xml", setListOf({application}));
  }
  // The context of `login`, whose options `store` has then loaded.
  CInterfacePtr<IUserContext> withOptionsLoaded(COptionsMgr* store, const char* login) {
    CInterfacePtr<IUserContext> context;
    EXPECT_EQ(1, authenticator->getIUserContextByUniqueID(CXString(uidOf(login).c_str()), &context)) << takeError();
    EXPECT_EQ(1, store->readUserOptions(context, true)) << login << ": " << takeError();
    return context;
  }
  // The 'Valu' of the user's application options in `store` (that of
  // withServerRoot when none is given); -1 without it.
  int applicationValueOf(const char* login, COptionsMgr* store = nullptr) {
    if (!store) store = optionsStore;
    CInterfacePtr<IPack> options;
    if (!store->loadOptionsPackLocal(withOptionsLoaded(store, login), applicationPathOf(login), &options)) {
      uerResetError();
      return -1;
    }
    return setValueOf(options);
  }
  // The request `code` with `request`, as the current session, whose user
  // information the message brings. Every handler leaves the thread's
  // session context as it found it.
  tOutcome ask(CAuthenticationManagerServer* sink, u32 code, IPack* request) {
    tOutcome outcome{};
    CInterfacePtr<ISessionContext> before, after;
    scGetCurrentSessionContext(&before);
    uerResetError();
    outcome.result = sink->handleMessage(caller, code, request, nullptr, &outcome.reply, nullptr) == kcomSuccess;
    outcome.error = takeError();
    scGetCurrentSessionContext(&after);
    EXPECT_EQ(static_cast<ISessionContext*>(before), static_cast<ISessionContext*>(after)) << keyText(code);
    return outcome;
  }
  // 'AdUs': a copy `copy` of the user `source`.
  tOutcome duplicateUser(CAuthenticationManagerServer* sink, const char* source, const char* copy) {
    CInterfacePtr<IPack> request = recordPack();
    request->putString(kauthUserNameKey, CXString(source));
    request->putString(kauthNewUserNameKey, CXString(copy));
    return ask(sink, kauthDuplicateUser, request);
  }
  // The tree path of a role, a ":" in its name doubled.
  static std::string rolePath(const char* name) {
    std::string path = "$Roles:";
    for (const char* at = name; *at; ++at) path += *at == ':' ? std::string("::") : std::string(1, *at);
    return path;
  }
  // A role below the department at `department` (none: no marker), with
  // the entries at the paths below the role.
  void role(const char* name, const char* department, const std::vector<std::string>& entries = {}) {
    const std::string path = rolePath(name);
    category(path.c_str());
    if (department) category((path + ":$AssignedDepartment" + id(department)).c_str());
    for (const std::string& entry : entries) category((path + ":" + entry).c_str());
  }
  // A new user of the department at `department` holding the roles.
  int member(const char* login, const char* department, const std::vector<const char*>& roles) {
    std::vector<int> ids = {idOf(department)};
    for (const char* name : roles) ids.push_back(idOf(rolePath(name).c_str()));
    const int record = addUser({.login = login});
    assign(record, ids);
    return record;
  }

  // Departments Paris (with North) and Rome; a user administrator "boss",
  // the department administrator "paris" of Paris, who holds some rights
  // of its own to grant, and "rome", who may only read Rome.
  void scene() {
    bind();
    makePreselectionFields();
    paris = idOf("$Configuration:$Departments:Paris");
    north = idOf("$Configuration:$Departments:Paris:North");
    rome = idOf("$Configuration:$Departments:Rome");
    userWithRole("boss", "Admins", {"$UserAdmin"});
    userWithRole("paris", "ParisAdmins", {"$UserAdminDepartmentRW" + std::to_string(paris), "$BrowseUsers"});
    role("ParisAdmins", nullptr,
         {"$Permissions:$ViewRecords", "$Collections:Shared", "$Catalogs:Photos:$Permissions:$OpenCatalog",
          "$Catalogs:Photos:$RecordViewSets:Mine", "$Catalogs:Docs:$Permissions:$OpenCatalog"});
    userWithRole("rome", "RomeReaders", {"$UserAdminDepartmentRO" + std::to_string(rome)});
  }

  int paris = 0;
  int north = 0;
  int rome = 0;
  // The user information of the session of as(), while it runs.
  IUserInfo* caller = nullptr;
  // The options store of withServerRoot, while it runs.
  COptionsMgr* optionsStore = nullptr;
};

#endif  // VELMORACOMPONENTS_TESTS_SINK_TEST_SUPPORT_H

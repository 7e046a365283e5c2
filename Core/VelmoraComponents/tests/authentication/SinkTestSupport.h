// The fixture of the user administration sink's tests
// (AuthenticationManagerServer.h): sinks over the test's authenticator,
// sessions of the catalog's users, listener targets that record what a
// sink sends its client, and users holding roles of server permissions.

#ifndef VELMORACOMPONENTS_TESTS_SINK_TEST_SUPPORT_H
#define VELMORACOMPONENTS_TESTS_SINK_TEST_SUPPORT_H

#include <memory>
#include <string>
#include <vector>

#include "SessionFakes.h"
#include "SessionScope.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticationProtocol.h"
#include "authentication/AuthenticatorTestSupport.h"
#include "tables/RecordingTarget.h"

// The sink object itself, released when the test is done with it.
struct tSinkRelease {
  void operator()(CAuthenticationManagerServer* sink) const { sink->ExternalRelease(); }
};
typedef std::unique_ptr<CAuthenticationManagerServer, tSinkRelease> tSinkRef;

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
    uerResetError();
    body();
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
  // The request `code` with `request`, as the current session.
  tOutcome ask(CAuthenticationManagerServer* sink, u32 code, IPack* request) {
    tOutcome outcome{};
    uerResetError();
    outcome.result = sink->handleMessage(nullptr, code, request, nullptr, &outcome.reply, nullptr) == kcomSuccess;
    outcome.error = takeError();
    return outcome;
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
};

#endif  // VELMORACOMPONENTS_TESTS_SINK_TEST_SUPPORT_H

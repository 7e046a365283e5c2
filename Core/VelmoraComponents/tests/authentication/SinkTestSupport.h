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
};

#endif  // VELMORACOMPONENTS_TESTS_SINK_TEST_SUPPORT_H

// Hands arbitrary request packs of every user-administration code to the
// user administration sink over a real users catalog and authenticator, as
// a client's connection would send them. The input is a run of requests,
// each a byte choosing the code, a byte choosing the session it runs in
// (a user administrator's, a user's without rights, or one without user
// context), a 16-bit length and that many bytes of a pack (none: the
// request goes without one). Whatever the bytes, every request ends with
// a result, never a crash, and hands out nothing; the mode's answer comes
// with a reply. After the peer has gone and the sink is let go, an
// authenticator event reaches none of its targets and the client's target
// is let go.
//
// The library runs as the server tests start it (FuzzServerProcess.h),
// with a server root, whose plug-in host the users catalog's fields ask
// for; the catalog gets its category tree and user fields from the users
// catalog's repair steps and serves every input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "FuzzServerProcess.h"
#include "IDBSelector.h"
#include "IMessageSink.h"
#include "IPack.h"
#include "IUserContext.h"
#include "IVleDB.h"
#include "SessionFakes.h"
#include "TestPaths.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticationProtocol.h"
#include "authentication/Authenticator.h"
#include "comsComponentsFactory.h"
#include "options/UserContextWrapper.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/UsersMigrationSteps.h"
#include "tables/RecordingTarget.h"
#include "uerErrors.h"

namespace {

// Every code of the dispatch, the field codes nobody serves, the listener
// list, the peer-gone code, which may come in the middle of a run, and a
// code no handler knows.
constexpr unsigned kCodes[] = {
    kauthListenerListCode, kauthGetUsersFieldValues, kauthGetFieldDefinitionGUIDs, kauthGetFieldDefinitions,
    kauthGetFieldDefinition, kauthCreateFieldDefinition, kauthSaveFieldDefinition, kauthDeleteFieldDefinition,
    kauthGetUserNames, kauthGetRoleNames, kauthGetServerSettings, kauthGetUser, kauthGetRole, kauthCreateUser,
    kauthSaveUser, kauthCreateRole, kauthRenameRole, kauthSaveRole, kauthDeleteUser, kauthDeleteRole,
    kauthIsSimpleMode, kauthSetAdvancedMode, kauthGetDepartments, kauthSetDepartments, kauthUserHasPermission,
    kauthDuplicateUser, kauthDuplicateRole, kauthSetUserSettings, "Nope"_4cc, kauthPeerGone};
// What the sinks are made for: a client that may administer users.
constexpr unsigned kClientVersion = CAuthenticationManagerServer::kFirstClientVersion;

// Never let go: its close writes the catalog back, which at the process's
// end would need the engine's per-thread state, gone by then.
CAuthenticator* g_authenticator = nullptr;
FakeUserInfo g_administrator, g_clerk, g_anonymous;
CInterfacePtr<IUserContext> g_contexts[2];
RecordingTarget g_client;

CInterfacePtr<IUserContext> contextOf(const char* login, int flags) {
  CInterfacePtr<IPack> pack;
  fuzzCheck(createRecPackInstance(&pack) == kcomSuccess);
  pack->putLong("UFlg"_4cc, flags);
  pack->putString("LNam"_4cc, CXString(login));
  pack->putString("UsID"_4cc, CXString(login));
  CInterfacePtr<IUserContext> context;
  auto* const wrapper = new CUserContextWrapper;
  fuzzCheck(wrapper->initialize(pack) == 1);
  wrapper->ExternalQueryInterface(IID_IUserContext, reinterpret_cast<void**>(&context));
  wrapper->ExternalRelease();
  return context;
}

bool startServerProcess() {
  const std::filesystem::path root = startFuzzServerProcess(
      "user-admin-requests", {USER_ADMIN_FUZZER_COMPONENTS_MODULE, USER_ADMIN_FUZZER_ENGINE_MODULE,
                              USER_ADMIN_FUZZER_CLIENTS_MODULE, USER_ADMIN_FUZZER_CONNECTIONS_MODULE,
                              USER_ADMIN_FUZZER_USERS_MODULE});
  static CDBManagerServer* const serverRoot = new CDBManagerServer;
  CInterfacePtr<IDBSelector> selector;
  CInterfacePtr<IDatabase> users;
  fuzzCheck(comGetFramework()->CoCreateInstance(CLSID_CDBSelector_vle, IID_IDBSelector,
                                                reinterpret_cast<void**>(&selector)) == kcomSuccess);
  fuzzCheck(selector->create(CXString((root / "conf" / "Users.vkf").c_str()), &users) == kcomSuccess);
  fuzzCheck(assureValidUsersCategoryTree(users) == 1 && assureUsersRecordFields_6_1(users) == 1 &&
            assureUsersRecordFields_7_0(users) == 1 && migrateUsersCategoryTable(users) == 1);
  fuzzCheck(CAuthenticator::newObject(users, serverRoot, &g_authenticator) == 1);
  g_contexts[0] = contextOf("boss", 1);
  g_contexts[1] = contextOf("clerk", 0);
  for (FakeUserInfo* user : {&g_administrator, &g_clerk, &g_anonymous}) {
    user->tellsVersion = true;
    user->version = kClientVersion;
  }
  g_administrator.login = "boss";
  g_administrator.context = g_contexts[0];
  g_clerk.login = "clerk";
  g_clerk.context = g_contexts[1];
  uerResetError();
  return true;
}

IUserInfo* callerOf(uint8_t byte) {
  switch (byte % 3) {
    case 0:
      return &g_administrator;
    case 1:
      return &g_clerk;
    default:
      return &g_anonymous;
  }
}

void send(IMessageSink* sink, IUserInfo* caller, unsigned code, IPack* request) {
  const CFuzzSession session(caller);
  CInterfacePtr<IPack> reply;
  CInterfacePtr<IUnknown> object;
  uerResetError();
  const tResultCode result = sink->handleMessage(caller, code, request, &g_client, &reply, &object);
  fuzzCheck(!object);
  fuzzCheck(result != kcomSuccess || code != kauthIsSimpleMode || reply);
  uerResetError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startServerProcess();
  (void)started;
  CInterfacePtr<IMessageSink> sink;
  {
    const CFuzzSession session(&g_anonymous);
    fuzzCheck(CAuthenticationManagerServer::newObject(g_authenticator, &sink) == 1);
  }
  size_t at = 0;
  while (at + 4 <= size) {
    const unsigned code = kCodes[data[at] % std::size(kCodes)];
    IUserInfo* const caller = callerOf(data[at + 1]);
    const size_t length = std::min<size_t>(size - at - 4, size_t(data[at + 2]) | size_t(data[at + 3]) << 8);
    const unsigned char* bytes = data + at + 4;
    at += 4 + length;
    CInterfacePtr<IPack> request;
    if (length) {
      fuzzCheck(createPackInstance(&request) == kcomSuccess);
      if (request->readFromBuffer(bytes, unsigned(length)) != kcomSuccess) request = nullptr;
    }
    send(sink, caller, code, request);
  }

  // The client goes: the sink leaves the authenticator and, let go, its
  // targets.
  send(sink, &g_anonymous, kauthPeerGone, nullptr);
  sink = nullptr;
  fuzzCheck(g_client.held() == 0);
  const size_t heard = g_client.received().size();
  fuzzCheck(g_authenticator->roleUpdated(CXString("Staff")) == 1);
  fuzzCheck(g_client.received().size() == heard);
  g_client.codes.clear();
  g_client.packs.clear();
  uerResetError();
  return 0;
}

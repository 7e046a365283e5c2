// The user administration's client proxy (AuthenticationManagerClient.h)
// over loopback TCP, bound to a recording sink of the test that serves a
// real listener list: the request pack of each operation, the reading of
// the replies, the errors that stop a request before it is sent, the
// server's error on the client's thread, and the republication of the
// server's notifications to local listeners.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CGUIDUtils.h"
#include "FieldIdentifiers.h"
#include "SessionFakes.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "authentication/AuthenticationManagerClient.h"
#include "authentication/AuthenticationProtocol.h"
#include "common/VelmoraComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "intf_IUpdateSource.h"
#include "serverroot/RootProxyTestSupport.h"

namespace {

// The key under which the test's packs carry a recognisable text: "reply" in the scripted answers,
// "extra" in the packs handed to the proxy and the user name in echoed ones.
constexpr u32 kReplyKey = "Rply"_4cc;
constexpr unsigned kServerError = 113;

// The sink of the test: it records each request, fails the codes of
// `failing` with error 113, echoes the user name of 'Agup' and answers the
// rest from `replies`.
class tRecordingAdministration final : public tScriptedObject {
 public:
  // The code given to the base is the one under which the sink offers its listener list, the list
  // that registrations counts.
  tRecordingAdministration() : tScriptedObject(kauthListenerListCode) {}
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* data, ITarget* callback, IPack** reply,
                            IUnknown** object) override {
    if (failing.count(code)) {
      // The base still sees the request, so it is recorded like the others, but with a null reply
      // nothing is handed out. The error is set after this call so that nothing done in it can
      // replace the error.
      tScriptedObject::handleMessage(user, code, data, callback, nullptr, object);
      uerNoError(kServerError);
      return kcomFailure;
    }
    return tScriptedObject::handleMessage(user, code, data, callback, reply, object);
  }
  std::set<unsigned> failing;
  // When false, 'Agup' is answered from replies like the other codes, and gets no pack if none is
  // scripted there.
  bool echoUsers = true;

 protected:
  bool answer(unsigned code, IPack* data, IPack** reply, IUnknown**) override {
    // Returning false leaves the answer to the base class. The null check on reply also covers the
    // failing path above, which passes none.
    if (code != kauthGetUser || !echoUsers || !data || !reply) return false;
    CXString user;
    // Sending back the name from the request ties each reply to its own request, which lets the
    // thread test notice a reply that went to the wrong caller.
    data->getString(kauthUserNameKey, &user);
    *reply = packOfTexts({{kReplyKey, utf8Of(user).c_str()}}).detach();
    return true;
  }
};

// A local listener that logs its events as "<event> <arguments>" and
// answers as told.
class tLoggingListener final : public IUserManagementListener {
 public:
  tLoggingListener(const char* name, std::vector<std::string>* log, tResultCode answer = kcomSuccess)
      : m_name(name), m_log(log), m_answer(answer) {}
  // No reference is added for the pointer handed out, because the counts below are constants: the
  // listeners live on the stack and are never deleted through Release. The test must therefore
  // unregister them before they go out of scope.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IUserManagementListener) return kcomNoInterface;
    *out = static_cast<IUserManagementListener*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode fieldAdded(long long s, const _GUID& f) override { return log(s, "fieldAdded", guidText(f)); }
  tResultCode fieldUpdated(long long s, const _GUID& f) override { return log(s, "fieldUpdated", guidText(f)); }
  tResultCode fieldDeleted(long long s, const _GUID& f) override { return log(s, "fieldDeleted", guidText(f)); }
  tResultCode userAdded(long long s, const CXString& u) override { return log(s, "userAdded", utf8Of(u)); }
  tResultCode userUpdated(long long s, const CXString& u) override { return log(s, "userUpdated", utf8Of(u)); }
  tResultCode userDeleted(long long s, const CXString& u) override { return log(s, "userDeleted", utf8Of(u)); }
  tResultCode roleAdded(long long s, const CXString& r) override { return log(s, "roleAdded", utf8Of(r)); }
  tResultCode roleUpdated(long long s, const CXString& r) override { return log(s, "roleUpdated", utf8Of(r)); }
  tResultCode roleDeleted(long long s, const CXString& r) override { return log(s, "roleDeleted", utf8Of(r)); }
  tResultCode roleRenamed(long long s, const CXString& o, const CXString& n) override {
    // The quotes make an empty old name visible: a rename without one is logged as "roleRenamed ''
    // Crew".
    return log(s, "roleRenamed", "'" + utf8Of(o) + "' " + utf8Of(n));
  }
  tResultCode departmentStructureChanged(long long s) override { return log(s, "departments", ""); }

  // The source of the latest event. It is atomic because the event may arrive on another thread
  // than the one that reads it.
  std::atomic<long long> source{0};

 private:
  // Tells just the first name field from all others, which is enough because the events of these
  // tests carry that field.
  static std::string guidText(const _GUID& field) { return field == g_fidFirstName ? "firstName" : "other"; }
  // The event is logged before the answer is returned, so a listener told to fail still shows that
  // it was called. Events without arguments, such as "departments", get no trailing space.
  tResultCode log(long long from, const char* event, const std::string& arguments) {
    source = from;
    m_log->push_back(m_name + " " + event + (arguments.empty() ? "" : " " + arguments));
    return m_answer;
  }
  std::string m_name;
  std::vector<std::string>* m_log;
  tResultCode m_answer;
};

// The keys of a request in order, without the protocol version that the
// server's transport adds.
std::vector<u32> keysOf(IPack* pack) {
  std::vector<u32> keys;
  unsigned count = 0;
  // A missing pack gives an empty list, the same as a request without keys, so a test that must
  // tell them apart has to check the request count as well.
  if (!pack || pack->countItems(&count) != kcomSuccess) return keys;
  for (unsigned index = 0; index < count; ++index) {
    u32 key = 0;
    if (pack->getIndKey(index, &key) == kcomSuccess && key != "Vers"_4cc) keys.push_back(key);
  }
  return keys;
}

std::string textOf(IPack* pack, u32 key) {
  CXString text("<none>");
  if (pack) pack->getString(key, &text);
  return utf8Of(text);
}

// A server target in the same process that keeps the last request and
// answers with an empty pack.
class tInProcessTarget final : public CStackCounted<ITarget> {
 public:
  // Stands in for the connection, so a request can be seen just as the proxy built it, before a
  // transport adds anything. It lives on the stack, so proxies that use it must be released first.
  tInProcessTarget() : CStackCounted(IID_ITarget) {}
  tResultCode sendAndWait(unsigned code, IPack* data, IMessageSink*, IPack** reply, ITarget**, unsigned) override {
    lastCode = code;
    // Keeps a reference, so the request can still be read after the proxy's call has returned.
    request = data;
    if (reply) *reply = newPack().detach();
    return kcomSuccess;
  }
  tResultCode sendAndWait_longTask(unsigned, IPack*, IMessageSink*, IPack**, ITarget**, unsigned) override {
    return kcomFailure;
  }
  tResultCode sendAndForget(unsigned, IPack*, IMessageSink*) override { return kcomSuccess; }
  tResultCode sendForceQuit() override { return kcomFailure; }
  tResultCode isConnected(int* answer) override {
    *answer = 1;
    return kcomSuccess;
  }
  tResultCode getConnectionManager(IConnectionManager**) override { return kcomFailure; }
  tResultCode getPeerTargetID(int*) override { return kcomFailure; }
  tResultCode getAddressString(CXString*) override { return kcomFailure; }
  tResultCode getHostAddressString(CXString*) override { return kcomFailure; }

  unsigned lastCode = 0;
  tPackRef request;
};

// The second argument is where an operation puts its reply pack. Operations that hand out none
// ignore it, and their case leaves handsOutPack false.
typedef std::function<tResultCode(IAuthenticationManager*, IPack**)> tOperation;

// One operation of the proxy with the request it must send.
struct tRequestCase {
  const char* name;
  u32 code;
  tOperation call;
  // Compared as a whole, so a missing key, an extra key and a changed order all fail.
  std::vector<u32> keys;  // of the request, in order
  bool handsOutPack = false;
};

const CXString kAnn("ann"), kBob("bob"), kStaff("Staff"), kCrew("Crew"), kPhotos("Photos"), kRight("$Open");

// The table serves two tests, one with a connected proxy and one with a proxy that has no target.
// The cases hold extra as a bare pointer, so the caller must keep that pack alive for as long as
// it runs them.
std::vector<tRequestCase> requestCases(IPack* extra) {
  const u32 user = kauthUserNameKey, role = kauthRoleNameKey, field = kauthFieldGUIDKey;
  return {
      {"field GUIDs", kauthGetFieldDefinitionGUIDs,
       [](auto* m, IPack**) {
         // The set exists just to give the operation a valid place for its result, since a null
         // one stops the request before it is sent. What the set receives is checked in the test
         // of the replies.
         CStdSet<_GUID> fields;
         return m->getFieldDefinitionUIDs(&fields);
       },
       {}},
      {"field definitions", kauthGetFieldDefinitions, [](auto* m, IPack** out) { return m->getFieldDefinitionsPack(out); },
       {}, true},
      {"field definition", kauthGetFieldDefinition,
       [](auto* m, IPack** out) { return m->getFieldDefinitionPack(g_fidFirstName, out); }, {field}, true},
      {"create field", kauthCreateFieldDefinition,
       [](auto* m, IPack** out) { return m->createFieldDefinition(g_fidFirstName, CXString("Shoe"), 7, out); },
       {field, kauthFieldNameKey, kauthFieldTypeKey}, true},
      {"save field", kauthSaveFieldDefinition,
       [extra](auto* m, IPack**) { return m->saveFieldDefinition(g_fidFirstName, extra); },
       {field, kauthFieldDefinitionKey}},
      {"delete field", kauthDeleteFieldDefinition,
       [](auto* m, IPack**) { return m->deleteFieldDefinition(g_fidFirstName); }, {field}},
      {"user names", kauthGetUserNames,
       [](auto* m, IPack**) {
         CStdSet<CXString> names;
         return m->getUserNames(&names);
       },
       {}},
      {"role names", kauthGetRoleNames,
       [](auto* m, IPack**) {
         CStdSet<CXString> names;
         return m->getRoleNames(&names);
       },
       {}},
      {"settings", kauthGetServerSettings, [](auto* m, IPack** out) { return m->getServerSettingsPack(out); }, {},
       true},
      {"user", kauthGetUser, [](auto* m, IPack** out) { return m->getUserPack(kAnn, out); }, {user}, true},
      {"role", kauthGetRole, [](auto* m, IPack** out) { return m->getRolePack(kStaff, out); }, {role}, true},
      {"create user", kauthCreateUser, [](auto* m, IPack** out) { return m->createUser(kAnn, out); }, {user},
       true},
      {"save user", kauthSaveUser, [extra](auto* m, IPack**) { return m->saveUser(kAnn, extra); },
       {user, kauthUserPackKey}},
      {"create role", kauthCreateRole, [](auto* m, IPack** out) { return m->createRole(kStaff, out); }, {role},
       true},
      {"rename role", kauthRenameRole, [](auto* m, IPack**) { return m->renameRole(kStaff, kCrew); },
       {role, kauthNewRoleNameKey}},
      {"save role", kauthSaveRole, [extra](auto* m, IPack**) { return m->saveRole(kStaff, extra); },
       {role, kauthRolePackKey}},
      {"delete user", kauthDeleteUser, [](auto* m, IPack**) { return m->deleteUser(kAnn); }, {user}},
      {"delete role", kauthDeleteRole, [](auto* m, IPack**) { return m->deleteRole(kStaff); }, {role}},
      {"simple mode", kauthIsSimpleMode,
       [](auto* m, IPack**) {
         int simple = -1;
         return m->isSimpleMode(&simple);
       },
       {}},
      {"advanced mode", kauthSetAdvancedMode, [](auto* m, IPack**) { return m->setAdvancedMode(); }, {}},
      {"departments", kauthGetDepartments, [](auto* m, IPack** out) { return m->getDepartments(out); }, {},
       true},
      {"set departments", kauthSetDepartments, [extra](auto* m, IPack**) { return m->setDepartments(extra); },
       {kReplyKey}},
      {"permission", kauthUserHasPermission,
       [](auto* m, IPack**) {
         // The catalog goes in by address because it is optional; the null form is tried
         // separately in the test that runs these cases.
         CXString catalog = kPhotos;
         int granted = -1;
         return m->userHasPermission(kAnn, &catalog, kRight, &granted);
       },
       {user, kauthCatalogNameKey, kauthPermissionNameKey}},
      {"duplicate user", kauthDuplicateUser, [](auto* m, IPack** out) { return m->duplicateUser(kAnn, kBob, out); },
       {user, kauthNewUserNameKey}, true},
      {"duplicate role", kauthDuplicateRole,
       [](auto* m, IPack** out) { return m->duplicateRole(kStaff, kCrew, out); }, {role, kauthNewRoleNameKey},
       true},
      {"user settings", kauthSetUserSettings, [extra](auto* m, IPack**) { return m->setUserSettings(kAnn, extra); },
       {kauthUniqueUserIDKey, kauthUserSettingsKey}},
  };
}

class AuthenticationManagerClientTest : public RootProxyTest {
 protected:
  void SetUp() override {
    RootProxyTest::SetUp();
    // The names lie under arbitrary keys, with "k002" before "k001", so they can be found by index
    // and not by a known key. The role names come in a list pack instead, and the proxy has to
    // read both forms.
    tPackRef names = packOfTexts({{"k002"_4cc, "bob"}, {"k001"_4cc, "ann"}});
    tPackRef roles;
    ASSERT_EQ(kcomSuccess, createListPackInstance(&roles));
    roles->appendString(CXString("Staff"));
    roles->appendString(CXString("Guests"));
    tPackRef guids;
    ASSERT_EQ(kcomSuccess, createListPackInstance(&guids));
    // A GUID travels as its raw 16 bytes, with kauthGUIDItemKey as the type of the item. It is the
    // last name field, while the requests use the first name field, so a reply cannot be mistaken
    // for an echo.
    guids->appendPtr(kauthGUIDItemKey, reinterpret_cast<const unsigned char*>(&g_fidLastName), sizeof(_GUID));
    sink.replies[kauthGetUserNames] = names;
    sink.replies[kauthGetRoleNames] = roles;
    sink.replies[kauthGetFieldDefinitionGUIDs] = guids;
    sink.replies[kauthIsSimpleMode] = newPack();
    sink.replies[kauthIsSimpleMode]->putLong(kauthIsSimpleKey, 1);
    sink.replies[kauthUserHasPermission] = newPack();
    sink.replies[kauthUserHasPermission]->putLong(kauthHasPermissionKey, 1);
    // These operations hand the reply pack out unread, so one recognisable text is enough for
    // them. kauthGetUser is not in the list because the sink echoes its name.
    for (const u32 code : {kauthGetUsersFieldValues, kauthGetFieldDefinitions, kauthGetFieldDefinition,
                           kauthCreateFieldDefinition, kauthGetServerSettings, kauthGetRole, kauthCreateUser,
                           kauthCreateRole, kauthGetDepartments, kauthDuplicateUser, kauthDuplicateRole}) {
      sink.replies[code] = packOfTexts({{kReplyKey, "reply"}});
    }
    // The replies are in place before the proxy connects, so whatever it asks from then on finds
    // its answer.
    manager = connect();
    ASSERT_TRUE(manager);
    // The set-up's successful calls may leave an error behind, which would
    // hide the error of the call under test.
    uerResetError();
  }
  void TearDown() override {
    // The proxy is let go before the base class takes down the server side that it talks to.
    manager = nullptr;
    RootProxyTest::TearDown();
  }
  CInterfacePtr<IAuthenticationManager> connect() {
    CInterfacePtr<IAuthenticationManager> made;
    // A failed connection gives a null pointer, because an ASSERT cannot stand in a function that
    // returns a value. SetUp turns that into a fatal failure.
    EXPECT_EQ(1, CAuthenticationManagerClient::newObject(targetOf(&sink), &made)) << takeError();
    return made;
  }
  CInterfacePtr<IUpdateSource> sourceOf(IAuthenticationManager* proxy) {
    CInterfacePtr<IUpdateSource> source;
    EXPECT_EQ(kcomSuccess, proxy->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&source)));
    return source;
  }
  // Counts the targets now in the server's listener list. A proxy enters it with its first local
  // listener and leaves it when it closes or loses its last one.
  unsigned registrations() {
    unsigned count = 0;
    sink.listeners.countTargets(&count);
    return count;
  }

  // Declared before manager and so destroyed after it: the proxy never outlives the sink it is
  // bound to.
  tRecordingAdministration sink;
  CInterfacePtr<IAuthenticationManager> manager;
};

TEST_F(AuthenticationManagerClientTest, EachOperationSendsItsTemplateAndHandsOutTheReply) {
  tPackRef extra = packOfTexts({{kReplyKey, "extra"}});
  for (const tRequestCase& c : requestCases(extra)) {
    tPackRef out;
    // The count is taken before the call so that exactly one new request can be demanded, which
    // rules out both a request never sent and one sent twice.
    const size_t before = sink.count(c.code);
    EXPECT_EQ(kcomSuccess, c.call(manager, &out)) << c.name << ": " << takeError();
    ASSERT_EQ(before + 1, sink.count(c.code)) << c.name;
    tPackRef request = sink.request(c.code);
    EXPECT_EQ(c.keys, keysOf(request)) << c.name;
    // Finds the cases whose last key holds the caller's pack as a sub-pack. The test for an empty
    // list must come first, since back() on an empty vector is undefined. Setting the departments
    // is left out because there the caller's pack is itself the request, with kReplyKey at its top
    // level.
    const bool withExtra = !c.keys.empty() && c.keys.back() != kReplyKey &&
                           (c.keys.back() == kauthFieldDefinitionKey || c.keys.back() == kauthUserPackKey ||
                            c.keys.back() == kauthRolePackKey || c.keys.back() == kauthUserSettingsKey);
    if (withExtra) {
      tPackRef sub;
      ASSERT_EQ(kcomSuccess, request->getPack(c.keys.back(), &sub)) << c.name;
      EXPECT_EQ("extra", textOf(sub, kReplyKey)) << c.name;
    }
    if (c.handsOutPack) {
      // The user's reply carries the name that was asked for, "ann", and the others carry the
      // scripted text "reply".
      EXPECT_EQ(c.code == kauthGetUser ? "ann" : "reply", textOf(out, kReplyKey)) << c.name;
    }
  }
  EXPECT_EQ("extra", textOf(sink.request(kauthSetDepartments), kReplyKey)) << "the caller's pack unchanged";
  // One comparison covers four values: the user, the role being renamed, the permission and the
  // catalog. Two texts swapped between keys would pass the key check above but fail here.
  EXPECT_EQ("ann Staff $Open Photos",
            textOf(sink.request(kauthUserHasPermission), kauthUserNameKey) + " " +
                textOf(sink.request(kauthRenameRole), kauthRoleNameKey) + " " +
                textOf(sink.request(kauthUserHasPermission), kauthPermissionNameKey) + " " +
                textOf(sink.request(kauthUserHasPermission), kauthCatalogNameKey));
  // Without a catalog the request is still sent and its catalog name reads as empty. Starting from
  // -1 shows that the 1 comes from the reply.
  int granted = -1;
  ASSERT_EQ(kcomSuccess, manager->userHasPermission(kAnn, nullptr, kRight, &granted));
  EXPECT_EQ("", textOf(sink.request(kauthUserHasPermission), kauthCatalogNameKey));
  EXPECT_EQ(1, granted);
}

// The server's transport adds its protocol version to every request pack
// it takes in, which a list pack cannot hold: the field values' request is
// checked as the proxy hands it to its target.
TEST(AuthenticationManagerClientRequestTest, TheFieldValuesRequestIsAListOfSixteenByteGUIDs) {
  tInProcessTarget target;
  // Declared after the target, so that even when an assertion ends the test early the proxy goes
  // first.
  CInterfacePtr<IAuthenticationManager> manager;
  ASSERT_EQ(1, CAuthenticationManagerClient::newObject(&target, &manager)) << takeError();
  CStdSet<_GUID> fields;
  fields.add(g_fidFirstName);
  fields.add(g_fidLastName);
  tPackRef values;
  ASSERT_EQ(kcomSuccess, manager->getUsersFieldValuesPack(fields, &values)) << takeError();
  EXPECT_EQ(kauthGetUsersFieldValues, target.lastCode);
  EXPECT_TRUE(values);
  unsigned count = 0, type = 0;
  ASSERT_EQ(kcomSuccess, target.request->countItems(&count));
  ASSERT_EQ(2u, count);
  // The order in which a set is walked is not part of the contract, so the items are gathered into
  // a set again. A count of two with both GUIDs present also rules out a duplicate.
  CStdSet<_GUID> sent;
  for (unsigned index = 0; index < count; ++index) {
    _GUID field = {};
    // The size is passed by address: it tells the room available and comes back as the size found,
    // so it is set afresh for each item.
    unsigned size = sizeof field;
    ASSERT_EQ(kcomSuccess, target.request->getIndPtr(index, &type, reinterpret_cast<unsigned char*>(&field), &size));
    EXPECT_EQ(kauthGUIDItemKey, type);
    EXPECT_EQ(16u, size);
    sent.add(field);
  }
  EXPECT_TRUE(sent.contains(g_fidFirstName) && sent.contains(g_fidLastName));
  manager = nullptr;
}

TEST_F(AuthenticationManagerClientTest, RepliesAreReadByIndexAndMissingAnswersFail) {
  CStdSet<CXString> names;
  // The set is emptied before it is filled. Were "stale" kept, the size would be 3 and not 2.
  names.add(CXString("stale"));
  ASSERT_EQ(kcomSuccess, manager->getUserNames(&names)) << takeError();
  EXPECT_EQ(2u, names.size());
  EXPECT_TRUE(names.contains(kAnn) && names.contains(kBob));
  ASSERT_EQ(kcomSuccess, manager->getRoleNames(&names));
  EXPECT_TRUE(names.size() == 2 && names.contains(kStaff) && names.contains(CXString("Guests")));
  CStdSet<_GUID> fields;
  ASSERT_EQ(kcomSuccess, manager->getFieldDefinitionUIDs(&fields)) << takeError();
  EXPECT_TRUE(fields.size() == 1 && fields.contains(g_fidLastName));
  int simple = -1;
  ASSERT_EQ(kcomSuccess, manager->isSimpleMode(&simple));
  EXPECT_EQ(1, simple);

  // Replies without a pack: three operations leave their out-parameter.
  for (const u32 code : {kauthGetRole, kauthDuplicateUser, kauthDuplicateRole, kauthGetUser, kauthCreateUser,
                         kauthCreateRole, kauthIsSimpleMode}) {
    sink.replies.erase(code);
  }
  sink.echoUsers = false;
  tPackRef kept = packOfTexts({{kReplyKey, "kept"}});
  const struct {
    const char* name;
    std::function<tResultCode(IPack**)> call;
    // Getting a role and the two duplications take a missing pack as success, while getting a user
    // and creating a user or role take it as failure. Callers of the first three must therefore be
    // ready for an untouched pointer.
    bool succeeds;
  } unanswered[] = {
      {"role", [&](IPack** out) { return manager->getRolePack(kStaff, out); }, true},
      {"duplicate user", [&](IPack** out) { return manager->duplicateUser(kAnn, kBob, out); }, true},
      {"duplicate role", [&](IPack** out) { return manager->duplicateRole(kStaff, kCrew, out); }, true},
      {"user", [&](IPack** out) { return manager->getUserPack(CXString(), out); }, false},
      {"create user", [&](IPack** out) { return manager->createUser(kAnn, out); }, false},
      {"create role", [&](IPack** out) { return manager->createRole(kStaff, out); }, false},
  };
  for (const auto& c : unanswered) {
    // A plain pointer that starts at a known pack and holds no reference of its own. If an
    // operation wrote anything into it, even null, the comparison below would fail.
    IPack* out = kept;
    EXPECT_EQ(c.succeeds ? kcomSuccess : kcomFailure, c.call(&out)) << c.name;
    // The failing cases leave an error in the thread, which is cleared so that it does not reach
    // the next case.
    uerResetError();
    EXPECT_EQ(static_cast<IPack*>(kept), out) << c.name;
  }
  EXPECT_NE(kcomSuccess, manager->isSimpleMode(&simple)) << "a reply without 'IsSi'";
  uerResetError();
}

TEST_F(AuthenticationManagerClientTest, RequestsStopBeforeSendingAndCarryTheServersError) {
  // A proxy never bound has no target.
  COrvanTarget* const unbound = new CAuthenticationManagerClient;
  // The object is made without init. The query adds a reference for orphan and the release gives
  // up the creator's own, so orphan alone keeps the proxy alive.
  CInterfacePtr<IAuthenticationManager> orphan;
  ASSERT_EQ(kcomSuccess, unbound->ExternalQueryInterface(IID_IAuthenticationManager,
                                                         reinterpret_cast<void**>(&orphan)));
  unbound->ExternalRelease();
  tPackRef extra = packOfTexts({{kReplyKey, "extra"}});
  for (const tRequestCase& c : requestCases(extra)) {
    tPackRef out;
    // The same table as with the connected proxy, so each operation in it must check for the
    // target itself and report its absence in the same way.
    EXPECT_EQ(kcomFailure, c.call(orphan, &out)) << c.name;
    EXPECT_EQ(unsigned(kgdbErrNoTarget), takeError()) << c.name;
  }
  // Closing a proxy that was never bound has nothing to undo and succeeds.
  EXPECT_EQ(kcomSuccess, orphan->close());
  CInterfacePtr<IAuthenticationManager> none;
  EXPECT_EQ(0, CAuthenticationManagerClient::newObject(nullptr, &none));
  EXPECT_EQ(unsigned(kgdbErrAlreadyRegistered), takeError());

  // Missing out-parameters, sets and the departments pack.
  const size_t sent = sink.codes().size();
  const CStdSet<_GUID> fields;
  // The calls are identified in a failure by their position, counted from 0, so index 0 is the
  // field values' request and index 4 the user names.
  const std::function<tResultCode()> missing[] = {
      [&] { return manager->getUsersFieldValuesPack(fields, nullptr); },
      [&] { return manager->getFieldDefinitionUIDs(nullptr); },
      [&] { return manager->getFieldDefinitionPack(g_fidFirstName, nullptr); },
      [&] { return manager->getFieldDefinitionsPack(nullptr); },
      [&] { return manager->getUserNames(nullptr); },
      [&] { return manager->getRoleNames(nullptr); },
      [&] { return manager->getServerSettingsPack(nullptr); },
      [&] { return manager->getUserPack(kAnn, nullptr); },
      [&] { return manager->getRolePack(kStaff, nullptr); },
      [&] { return manager->createFieldDefinition(g_fidFirstName, kAnn, 1, nullptr); },
      [&] { return manager->createUser(kAnn, nullptr); },
      [&] { return manager->createRole(kStaff, nullptr); },
      [&] { return manager->isSimpleMode(nullptr); },
      [&] { return manager->getDepartments(nullptr); },
      [&] { return manager->setDepartments(nullptr); },
      [&] { return manager->userHasPermission(kAnn, nullptr, kRight, nullptr); },
      [&] { return manager->duplicateUser(kAnn, kBob, nullptr); },
      [&] { return manager->duplicateRole(kStaff, kCrew, nullptr); },
  };
  for (size_t index = 0; index < std::size(missing); ++index) {
    EXPECT_EQ(kcomFailure, missing[index]()) << index;
    EXPECT_EQ(unsigned(kgdbErrNoTable), takeError()) << index;
  }
  EXPECT_EQ(sent, sink.codes().size()) << "a request went out";

  // A handler's failure is the client's, with the server's error.
  sink.failing.insert(kauthDeleteUser);
  // The sink records the request, sets 113 and fails. The client must report a plain failure and
  // leave that same 113 in the calling thread, where takeError finds it.
  EXPECT_EQ(kcomFailure, manager->deleteUser(kAnn));
  EXPECT_EQ(kServerError, takeError());
}

TEST_F(AuthenticationManagerClientTest, NotificationsReachTheLocalListenersUntilTheProxyCloses) {
  // Declared before the listeners, which hold a pointer to it, so it is still there for as long as
  // they are.
  std::vector<std::string> log;
  tLoggingListener first("first", &log), failing("failing", &log, kcomFailure), last("last", &log);
  CInterfacePtr<IUpdateSource> source = sourceOf(manager);
  // The first local listener makes the proxy enter the server's list. Later listeners share that
  // one registration, so each event crosses the connection once however many listen.
  ASSERT_EQ(kcomSuccess, source->registerUpdateInterface(IID_IUserManagementListener, &first));
  ASSERT_EQ(1u, registrations());
  auto push = [&](u32 code, tPackRef pack) { ASSERT_EQ(1, sink.listeners.sendToAllTargets(code, pack)); };
  tPackRef field = newPack();
  field->putGUID(kauthFieldGUIDKey, g_fidFirstName);
  tPackRef renamed = packOfTexts({{kauthRoleNameKey, "Staff"}, {kauthNewRoleNameKey, "Crew"}});
  // Fourteen events are sent and twelve are expected. The rename without a new name and the added
  // user without a user name reach nobody, while the rename without an old name arrives with an
  // empty one.
  const std::vector<std::pair<u32, tPackRef>> events = {
      {kauthUserAdded, packOfTexts({{kauthUserNameKey, "ann"}})},
      {kauthUserUpdated, packOfTexts({{kauthUserNameKey, "ann"}})},
      {kauthUserDeleted, packOfTexts({{kauthUserNameKey, "ann"}})},
      {kauthRoleAdded, packOfTexts({{kauthRoleNameKey, "Staff"}})},
      {kauthRoleUpdated, packOfTexts({{kauthRoleNameKey, "Staff"}})},
      {kauthRoleDeleted, packOfTexts({{kauthRoleNameKey, "Staff"}})},
      {kauthRoleRenamed, renamed},
      {kauthFieldAdded, field},
      {kauthFieldUpdated, field},
      {kauthFieldDeleted, field},
      {kauthDepartmentStructureChanged, newPack()},
      // Without the new name nobody hears of a rename; without the old
      // name it is empty.
      {kauthRoleRenamed, packOfTexts({{kauthRoleNameKey, "Staff"}})},
      {kauthRoleRenamed, packOfTexts({{kauthNewRoleNameKey, "Crew"}})},
      {kauthUserAdded, packOfTexts({{kauthRoleNameKey, "no user"}})},
  };
  for (const auto& [code, pack] : events) push(code, pack);
  const std::vector<std::string> expected = {
      "first userAdded ann",       "first userUpdated ann",     "first userDeleted ann",
      "first roleAdded Staff",     "first roleUpdated Staff",   "first roleDeleted Staff",
      "first roleRenamed 'Staff' Crew", "first fieldAdded firstName", "first fieldUpdated firstName",
      "first fieldDeleted firstName", "first departments",      "first roleRenamed '' Crew"};
  // The notifications arrive on their own time, so the test waits for the expected number before
  // it compares. The comparison then also demands the order in which they were sent.
  ASSERT_TRUE(eventually([&] { return log.size() >= expected.size(); })) << testing::PrintToString(log);
  EXPECT_EQ(expected, log);
  // The first failing listener keeps the later ones from that event.
  ASSERT_EQ(kcomSuccess, source->registerUpdateInterface(IID_IUserManagementListener, &failing));
  ASSERT_EQ(kcomSuccess, source->registerUpdateInterface(IID_IUserManagementListener, &last));
  log.clear();
  push(kauthRoleUpdated, packOfTexts({{kauthRoleNameKey, "Crew"}}));
  ASSERT_TRUE(eventually([&] { return log.size() >= 2; }));
  EXPECT_EQ((std::vector<std::string>{"first roleUpdated Crew", "failing roleUpdated Crew"}), log);

  // Closed, the proxy still serves requests but hears nothing.
  EXPECT_EQ(kcomSuccess, manager->close());
  // Leaving the server's list takes effect there a little later, so the count is polled rather
  // than read once.
  EXPECT_TRUE(eventually([&] { return registrations() == 0; }));
  log.clear();
  push(kauthRoleUpdated, packOfTexts({{kauthRoleNameKey, "Crew"}}));
  int simple = -1;
  // A full round trip to the server after the push. It shows that the closed proxy still sends
  // requests and gives the push a chance to arrive before the log is checked.
  EXPECT_EQ(kcomSuccess, manager->isSimpleMode(&simple)) << takeError();
  EXPECT_TRUE(log.empty());
  // The listeners are still registered locally, since close ended just the registration at the
  // server. They are on the stack, so they have to be taken out before this function ends.
  source->unregisterUpdateInterface(IID_IUserManagementListener, &first);
  source->unregisterUpdateInterface(IID_IUserManagementListener, &failing);
  source->unregisterUpdateInterface(IID_IUserManagementListener, &last);
}

TEST_F(AuthenticationManagerClientTest, TheSourceIsTheProxyAndTheFinalReleaseLeavesTheList) {
  std::vector<std::string> log;
  tLoggingListener listener("one", &log);
  // Made and initialised in two steps instead of through newObject, because the test needs the
  // pointer to the class itself to ask for its identity as an update source.
  CAuthenticationManagerClient* const object = new CAuthenticationManagerClient;
  ASSERT_EQ(1, object->init(targetOf(&sink))) << takeError();
  const long long identity = CUpdateSource::sourceOf(object);
  CInterfacePtr<IAuthenticationManager> second;
  ASSERT_EQ(kcomSuccess, object->ExternalQueryInterface(IID_IAuthenticationManager, reinterpret_cast<void**>(&second)));
  // Gives up the creator's reference. From here on the proxy lives through second, and through
  // source once that is taken, while object is not used any more.
  object->ExternalRelease();
  EXPECT_EQ(0u, registrations()) << "registered before any listener";
  CInterfacePtr<IUpdateSource> source = sourceOf(second);
  ASSERT_EQ(kcomSuccess, source->registerUpdateInterface(IID_IUserManagementListener, &listener));
  ASSERT_EQ(1u, registrations());
  ASSERT_EQ(1, sink.listeners.sendToAllTargets(kauthDepartmentStructureChanged, newPack()));
  ASSERT_TRUE(eventually([&] { return !log.empty(); }));
  // Events name their sender by the same value that sourceOf gives for the proxy, so a listener to
  // several sources can tell them apart.
  EXPECT_EQ(identity, listener.source);
  // The last listener's going ends the registration, so that the proxy's
  // release can end the proxy.
  source->unregisterUpdateInterface(IID_IUserManagementListener, &listener);
  EXPECT_TRUE(eventually([&] { return registrations() == 0; }));
  // With the registration gone, these are the references the test still holds. Dropping both lets
  // the proxy end while the sink is still there.
  source = nullptr;
  second = nullptr;
}

TEST_F(AuthenticationManagerClientTest, ThreadsSendingThroughOneProxyEachGetTheirOwnReply) {
  std::atomic<int> matched{0};
  std::vector<std::thread> threads;
  for (int index = 0; index < 16; ++index) {
    // The index is captured by value because the loop goes on changing it while the thread runs.
    // The other names are captured by reference, which holds because the threads are joined before
    // the function returns.
    threads.emplace_back([&, index] {
      const std::string name = "user" + std::to_string(index);
      for (int round = 0; round < 4; ++round) {
        tPackRef reply;
        // The sink echoes the name asked for, so a reply delivered to another thread would carry
        // that thread's name and not be counted. Each round starts with an empty reply, so an
        // earlier answer cannot count again.
        if (manager->getUserPack(CXString(name.c_str()), &reply) == kcomSuccess && textOf(reply, kReplyKey) == name) {
          ++matched;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Sixteen threads with four rounds each make 64 matches. A single failed or misdelivered reply
  // lowers the sum.
  EXPECT_EQ(64, matched.load());
}

}  // namespace

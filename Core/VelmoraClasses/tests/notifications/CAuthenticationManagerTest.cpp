// The client side of user administration: managers made over the server's
// user administration of a login (ServerTestSupport.h), every operation
// forwarded, the password of a saved user protected, the server's events
// relayed to the class-wide listeners, and which permissions change catalog
// content.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "CAuthenticationManager.h"
#include "CObjectHeap.h"
#include "CVelmora7DB.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "support/PackObjects.h"
#include "session/ServerTestSupport.h"
#include "SessionFakes.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "intf_IClosingListener.h"
#include "ommMemory.h"
#include "ummHandles.h"
#include "uscTextProtection.h"

namespace {

constexpr unsigned kMissingMember = 54;
constexpr unsigned kFieldValuesKey = "FVal"_4cc;
constexpr unsigned kFieldKey = "GUID"_4cc;
constexpr unsigned kValueKey = "Valu"_4cc;

// {6F1A2B3C-4D5E-4F60-8172-839495A6B7C8}
constexpr _GUID kOtherField = {0x6F1A2B3C, 0x4D5E, 0x4F60, {0x81, 0x72, 0x83, 0x94, 0x95, 0xA6, 0xB7, 0xC8}};

// Runs `body` in a child process with a manager of a login's connection and
// the server's object that it wraps.
void withManager(
    const std::function<void(ServedLogins&, CAuthenticationManager*, AuthenticationManagerDouble&)>& body) {
  withConnection([&](ServedLogins& logins, CServer* server) {
    CInterfacePtr<CAuthenticationManager> manager;
    ASSERT_EQ(1, server->getAuthenticationManager(&manager));
    body(logins, manager, logins.root.authentications.back());
  });
}

size_t countOf(const tLoginScript& script, const std::string& call) {
  return size_t(std::count(script.calls.begin(), script.calls.end(), call));
}

// ---- Creation

TEST(AuthenticationManagerCreation, HoldsTheConnectionAndItsSessionAndListensToTheServerObject) {
  withConnection([](ServedLogins& logins, CServer* server) {
    const size_t from = logins.script.calls.size();
    CInterfacePtr<CAuthenticationManager> manager;
    ASSERT_EQ(1, server->getAuthenticationManager(&manager));
    ASSERT_EQ(1u, logins.root.authentications.size());
    AuthenticationManagerDouble& remote = logins.root.authentications[0];
    EXPECT_EQ((std::vector<std::string>{"getAuthenticationManager", "auth.registerUpdateInterface"}),
              callsFrom(logins.script, from));
    EXPECT_EQ(1, remote.events.countUpdateInterfaces());
    // The manager's and its listener's.
    EXPECT_EQ(2u, remote.held());

    CInterfacePtr<CServer> connection;
    EXPECT_EQ(1, manager->getServer(&connection));
    EXPECT_EQ(server, connection);
    CInterfacePtr<CVelmoraSession> session, expected;
    EXPECT_EQ(1, manager->getVelmoraSession(&session));
    EXPECT_EQ(1, server->getVelmoraSession(&expected));
    EXPECT_NE(nullptr, session);
    EXPECT_EQ(expected, session);
    // Only what is asked for is handed out.
    CInterfacePtr<IAuthenticationManager> wrapped;
    EXPECT_EQ(1, manager->checkConsistency(nullptr, &wrapped));
    EXPECT_EQ(static_cast<IAuthenticationManager*>(&remote), wrapped);
    EXPECT_EQ(1, manager->checkConsistency(nullptr, nullptr));
    wrapped = nullptr;
    EXPECT_EQ(2u, remote.held());

    // The last release stops listening and closes the server's object.
    manager = nullptr;
    EXPECT_EQ((std::vector<std::string>{"getAuthenticationManager", "auth.registerUpdateInterface",
                                        "auth.unregisterUpdateInterface", "auth.close"}),
              callsFrom(logins.script, from));
    EXPECT_EQ(0, remote.events.countUpdateInterfaces());
    EXPECT_EQ(0u, remote.held());
  });
}

TEST(AuthenticationManagerCreation, AManagerThatCannotListenIsDestroyedAtOnceAndClosesTheServerObject) {
  withConnection([](ServedLogins& logins, CServer* server) {
    logins.script.failing = {"auth.registerUpdateInterface"};
    const int objects = CObjectHeap::countObjects();
    const size_t from = logins.script.calls.size();
    CAuthenticationManager* manager = nullptr;
    EXPECT_EQ(0, server->getAuthenticationManager(&manager));
    EXPECT_EQ(unsigned(kScriptedFailure), takeError());
    EXPECT_EQ(nullptr, manager);
    EXPECT_EQ(objects, CObjectHeap::countObjects());
    EXPECT_EQ((std::vector<std::string>{"getAuthenticationManager", "auth.registerUpdateInterface", "auth.close"}),
              callsFrom(logins.script, from));
    EXPECT_EQ(0u, logins.root.authentications[0].held());
  });
}

TEST(AuthenticationManagerCreation, NeedsAConnectionAndAServerObject) {
  withConnection([](ServedLogins& logins, CServer* server) {
    AuthenticationManagerDouble remote(&logins.script);
    const size_t from = logins.script.calls.size();
    for (const auto& [connection, wrapped] : {std::pair<CServer*, IAuthenticationManager*>{server, nullptr},
                                              std::pair<CServer*, IAuthenticationManager*>{nullptr, &remote}}) {
      CAuthenticationManager* manager = nullptr;
      EXPECT_EQ(0, CAuthenticationManager::newObject(connection, wrapped, &manager));
      EXPECT_EQ(kMissingMember, takeError());
      EXPECT_EQ(nullptr, manager);
    }
    EXPECT_EQ(0u, remote.held());
    EXPECT_TRUE(callsFrom(logins.script, from).empty());
  });
}

TEST(AuthenticationManagerCreation, TellsWhetherTheSessionsUserIsAnAdministrator) {
  for (int admin : {0, 1}) {
    withConnection([&](ServedLogins& logins) { logins.root.admin = admin; },
                   [&](ServedLogins&, CServer* server) {
                     CInterfacePtr<CAuthenticationManager> manager;
                     ASSERT_EQ(1, server->getAuthenticationManager(&manager));
                     int answer = -1;
                     EXPECT_EQ(1, manager->isAdmin(&answer));
                     EXPECT_EQ(admin, answer);
                   });
  }
}

// ---- Forwarding

// What an operation is given and what it hands back.
struct tOperationValues {
  CInterfacePtr<IPack> given;
  CInterfacePtr<IPack> out;
  CStdSet<CXString> names;
  CStdSet<_GUID> fields;
  int simple = 0;
};

typedef std::function<void(const tOperationValues&, const AuthenticationManagerDouble&)> tOperationCheck;

// One administration operation: the call of the manager, the call that the
// server's object records, and what the caller must see on success.
struct tOperation {
  std::string recorded;
  std::function<int(CAuthenticationManager*, tOperationValues&)> call;
  tOperationCheck check;
};

tOperationCheck handsOutAPack() {
  return [](const tOperationValues& values, const AuthenticationManagerDouble&) { EXPECT_NE(nullptr, values.out); };
}

tOperationCheck sendsTheGivenPack() {
  return [](const tOperationValues& values, const AuthenticationManagerDouble& remote) {
    EXPECT_EQ(static_cast<IPack*>(values.given), remote.received);
  };
}

tOperationCheck handsOutNames(std::set<std::string> expected) {
  return [expected](const tOperationValues& values, const AuthenticationManagerDouble&) {
    std::set<std::string> names;
    CStdSet<CXString>::CIterator it;
    values.names.iterator(&it);
    for (CXString name; it.next(&name);) names.insert(utf8Of(name));
    EXPECT_EQ(expected, names);
  };
}

tOperationCheck handsOutNothing() {
  return [](const tOperationValues&, const AuthenticationManagerDouble&) {};
}

const std::string kField = utf8Of(CXString(kDoubleUserField));

std::vector<tOperation> administrationOperations() {
  typedef CAuthenticationManager* M;
  typedef tOperationValues& V;
  const CXString anna("anna"), bert("bert"), editors("Editors"), authors("Authors"), phone("Phone");
  const CXString userID("U:{5A0C61B0-1E2D-4F3A-9B8C-7D6E5F4A3B2C}:anna");
  return {
      {"auth.getUserNames", [](M m, V v) { return m->getUserNames(&v.names); }, handsOutNames({"anna", "bert"})},
      {"auth.createUser anna", [=](M m, V v) { return m->createUser(anna, &v.out); }, handsOutAPack()},
      {"auth.duplicateUser anna bert", [=](M m, V v) { return m->duplicateUser(anna, bert, &v.out); }, handsOutAPack()},
      {"auth.getUserPack anna", [=](M m, V v) { return m->getUserPack(anna, &v.out); }, handsOutAPack()},
      {"auth.getUsersFieldValuesPack 1 fields",
       [](M m, V v) {
         CStdSet<_GUID> fields;
         fields.add(kDoubleUserField);
         return m->getUsersFieldValuesPack(fields, &v.out);
       },
       handsOutAPack()},
      {"auth.saveUser anna (pack)", [=](M m, V v) { return m->saveUser(anna, v.given); }, sendsTheGivenPack()},
      {"auth.deleteUser anna", [=](M m, V) { return m->deleteUser(anna); }, handsOutNothing()},
      {"auth.setUserSettings " + utf8Of(userID) + " (pack)",
       [=](M m, V v) { return m->setUserSettings(userID, v.given); }, sendsTheGivenPack()},
      {"auth.getRoleNames", [](M m, V v) { return m->getRoleNames(&v.names); }, handsOutNames({"Editors", "Guests"})},
      {"auth.createRole Editors", [=](M m, V v) { return m->createRole(editors, &v.out); }, handsOutAPack()},
      {"auth.duplicateRole Editors Authors", [=](M m, V v) { return m->duplicateRole(editors, authors, &v.out); },
       handsOutAPack()},
      {"auth.getRolePack Editors", [=](M m, V v) { return m->getRolePack(editors, &v.out); }, handsOutAPack()},
      {"auth.renameRole Editors Authors", [=](M m, V) { return m->renameRole(editors, authors); }, handsOutNothing()},
      {"auth.saveRole Editors (pack)", [=](M m, V v) { return m->saveRole(editors, v.given); }, sendsTheGivenPack()},
      {"auth.deleteRole Editors", [=](M m, V) { return m->deleteRole(editors); }, handsOutNothing()},
      {"auth.getFieldDefinitionUIDs", [](M m, V v) { return m->getFieldDefinitionUIDs(&v.fields); },
       [](const tOperationValues& v, const AuthenticationManagerDouble&) {
         EXPECT_EQ(1u, v.fields.size());
         EXPECT_TRUE(v.fields.contains(kDoubleUserField));
       }},
      {"auth.createFieldDefinition " + kField + " Phone 3",
       [=](M m, V v) { return m->createFieldDefinition(kDoubleUserField, phone, 3, &v.out); }, handsOutAPack()},
      {"auth.getFieldDefinitionPack " + kField,
       [](M m, V v) { return m->getFieldDefinitionPack(kDoubleUserField, &v.out); }, handsOutAPack()},
      {"auth.getFieldDefinitionsPack", [](M m, V v) { return m->getFieldDefinitionsPack(&v.out); }, handsOutAPack()},
      {"auth.saveFieldDefinition " + kField + " (pack)",
       [](M m, V v) { return m->saveFieldDefinition(kDoubleUserField, v.given); }, sendsTheGivenPack()},
      {"auth.deleteFieldDefinition " + kField, [](M m, V) { return m->deleteFieldDefinition(kDoubleUserField); },
       handsOutNothing()},
      {"auth.getDepartments", [](M m, V v) { return m->getDepartments(&v.out); }, handsOutAPack()},
      {"auth.setDepartments (pack)", [](M m, V v) { return m->setDepartments(v.given); }, sendsTheGivenPack()},
      {"auth.getServerSettingsPack", [](M m, V v) { return m->getServerSettingsPack(&v.out); }, handsOutAPack()},
      {"auth.isSimpleMode", [](M m, V v) { return m->isSimpleMode(&v.simple); },
       [](const tOperationValues& v, const AuthenticationManagerDouble&) { EXPECT_EQ(1, v.simple); }},
      {"auth.setAdvancedMode", [](M m, V) { return m->setAdvancedMode(); }, handsOutNothing()},
  };
}

// A user pack: 'FVal' lists one entry per field, with 'Valu' when a value
// is given.
struct tFieldValue {
  _GUID field;
  const char* value;
};

CInterfacePtr<IPack> userPack(std::initializer_list<tFieldValue> entries) {
  CInterfacePtr<IPack> values = newList();
  for (const tFieldValue& entry : entries) {
    CInterfacePtr<IPack> item = newRec();
    EXPECT_EQ(kcomSuccess, item->putGUID(kFieldKey, entry.field));
    if (entry.value) {
      EXPECT_EQ(kcomSuccess, item->putString(kValueKey, CXString(entry.value)));
    }
    EXPECT_EQ(kcomSuccess, values->appendPack(item));
  }
  CInterfacePtr<IPack> user = newRec();
  EXPECT_EQ(kcomSuccess, user->putString("Name"_4cc, CXString("anna")));
  EXPECT_EQ(kcomSuccess, user->putPack(kFieldValuesKey, values));
  return user;
}

std::string xmlOf(IPack* pack) {
  CXString xml;
  EXPECT_EQ(kcomSuccess, pack->getAsXMLString(&xml));
  return utf8Of(xml);
}

TEST(AuthenticationManagerOperations, EachPassesItsArgumentsAndAnswersByTheResultCode) {
  withManager([](ServedLogins& logins, CAuthenticationManager* manager, AuthenticationManagerDouble& remote) {
    const std::vector<tOperation> operations = administrationOperations();
    ASSERT_EQ(26u, operations.size());
    for (const tOperation& operation : operations) {
      const std::string name = operation.recorded.substr(0, operation.recorded.find(' '));
      tOperationValues values;
      values.given = userPack({{kDoubleUserField, "555"}});
      logins.script.failing.clear();
      size_t from = logins.script.calls.size();
      EXPECT_EQ(1, operation.call(manager, values)) << name;
      EXPECT_EQ(std::vector<std::string>{operation.recorded}, callsFrom(logins.script, from)) << name;
      operation.check(values, remote);

      logins.script.failing = {name};
      from = logins.script.calls.size();
      EXPECT_EQ(0, operation.call(manager, values)) << name;
      EXPECT_EQ(name, pendingErrorParam());
      EXPECT_EQ(unsigned(kScriptedFailure), takeError()) << name;
      EXPECT_EQ(std::vector<std::string>{operation.recorded}, callsFrom(logins.script, from)) << name;
    }
    EXPECT_EQ(2u, remote.held());
  });
}

TEST(AuthenticationManagerOperations, AfterResetEachFailsWith54AndTheServerObjectIsClosedAndReleased) {
  withManager([](ServedLogins& logins, CAuthenticationManager* manager, AuthenticationManagerDouble& remote) {
    const size_t from = logins.script.calls.size();
    manager->reset();
    EXPECT_EQ((std::vector<std::string>{"auth.unregisterUpdateInterface", "auth.close"}),
              callsFrom(logins.script, from));
    EXPECT_EQ(0u, remote.held());
    EXPECT_EQ(0, remote.events.countUpdateInterfaces());

    const size_t after = logins.script.calls.size();
    for (const tOperation& operation : administrationOperations()) {
      tOperationValues values;
      values.given = userPack({{g_fidPassword, "s3cret"}});
      EXPECT_EQ(0, operation.call(manager, values)) << operation.recorded;
      EXPECT_EQ(kMissingMember, takeError()) << operation.recorded;
    }
    CInterfacePtr<CServer> server;
    CInterfacePtr<CVelmoraSession> session;
    int admin = 0;
    EXPECT_EQ(0, manager->getServer(&server));
    EXPECT_EQ(kMissingMember, takeError());
    EXPECT_EQ(0, manager->getVelmoraSession(&session));
    EXPECT_EQ(kMissingMember, takeError());
    EXPECT_EQ(0, manager->isAdmin(&admin));
    EXPECT_EQ(kMissingMember, takeError());
    EXPECT_EQ(after, logins.script.calls.size()) << "nothing reached the server";
    EXPECT_EQ(1u, countOf(logins.script, "auth.close"));
  });
}

TEST(AuthenticationManagerOperations, ACallThatWaitsForTheServerHoldsUpNoOtherThread) {
  withManager([](ServedLogins&, CAuthenticationManager* manager, AuthenticationManagerDouble& remote) {
    std::promise<void> entered, letGo;
    const std::shared_future<void> released = letGo.get_future().share();
    remote.during = [&](const std::string& name) {
      if (name != "getUserNames") return;
      entered.set_value();
      released.wait();
    };
    std::thread waiting([&] {
      CStdSet<CXString> users;
      EXPECT_EQ(1, manager->getUserNames(&users));
    });
    entered.get_future().wait();
    auto other = std::async(std::launch::async, [&] {
      CStdSet<CXString> roles;
      return manager->getRoleNames(&roles);
    });
    const bool finished = other.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    letGo.set_value();
    waiting.join();
    EXPECT_TRUE(finished) << "the second call waited for the first";
    EXPECT_EQ(1, other.get());
    remote.during = nullptr;
  });
}

// ---- Saving a user

// The entries of the user pack's 'FVal' in order: the field's name, then
// its value as text, "protected <text unprotected>" for a binary value, or
// nothing.
std::vector<std::string> fieldValuesOf(IPack* user) {
  CInterfacePtr<IPack> values;
  unsigned count = 0;
  if (comFailed(user->getPack(kFieldValuesKey, &values)) || comFailed(values->countItems(&count))) return {"?"};
  std::vector<std::string> described;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    _GUID field = {};
    int hasValue = 0;
    EXPECT_EQ(kcomSuccess, values->getIndPack(i, &entry));
    EXPECT_EQ(kcomSuccess, entry->getGUID(kFieldKey, &field));
    EXPECT_EQ(kcomSuccess, entry->hasKey(kValueKey, &hasValue));
    std::string line = field == g_fidPassword ? "password" : field == kDoubleUserField ? "phone" : "other";
    unsigned type = 0, size = 0;
    if (hasValue) {
      EXPECT_EQ(kcomSuccess, entry->getItemPtr(kValueKey, &type, nullptr, &size));
    }
    if (hasValue && type == "Byte"_4cc) {
      std::vector<unsigned char> bytes(size);
      EXPECT_EQ(kcomSuccess, entry->getItemPtr(kValueKey, &type, bytes.data(), &size));
      unsigned char** handle = nullptr;
      EXPECT_EQ(1, ummNewHdlFromPtr(bytes.data(), size, &handle));
      char text[4096];
      int length = sizeof text;
      EXPECT_EQ(1, uscDecryptText(kUserPasswordScramblerVariant, handle, text, &length));
      ommDisposeHdl(handle);
      line += " protected " + std::string(text, size_t(length));
    } else if (hasValue) {
      CXString text;
      EXPECT_EQ(kcomSuccess, entry->getString(kValueKey, &text));
      line += " " + utf8Of(text);
    }
    described.push_back(line);
  }
  return described;
}

// The other password entries, with a value or without, are left out, as
// the server leaves them out: an entry without a value before the one with
// a value clears nothing.
TEST(AuthenticationManagerSaveUser, ProtectsTheFirstPasswordWithAValueAndSendsItAloneAndLast) {
  withManager([](ServedLogins& logins, CAuthenticationManager* manager, AuthenticationManagerDouble& remote) {
    CInterfacePtr<IPack> user = userPack({{kDoubleUserField, "555"},
                                          {g_fidPassword, nullptr},
                                          {g_fidPassword, "Grüße €"},
                                          {kOtherField, "x"},
                                          {g_fidPassword, "second"}});
    const size_t from = logins.script.calls.size();
    EXPECT_EQ(1, manager->saveUser(CXString("anna"), user));
    EXPECT_EQ(std::vector<std::string>{"auth.saveUser anna (pack)"}, callsFrom(logins.script, from));
    // The server got the caller's pack, which keeps the protected form.
    EXPECT_EQ(static_cast<IPack*>(user), remote.received);
    EXPECT_EQ(
        (std::vector<std::string>{"phone 555", "other x", "password protected Grüße €"}),
        fieldValuesOf(user));
  });
}

TEST(AuthenticationManagerSaveUser, SendsAPackWithoutAPasswordUnchanged) {
  withManager([](ServedLogins& logins, CAuthenticationManager* manager, AuthenticationManagerDouble& remote) {
    for (CInterfacePtr<IPack> user : {userPack({{kDoubleUserField, "555"}, {kOtherField, "x"}}),
                                      userPack({{kDoubleUserField, "555"}, {g_fidPassword, nullptr}}), userPack({})}) {
      const std::string before = xmlOf(user);
      const size_t from = logins.script.calls.size();
      EXPECT_EQ(1, manager->saveUser(CXString("anna"), user));
      EXPECT_EQ(std::vector<std::string>{"auth.saveUser anna (pack)"}, callsFrom(logins.script, from));
      EXPECT_EQ(static_cast<IPack*>(user), remote.received);
      EXPECT_EQ(before, xmlOf(user));
    }
  });
}

// User packs that cannot be read, made by `make`.
struct tUnreadableUser {
  const char* name;
  std::function<CInterfacePtr<IPack>()> make;
};

TEST(AuthenticationManagerSaveUser, SendsNothingOfAPackItCannotReadAndLeavesItAsItWas) {
  const tUnreadableUser cases[] = {
      {"no field values",
       [] {
         CInterfacePtr<IPack> user = newRec();
         user->putString("Name"_4cc, CXString("anna"));
         return user;
       }},
      {"field values that are no list",
       [] {
         CInterfacePtr<IPack> user = newRec();
         user->putString(kFieldValuesKey, CXString("s3cret"));
         return user;
       }},
      {"an entry without field",
       [] {
         CInterfacePtr<IPack> user = userPack({{kDoubleUserField, "555"}, {g_fidPassword, "s3cret"}});
         CInterfacePtr<IPack> values = newList(), entry = newRec();
         entry->putString(kValueKey, CXString("s3cret"));
         values->appendPack(entry);
         user->putPack(kFieldValuesKey, values);
         return user;
       }},
      {"a password that is no text",
       [] {
         CInterfacePtr<IPack> user = newRec();
         CInterfacePtr<IPack> values = newList(), entry = newRec();
         entry->putGUID(kFieldKey, g_fidPassword);
         entry->putPack(kValueKey, newRec());
         values->appendPack(entry);
         user->putPack(kFieldValuesKey, values);
         return user;
       }},
  };
  withManager([&](ServedLogins& logins, CAuthenticationManager* manager, AuthenticationManagerDouble&) {
    for (const tUnreadableUser& c : cases) {
      CInterfacePtr<IPack> user = c.make();
      const std::string before = xmlOf(user);
      const size_t from = logins.script.calls.size();
      EXPECT_EQ(0, manager->saveUser(CXString("anna"), user)) << c.name;
      takeError();
      EXPECT_TRUE(callsFrom(logins.script, from).empty()) << c.name;
      EXPECT_EQ(before, xmlOf(user)) << c.name;
    }
  });
}

// A password of 2000 characters of one kind, and how many of them fit in
// 1023 bytes of UTF-8.
struct tLongPassword {
  const char* character;
  unsigned fitting;
};

TEST(AuthenticationManagerSaveUser, CutsALongPasswordAtACharacterBoundary) {
  const tLongPassword cases[] = {{"a", 1023}, {"é", 511}, {"€", 341}, {"😀", 255}};
  withManager([&](ServedLogins&, CAuthenticationManager* manager, AuthenticationManagerDouble&) {
    for (const tLongPassword& c : cases) {
      std::string password, expected;
      for (unsigned i = 0; i < 2000; ++i) {
        password += c.character;
        if (i < c.fitting) expected += c.character;
      }
      CInterfacePtr<IPack> user = userPack({{g_fidPassword, password.c_str()}});
      EXPECT_EQ(1, manager->saveUser(CXString("anna"), user)) << c.character;
      EXPECT_EQ(std::vector<std::string>{"password protected " + expected}, fieldValuesOf(user)) << c.character;
      EXPECT_LE(expected.size(), 1023u);
    }
  });
}

// ---- Events

// A listener of the class-wide channel that logs "<name> <event> <source>
// <arguments>", the source by the name `sources` gives it; it answers
// `result`.
class UserEventLog : public CStackCounted<IUserManagementListener> {
 public:
  UserEventLog(std::string name, std::vector<std::string>* log, const std::map<long long, std::string>* sources)
      : CStackCounted(IID_IUserManagementListener), m_name(std::move(name)), m_log(log), m_sources(sources) {}

  tResultCode fieldAdded(long long source, const _GUID& field) override {
    return note("fieldAdded", source, utf8Of(CXString(field)));
  }
  tResultCode fieldUpdated(long long source, const _GUID& field) override {
    return note("fieldUpdated", source, utf8Of(CXString(field)));
  }
  tResultCode fieldDeleted(long long source, const _GUID& field) override {
    return note("fieldDeleted", source, utf8Of(CXString(field)));
  }
  tResultCode userAdded(long long source, const CXString& user) override {
    return note("userAdded", source, utf8Of(user));
  }
  tResultCode userUpdated(long long source, const CXString& user) override {
    return note("userUpdated", source, utf8Of(user));
  }
  tResultCode userDeleted(long long source, const CXString& user) override {
    return note("userDeleted", source, utf8Of(user));
  }
  tResultCode roleAdded(long long source, const CXString& role) override {
    return note("roleAdded", source, utf8Of(role));
  }
  tResultCode roleUpdated(long long source, const CXString& role) override {
    return note("roleUpdated", source, utf8Of(role));
  }
  tResultCode roleDeleted(long long source, const CXString& role) override {
    return note("roleDeleted", source, utf8Of(role));
  }
  tResultCode roleRenamed(long long source, const CXString& oldRole, const CXString& newRole) override {
    return note("roleRenamed", source, utf8Of(oldRole) + " " + utf8Of(newRole));
  }
  tResultCode departmentStructureChanged(long long source) override {
    return note("departmentStructureChanged", source, "");
  }

  tResultCode result = kcomSuccess;

 private:
  tResultCode note(const char* event, long long source, const std::string& arguments) {
    const auto named = m_sources->find(source);
    const std::string from = named == m_sources->end() ? "?" : named->second;
    m_log->push_back(m_name + " " + event + " " + from + (arguments.empty() ? "" : " " + arguments));
    return result;
  }

  std::string m_name;
  std::vector<std::string>* m_log;
  const std::map<long long, std::string>* m_sources;
};

// One server event, pushed by the server's object, and how a listener
// logs it without its name and source.
struct tServerEvent {
  std::function<void(AuthenticationManagerDouble&)> push;
  std::string logged;
};

std::vector<tServerEvent> everyServerEvent() {
  typedef AuthenticationManagerDouble& D;
  return {
      {[](D d) { d.events.notifyFieldAdded(&d, kDoubleUserField); }, "fieldAdded " + kField},
      {[](D d) { d.events.notifyFieldUpdated(&d, kDoubleUserField); }, "fieldUpdated " + kField},
      {[](D d) { d.events.notifyFieldDeleted(&d, kDoubleUserField); }, "fieldDeleted " + kField},
      {[](D d) { d.events.notifyUserAdded(&d, CXString("anna")); }, "userAdded anna"},
      {[](D d) { d.events.notifyUserUpdated(&d, CXString("anna")); }, "userUpdated anna"},
      {[](D d) { d.events.notifyUserDeleted(&d, CXString("anna")); }, "userDeleted anna"},
      {[](D d) { d.events.notifyRoleAdded(&d, CXString("Editors")); }, "roleAdded Editors"},
      {[](D d) { d.events.notifyRoleUpdated(&d, CXString("Editors")); }, "roleUpdated Editors"},
      {[](D d) { d.events.notifyRoleRenamed(&d, CXString("Editors"), CXString("Authors")); },
       "roleRenamed Editors Authors"},
      {[](D d) { d.events.notifyRoleDeleted(&d, CXString("Authors")); }, "roleDeleted Authors"},
      {[](D d) { d.events.notifyDepartmentStructureChanged(&d); }, "departmentStructureChanged"},
  };
}

// The log line of `event` heard by `listener` from `source`.
std::string heard(const std::string& listener, const std::string& event, const std::string& source) {
  const size_t blank = event.find(' ');
  if (blank == std::string::npos) return listener + " " + event + " " + source;
  return listener + " " + event.substr(0, blank) + " " + source + event.substr(blank);
}

long long sourceOf(const void* object) { return CUpdateSource::sourceOf(object); }

TEST(AuthenticationManagerEvents, AClassWideListenerHearsEveryManagerWithItsOwnSource) {
  withConnection([](ServedLogins& logins, CServer* first) {
    CInterfacePtr<CServer> second = logins.open();
    ASSERT_TRUE(second);
    CInterfacePtr<CAuthenticationManager> one, two;
    ASSERT_EQ(1, first->getAuthenticationManager(&one));
    ASSERT_EQ(1, second->getAuthenticationManager(&two));
    AuthenticationManagerDouble &remoteOne = logins.root.authentications[0],
                                &remoteTwo = logins.root.authentications[1];
    const std::map<long long, std::string> sources = {{sourceOf(one), "one"}, {sourceOf(two), "two"}};
    std::vector<std::string> log;
    UserEventLog listener("L", &log, &sources);
    ASSERT_EQ(1, CAuthenticationManager::registerStaticUpdateInterface(IID_IUserManagementListener, &listener));

    std::vector<std::string> expected;
    for (const tServerEvent& event : everyServerEvent()) {
      event.push(remoteOne);
      event.push(remoteTwo);
      expected.push_back(heard("L", event.logged, "one"));
      expected.push_back(heard("L", event.logged, "two"));
    }
    EXPECT_EQ(expected, log);

    EXPECT_EQ(1, CAuthenticationManager::unregisterStaticUpdateInterface(IID_IUserManagementListener, &listener));
    EXPECT_EQ(0u, listener.held());
    remoteOne.events.notifyUserAdded(&remoteOne, CXString("carl"));
    EXPECT_EQ(expected, log);
  });
}

TEST(AuthenticationManagerEvents, AListenerOfAnotherInterfaceIsAcceptedAndNeverCalled) {
  withManager([](ServedLogins&, CAuthenticationManager*, AuthenticationManagerDouble& remote) {
    const std::map<long long, std::string> sources;
    std::vector<std::string> log;
    UserEventLog listener("L", &log, &sources);
    EXPECT_EQ(1, CAuthenticationManager::registerStaticUpdateInterface(IID_IClosingListener, &listener));
    EXPECT_EQ(0u, listener.held());
    for (const tServerEvent& event : everyServerEvent()) event.push(remote);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(1, CAuthenticationManager::unregisterStaticUpdateInterface(IID_IClosingListener, &listener));
  });
}

TEST(AuthenticationManagerEvents, TheFirstFailingListenerStopsTheLaterOnesWhileTheServerGoesOn) {
  withManager([](ServedLogins&, CAuthenticationManager* manager, AuthenticationManagerDouble& remote) {
    const std::map<long long, std::string> sources = {{sourceOf(manager), "manager"}, {sourceOf(&remote), "server"}};
    std::vector<std::string> log;
    UserEventLog failing("A", &log, &sources), later("B", &log, &sources), besideTheManager("C", &log, &sources);
    failing.result = kcomFailure;
    ASSERT_EQ(1, CAuthenticationManager::registerStaticUpdateInterface(IID_IUserManagementListener, &failing));
    ASSERT_EQ(1, CAuthenticationManager::registerStaticUpdateInterface(IID_IUserManagementListener, &later));
    // A listener of the server's object after the manager still hears the
    // event: the manager did not fail it.
    ASSERT_EQ(kcomSuccess, remote.registerUpdateInterface(IID_IUserManagementListener, &besideTheManager));

    remote.events.notifyUserAdded(&remote, CXString("anna"));
    EXPECT_EQ((std::vector<std::string>{"A userAdded manager anna", "C userAdded server anna"}), log);
    log.clear();
    failing.result = kcomSuccess;
    remote.events.notifyRoleRenamed(&remote, CXString("Editors"), CXString("Authors"));
    EXPECT_EQ(
        (std::vector<std::string>{"A roleRenamed manager Editors Authors", "B roleRenamed manager Editors Authors",
                                  "C roleRenamed server Editors Authors"}),
        log);

    remote.unregisterUpdateInterface(IID_IUserManagementListener, &besideTheManager);
    CAuthenticationManager::unregisterStaticUpdateInterface(IID_IUserManagementListener, &failing);
    CAuthenticationManager::unregisterStaticUpdateInterface(IID_IUserManagementListener, &later);
  });
}

// ---- Modifying permissions

struct tModifying {
  std::string permission;
  int modifying;
};

CXString tablePermission(const char* table, int wildcard, const char* name) {
  CXString built;
  CAuthenticationManager::buildTablePermission(CXString(table), wildcard, CXString(name), &built);
  return built;
}

std::vector<tModifying> modifyingCases() {
  return {
      {"$CreateItem", 1},
      {"$ModifyItem", 1},
      {"$ModifyItemAssetReference", 1},
      {"$ModifyItemPermissions", 1},
      {"$DeleteItem", 1},
      {"$CheckoutAssets", 1},
      {"$ViewItem", 0},
      {"$modifyitem", 0},
      {"$ModifyItemTriggers", 0},
      {"", 0},
      // Of a table permission only the name after the last separator counts.
      {utf8Of(tablePermission("Categories", 1, "$DeleteItem")), 1},
      {utf8Of(tablePermission("AssetRecords", 0, "$ViewItem")), 0},
      {utf8Of(tablePermission("", 1, "$ModifyItem")), 1},
      {utf8Of(tablePermission("AssetRecords", 0, "$ViewItem")) + kTablePermissionSeparator + "$ModifyItem", 1},
      {utf8Of(tablePermission("AssetRecords", 0, "$ModifyItem")) + kTablePermissionSeparator, 0},
      // Older names count by their current names.
      {"$ModifyRecords", 1},
      {"$DeleteCategories", 1},
      {"$ModifyRecordAssetReference", 1},
      {"$ViewCategories", 0},
      {"$ManageRecordTriggers", 0},
      {"$DownloadAssets", 0},
  };
}

void expectModifyingAnswers() {
  for (const tModifying& c : modifyingCases()) {
    EXPECT_EQ(c.modifying, CAuthenticationManager::isModifyingCatalogPermission(CXString(c.permission.c_str())))
        << c.permission;
  }
}

TEST(AuthenticationManagerPermissions, TellsThePermissionsThatModifyCatalogContent) { expectModifyingAnswers(); }

TEST(AuthenticationManagerPermissions, AnswersTheSameAfterTheModuleExits) {
  expectModifyingAnswers();
  CAuthenticationManager::exitModule();
  expectModifyingAnswers();
  CAuthenticationManager::exitModule();
  CAuthenticationManager::exitModule();
  expectModifyingAnswers();
}

TEST(AuthenticationManagerPermissions, FirstQuestionsFromSeveralThreadsAtOnceAgree) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 20;
  const std::vector<tModifying> cases = modifyingCases();
  for (int round = 0; round < kRounds; ++round) {
    CAuthenticationManager::exitModule();
    CVelmora7DB::exitModule();
    std::latch start(kThreads);
    std::vector<std::vector<int>> answers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        // Each thread starts at another case, so that the first questions differ.
        for (size_t i = 0; i < cases.size(); ++i) {
          const tModifying& c = cases[(i + size_t(t)) % cases.size()];
          answers[size_t(t)].push_back(
              CAuthenticationManager::isModifyingCatalogPermission(CXString(c.permission.c_str())) == c.modifying);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t)
      EXPECT_EQ(std::vector<int>(cases.size(), 1), answers[size_t(t)]) << "thread " << t;
  }
}

}  // namespace

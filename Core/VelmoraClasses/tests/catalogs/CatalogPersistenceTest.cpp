// Catalog references: made from real local catalogs and from catalogs of a
// server connection (the login doubles of ServerTestSupport.h, with the
// connection manager resolving host names from a table), recognised, and
// opened again: local ones in the same process and in a new one, remote
// ones through new logins, with the login callback, the second address and
// the stored password.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CCatalogPersistence.h"
#include "CLocalCatalogs.h"
#include "CPrefs.h"
#include "CVelmora.h"
#include "ChildProcess.h"
#include "ConnectionManagerRecord.h"
#include "FourCharCode.h"
#include "ILocalDatabases.h"
#include "IPack.h"
#include "IVleDB.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "support/PackObjects.h"
#include "session/ServerTestSupport.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestStrings.h"
#include "ommMemory.h"
#include "uscTextProtection.h"

namespace {

constexpr unsigned kUserCancelled = 1;
constexpr unsigned kClassNotMade = 32917;
constexpr unsigned kNotFound = 45254;
constexpr char kNumericAddress[] = "192.0.2.7:9287";
// The catalog that ServerRoot::findCatalogID finds for every reference.
constexpr int kFoundCatalog = 5;

// {6E3B1C52-0F7A-4D19-8C44-2B9E5D7A1F30}
constexpr _GUID kUnknownClass = {0x6E3B1C52, 0x0F7A, 0x4D19, {0x8C, 0x44, 0x2B, 0x9E, 0x5D, 0x7A, 0x1F, 0x30}};

const std::map<std::string, std::string> kHosts = {{"server.example", "192.0.2.7"}};

std::string stringOf(IPack* pack, unsigned key) {
  CXString text;
  EXPECT_EQ(kcomSuccess, pack->getString(key, &text));
  return utf8Of(text);
}

std::vector<unsigned char> protectedPassword(const std::string& password) {
  unsigned char** handle = nullptr;
  EXPECT_EQ(1, ommNewHdl(0, 0, &handle));
  EXPECT_EQ(1, uscEncryptText(kCatalogReferencePasswordVariant, password.data(), int(password.size()), handle));
  std::vector<unsigned char> bytes(*handle, *handle + ommGetHdlSize(handle));
  ommDisposeHdl(handle);
  return bytes;
}

std::vector<unsigned char> storedPassword(IPack* reference) {
  unsigned size = 0;
  EXPECT_EQ(kcomSuccess, reference->getByteArray("Pass"_4cc, nullptr, &size));
  std::vector<unsigned char> bytes(size);
  EXPECT_EQ(kcomSuccess, reference->getByteArray("Pass"_4cc, bytes.data(), &size));
  return bytes;
}

std::string deciphered(IPack* reference) {
  unsigned size = 0;
  EXPECT_EQ(kcomSuccess, reference->getByteArray("Pass"_4cc, nullptr, &size));
  unsigned char** handle = nullptr;
  EXPECT_EQ(1, ommNewHdl(size, 0, &handle));
  reference->getByteArray("Pass"_4cc, *handle, &size);
  char text[64] = {};
  int length = sizeof text;
  EXPECT_EQ(1, uscDecryptText(kCatalogReferencePasswordVariant, handle, text, &length));
  ommDisposeHdl(handle);
  return std::string(text, std::max(length, 0));
}

void resolveHosts(const std::map<std::string, std::string>* hosts) {
  CInterfacePtr<IConnectionManagerRecord> manager;
  ASSERT_EQ(kcomSuccess, CVelmora::g_pIConnectionManager->QueryInterface(IID_IConnectionManagerRecord,
                                                                         reinterpret_cast<void**>(&manager)));
  manager->resolveHosts(hosts);
}

// ---- Local references

TEST(CatalogPersistence, ALocalReferenceHoldsTheDatabasesPersistenceAndClassAlone) {
  inChildProcess([] {
    LocalCatalogScope scope;
    CInterfacePtr<IPack> reference;
    ASSERT_EQ(1, scope.catalog->getCatalogReference(&reference)) << takeError();
    EXPECT_EQ((std::vector<std::string>{"Orig", "ClID"}), keyNamesOf(reference));
    _GUID classID;
    ASSERT_EQ(kcomSuccess, reference->getGUID("ClID"_4cc, &classID));
    EXPECT_TRUE(classID == CLSID_CDatabase_vle);
    CInterfacePtr<IPack> original;
    ASSERT_EQ(kcomSuccess, reference->getPack("Orig"_4cc, &original));
    int hasFile = 0;
    original->hasKey("File"_4cc, &hasFile);
    EXPECT_EQ(1, hasFile);
  });
}

TEST(CatalogPersistence, AReferenceNamesItsCatalogAndNoOther) {
  inChildProcess([] {
    LocalCatalogScope scope;
    const CInterfacePtr<CCatalog> other = localCatalog(scope.catalogs.create("Other.vkf"));
    CInterfacePtr<IPack> reference;
    ASSERT_EQ(1, scope.catalog->getCatalogReference(&reference)) << takeError();
    int answer = -1;
    EXPECT_EQ(1, CCatalogPersistence::isCatalogPack(reference, scope.catalog, &answer)) << takeError();
    EXPECT_EQ(1, answer);
    EXPECT_EQ(1, CCatalogPersistence::isCatalogPack(reference, other, &answer)) << takeError();
    EXPECT_EQ(0, answer);

    CInterfacePtr<IPack> foreign;
    reference->createCopy(&foreign);
    foreign->putGUID("ClID"_4cc, kUnknownClass);
    answer = -1;
    EXPECT_EQ(1, CCatalogPersistence::isCatalogPack(foreign, scope.catalog, &answer)) << "another class";
    EXPECT_EQ(0, answer);
    EXPECT_EQ(0u, takeError());

    for (const unsigned key : {"Orig"_4cc, "ClID"_4cc}) {
      CInterfacePtr<IPack> partial;
      reference->createCopy(&partial);
      partial->deleteItem(key);
      CInterfacePtr<CCatalog> opened;
      EXPECT_EQ(0, CCatalogPersistence::isCatalogPack(partial, scope.catalog, &answer)) << key;
      EXPECT_EQ(0, CCatalogPersistence::openCatalog(partial, nullptr, nullptr, &opened)) << key;
      EXPECT_EQ(nullptr, static_cast<CCatalog*>(opened));
      takeError();
    }
  });
}

TEST(CatalogPersistence, ALocalReferenceGivesTheOpenCatalogElseOpensTheFileInANewProcess) {
  inChildProcess([] {
    LocalCatalogScope scope;
    CInterfacePtr<IPack> reference;
    ASSERT_EQ(1, scope.catalog->getCatalogReference(&reference)) << takeError();
    CInterfacePtr<CCatalog> again;
    ASSERT_EQ(1, CCatalogPersistence::openCatalog(reference, nullptr, nullptr, &again)) << takeError();
    EXPECT_EQ(scope.catalog, again);

    CXString location;
    ASSERT_EQ(1, scope.catalog->getLocation(&location));
    again = nullptr;
    scope.catalog->reset();
    scope.catalog = nullptr;
    inChildProcess([&] {
      CInterfacePtr<CCatalog> opened;
      ASSERT_EQ(1, CCatalogPersistence::openCatalog(reference, nullptr, nullptr, &opened)) << takeError();
      CXString openedAt;
      EXPECT_EQ(1, opened->getLocation(&openedAt));
      EXPECT_EQ(utf8Of(location), utf8Of(openedAt));
      int answer = 0;
      EXPECT_EQ(1, CCatalogPersistence::isCatalogPack(reference, opened, &answer));
      EXPECT_EQ(1, answer);
    });
  });
}

TEST(CatalogPersistence, AReferenceOfAClassThatCannotBeMadeFailsWith32917) {
  inChildProcess([] {
    LocalCatalogScope scope;
    CInterfacePtr<IPack> reference;
    ASSERT_EQ(1, scope.catalog->getCatalogReference(&reference)) << takeError();
    reference->putGUID("ClID"_4cc, kUnknownClass);
    CInterfacePtr<CCatalog> opened;
    EXPECT_EQ(0, CCatalogPersistence::openCatalog(reference, nullptr, nullptr, &opened));
    EXPECT_EQ(kClassNotMade, takeError());
  });
}

// ---- Remote references: made

TEST(CatalogPersistence, ARemoteReferenceAddsTheLoginAndBothAddresses) {
  for (const bool remember : {false, true}) {
    withServedCatalog([](ServedLogins&, CatalogClientDouble&) { resolveHosts(&kHosts); },
                      [remember](ServedLogins&, CCatalog* catalog, CatalogClientDouble&) {
                        // The installation key in the test's folder where the preferences
                        // take the setting, else beside the preferences of the test's session.
                        const TestFolder keyFolder;
                        CPrefs().setPrefString(kprefInstallationKeyFileKey, keyFolder.path("installation.key").c_str(), 1);
                        uerResetError();
                        CInterfacePtr<CVelmoraSession> session;
                        CInterfacePtr<IUserInfo> user;
                        ASSERT_EQ(1, catalog->getVelmoraSession(&session));
                        ASSERT_EQ(1, session->getIUserInfo(&user));
                        user->setRememberPassword(remember ? 1 : 0);
                        CInterfacePtr<IPack> reference;
                        ASSERT_EQ(1, catalog->getCatalogReference(&reference)) << takeError();
                        const std::vector<std::string> keys =
                            remember ? std::vector<std::string>{"Orig", "ClID", "Logi", "Pass", "Addr", "AAdr"}
                                     : std::vector<std::string>{"Orig", "ClID", "Logi", "Addr", "AAdr"};
                        EXPECT_EQ(keys, keyNamesOf(reference)) << remember;
                        EXPECT_EQ(kLogin, stringOf(reference, "Logi"_4cc));
                        EXPECT_EQ(kServerAddress, stringOf(reference, "Addr"_4cc));
                        EXPECT_EQ(kNumericAddress, stringOf(reference, "AAdr"_4cc)) << "the port stays";
                        if (remember) {
                          EXPECT_EQ(kPassword, deciphered(reference));
                          // The installation's own key, not the setting every installation shares.
                          EXPECT_NE(protectedPassword(kPassword), storedPassword(reference));
                        }
                        resolveHosts(nullptr);
                      });
  }
}

TEST(CatalogPersistence, AServerWhoseHostNameCannotBeResolvedGivesNoReference) {
  withServedCatalog([](ServedLogins&, CatalogClientDouble&) {},
                    [](ServedLogins&, CCatalog* catalog, CatalogClientDouble&) {
                      CInterfacePtr<IPack> reference;
                      EXPECT_EQ(0, catalog->getCatalogReference(&reference));
                      EXPECT_EQ(nullptr, static_cast<IPack*>(reference));
                      takeError();
                    });
}

// ---- Remote references: opened

// What a remote reference holds; a null text leaves its item out.
struct tRemote {
  const char* login = kLogin;
  const char* password = nullptr;
  const char* address = kServerAddress;
  const char* numeric = kNumericAddress;
};

CInterfacePtr<IPack> remoteReference(const tRemote& remote) {
  CInterfacePtr<IPack> reference = newRec();
  reference->putPack("Orig"_4cc, newRec());
  reference->putGUID("ClID"_4cc, kUnknownClass);
  if (remote.login) reference->putString("Logi"_4cc, CXString(remote.login));
  if (remote.password) {
    std::vector<unsigned char> bytes = protectedPassword(remote.password);
    reference->putByteArray("Pass"_4cc, bytes.data(), unsigned(bytes.size()));
  }
  if (remote.address) reference->putString("Addr"_4cc, CXString(remote.address));
  if (remote.numeric) reference->putString("AAdr"_4cc, CXString(remote.numeric));
  return reference;
}

// What the login callback was asked and answers.
struct tCallback {
  int answer = 1;
  const char* address = nullptr;
  const char* password = nullptr;
  std::vector<std::string> asked = {};

  static int call(CXString* address, CXString* login, CXString* password, int* remember, void* context) {
    auto* const self = static_cast<tCallback*>(context);
    self->asked.push_back(utf8Of(*address) + " " + utf8Of(*login) + " [" + utf8Of(*password) + "] " +
                          std::to_string(*remember));
    if (self->address) *address = CXString(self->address);
    if (self->password) *password = CXString(self->password);
    return self->answer;
  }
};

// The connections, passwords and remember flags that the script saw.
std::vector<std::string> loginCalls(const tLoginScript& script) {
  std::vector<std::string> calls;
  for (const std::string& call : script.calls) {
    if (call.rfind("createConnection", 0) == 0 || call.rfind("setPassword", 0) == 0 ||
        call.rfind("setLoginName", 0) == 0 || call.rfind("setRememberPassword", 0) == 0) {
      calls.push_back(call);
    }
  }
  return calls;
}

struct tOpeningCase {
  const char* name;
  tRemote remote;
  tCallback callback;
  std::set<std::string> failing;
  bool opens;
  std::vector<std::string> logins;
  std::vector<std::string> asked;
};

TEST(CatalogPersistence, ARemoteReferenceLogsInAsItsItemsAndTheCallbackSay) {
  const std::string atServer = std::string("createConnection ") + kServerAddress;
  const std::string atNumeric = std::string("createConnection ") + kNumericAddress;
  const std::vector<tOpeningCase> cases = {
      {"a stored password",
       {kLogin, "kept"},
       {},
       {},
       true,
       {"setLoginName clerk", "setPassword kept", atServer, "setRememberPassword 1"},
       {}},
      {"an empty login", {""}, {}, {}, true, {"setLoginName", "setPassword", atServer}, {}},
      {"the callback's password",
       {},
       {1, nullptr, "typed"},
       {},
       true,
       {"setLoginName clerk", "setPassword typed", atServer},
       {std::string(kServerAddress) + " clerk [] 0"}},
      {"a cancelled callback", {}, {0}, {}, false, {}, {std::string(kServerAddress) + " clerk [] 0"}},
      {"the callback's address alone",
       {},
       {1, "elsewhere:1"},
       {"createConnection"},
       false,
       {"setLoginName clerk", "setPassword", "createConnection elsewhere:1"},
       {std::string(kServerAddress) + " clerk [] 0"}},
      {"the numeric address after a failure",
       {kLogin, "kept"},
       {},
       {atServer},
       true,
       {"setLoginName clerk", "setPassword kept", atServer, "setLoginName clerk", "setPassword kept", atNumeric,
        "setRememberPassword 1"},
       {}},
      {"no numeric address",
       {kLogin, "kept", kServerAddress, nullptr},
       {},
       {atServer},
       false,
       {"setLoginName clerk", "setPassword kept", atServer},
       {}},
  };
  for (const tOpeningCase& c : cases) {
    withServedClient(kFoundCatalog, [&](ServedLogins& logins, CatalogClientDouble&) {
      logins.script.failing = c.failing;
      tCallback callback = c.callback;
      CInterfacePtr<CCatalog> catalog;
      EXPECT_EQ(c.opens ? 1 : 0,
                CCatalogPersistence::openCatalog(remoteReference(c.remote), tCallback::call, &callback, &catalog))
          << c.name;
      const unsigned error = takeError();
      EXPECT_EQ(c.opens, catalog != nullptr) << c.name;
      if (c.callback.answer == 0) {
        EXPECT_EQ(kUserCancelled, error) << c.name;
      }
      EXPECT_EQ(c.logins, loginCalls(logins.script)) << c.name;
      EXPECT_EQ(c.asked, callback.asked) << c.name;
    });
  }
}

TEST(CatalogPersistence, AUserCancelIsNotRetriedAtTheNumericAddress) {
  withServedClient(kFoundCatalog, [](ServedLogins& logins, CatalogClientDouble&) {
    logins.script.failing = {"createConnection"};
    logins.script.failure = int(kUserCancelled);
    CInterfacePtr<CCatalog> catalog;
    EXPECT_EQ(0, CCatalogPersistence::openCatalog(remoteReference({kLogin, "kept"}), nullptr, nullptr, &catalog));
    EXPECT_EQ(kUserCancelled, takeError());
    const std::vector<std::string> calls = loginCalls(logins.script);
    EXPECT_EQ(1, std::count_if(calls.begin(), calls.end(),
                               [](const std::string& call) { return call.rfind("createConnection", 0) == 0; }));
  });
}

TEST(CatalogPersistence, EveryOpeningOfARemoteReferenceLogsInAnew) {
  withServedClient(kFoundCatalog, [](ServedLogins& logins, CatalogClientDouble&) {
    const CInterfacePtr<IPack> reference = remoteReference({kLogin, "kept"});
    CInterfacePtr<CCatalog> first;
    CInterfacePtr<CCatalog> second;
    ASSERT_EQ(1, CCatalogPersistence::openCatalog(reference, nullptr, nullptr, &first)) << takeError();
    ASSERT_EQ(1, CCatalogPersistence::openCatalog(reference, nullptr, nullptr, &second)) << takeError();
    EXPECT_NE(first, second);
    CInterfacePtr<CServer> firstServer;
    CInterfacePtr<CServer> secondServer;
    ASSERT_EQ(1, first->getServer(&firstServer));
    ASSERT_EQ(1, second->getServer(&secondServer));
    EXPECT_NE(firstServer, secondServer);
    const std::vector<std::string> calls = loginCalls(logins.script);
    EXPECT_EQ(2, std::count(calls.begin(), calls.end(), std::string("createConnection ") + kServerAddress));
  });
}

TEST(CatalogPersistence, ACatalogTheServerDoesNotKnowFailsWith45254) {
  withServedClient(kFoundCatalog, [](ServedLogins& logins, CatalogClientDouble&) {
    logins.script.failing = {"findCatalogID"};
    CInterfacePtr<CCatalog> catalog;
    EXPECT_EQ(0, CCatalogPersistence::openCatalog(remoteReference({kLogin, "kept"}), nullptr, nullptr, &catalog));
    EXPECT_EQ(kNotFound, takeError());
    EXPECT_EQ(nullptr, static_cast<CCatalog*>(catalog));
  });
}

TEST(CatalogPersistence, AStoredPasswordIsCutTo2047Bytes) {
  withServedClient(kFoundCatalog, [](ServedLogins& logins, CatalogClientDouble&) {
    const std::string password(2048, 'p');
    CInterfacePtr<CCatalog> catalog;
    ASSERT_EQ(1,
              CCatalogPersistence::openCatalog(remoteReference({kLogin, password.c_str()}), nullptr, nullptr, &catalog))
        << takeError();
    const std::vector<std::string> calls = loginCalls(logins.script);
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "setPassword " + std::string(2047, 'p')));
  });
}

// The reference is damaged: nothing is tried, not even at the numeric
// address.
TEST(CatalogPersistence, AnUnreadableLoginOrPasswordFailsBeforeAnyConnection) {
  const std::vector<std::pair<const char*, std::function<void(IPack*)>>> damages = {
      {"login of another type", [](IPack* reference) { reference->putGUID("Logi"_4cc, kUnknownClass); }},
      {"no login", [](IPack* reference) { reference->deleteItem("Logi"_4cc); }},
      {"a password cut short",
       [](IPack* reference) {
         unsigned char bytes[3] = {1, 2, 3};
         reference->putByteArray("Pass"_4cc, bytes, sizeof bytes);
       }},
      {"a password of another type", [](IPack* reference) { reference->putString("Pass"_4cc, CXString("x")); }},
  };
  for (const auto& [name, damage] : damages) {
    withServedClient(kFoundCatalog, [&](ServedLogins& logins, CatalogClientDouble&) {
      const CInterfacePtr<IPack> reference = remoteReference({kLogin, "kept"});
      damage(reference);
      tCallback callback;
      CInterfacePtr<CCatalog> catalog;
      EXPECT_EQ(0, CCatalogPersistence::openCatalog(reference, tCallback::call, &callback, &catalog)) << name;
      takeError();
      EXPECT_EQ(std::vector<std::string>{}, loginCalls(logins.script)) << name;
      EXPECT_TRUE(callback.asked.empty()) << name;
    });
  }
}

}  // namespace

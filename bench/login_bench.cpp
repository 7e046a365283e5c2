// Logins through the authenticator: a users-catalog user with a built-in
// password and a system user checked by PAM, each with the login cache
// emptied before every login (cold) and kept (warm). Beside them, the
// anchor: `pamtester` (Debian package) authenticating against the same
// permitting PAM service, one process per login as the program runs.
//
// The authenticator works on a users catalog made by the engine in the
// folder named by VELMORA_BENCH_DIR (else the current folder), with the
// class library started over its connection-manager double
// (BenchServerProcess.h). No real account is asked: the PAM service is the test
// service of Core/OrvanLib/tests/pam.d, which permits everyone; pamtester,
// which reads /etc/pam.d only, sees that folder there in a mount namespace
// of the benchmark's own (it needs the right to make one). Run a Release
// build:
//   build/release-bench/bench/login_bench

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "BenchFolder.h"
#include "BenchMain.h"
#include "BenchServerProcess.h"
#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CInterfacePtr.h"
#include "CPrefs.h"
#include "FieldIdentifiers.h"
#include "IAuthenticator.h"
#include "IDBSelector.h"
#include "IRecord.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "authentication/Authenticator.h"
#include "common/ComponentCalls.h"
#include "configuration/regStore.h"
#include "oiuTime.h"
#include "secPassword.h"
#include "serverroot/MigrationFieldRoutines.h"
#include "updProductInfo.h"

extern char** environ;

namespace {

const std::string kPamFolder = std::string(VELMORA_SOURCE_DIR) + "/Core/OrvanLib/tests/pam.d";
constexpr char kPermittingPam[] = "velmora-test-permit";
constexpr char kBuiltInUser[] = "ann";
constexpr char kSystemUser[] = "sysuser";
constexpr char kPassword[] = "s3cret";
// The stored password of a user whom the system checks.
constexpr char kUseSystem[] = "$USE_SYSTEM$";

struct tServer {
  CInterfacePtr<IDatabase> users;
  CInterfacePtr<CAuthenticator> authenticator;
  bool pamtesterSeesTheService = false;
};
tServer* g_server = nullptr;

// Before the main thread's thread-local objects go, which the catalog's
// close still uses; the library stops at exit.
void endUsersCatalog() {
  if (!g_server) return;
  if (g_server->authenticator) g_server->authenticator->close();
  g_server->authenticator = nullptr;
  if (g_server->users) g_server->users->close();
  delete g_server;
}

// The test PAM services in place of /etc/pam.d, for this process and the
// programs it starts only.
bool testServicesInEtc() {
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(kPamFolder.c_str(), "/etc/pam.d", nullptr, MS_BIND, nullptr) == 0;
}

// A server process whose preferences are its own: the administrator and
// the system method's PAM service and folder.
bool setPreferences(const std::filesystem::path& folder) {
  tProductInfo info = {};
  std::strncpy(info.productName, "LoginBench", sizeof info.productName - 1);
  info.isServer = 1;
  info.isServerSide = 1;
  updSetInfo(&info);
  regUsePath((folder / "registry").c_str());
  CPrefs prefs;
  return prefs.setPrefString(kprefAdministratorKey, "Admin") == 1 &&
         prefs.setPrefString(kprefPamConfigFolderKey, kPamFolder.c_str()) == 1 &&
         prefs.setPrefString(kprefPamServiceKey, kPermittingPam) == 1;
}

// The user fields a login reads, the login name indexed as the login's
// query needs it, and the built-in and system method values 1 and 2.
bool makeUserFields(IDatabase* users, ITable* records) {
  for (const auto& [field, type] :
       {std::pair{&g_fidLoginName, kMigrationFieldString}, std::pair{&g_fidPassword, kMigrationFieldString},
        std::pair{&g_fidUserUniqueID, kMigrationFieldString}, std::pair{&g_fidPasswordOptions, kMigrationFieldInteger},
        std::pair{&g_fidLoginExpirationDate, kMigrationFieldDate}, std::pair{&g_fidFirstName, kMigrationFieldString},
        std::pair{&g_fidMiddleName, kMigrationFieldString}, std::pair{&g_fidLastName, kMigrationFieldString},
        std::pair{&g_fidPasswordModificationDate, kMigrationFieldDate},
        std::pair{&g_fidLoginActive, kMigrationFieldBoolean}}) {
    if (!createField(users, records, *field, type, nullptr, nullptr, nullptr)) return false;
  }
  CInterfacePtr<IStringListTable> methods;
  const CXString names[] = {CXString(AUTHENTICATION_METHOD_UID_BUILTIN), CXString(AUTHENTICATION_METHOD_UID_SYSTEM)};
  if (!addFieldIndexing(records, g_fidLoginName, 1, 1) ||
      !createField(users, records, g_fidAuthenticationMethod, kMigrationFieldStringEnum, nullptr, &methods, nullptr)) {
    return false;
  }
  for (int id = 1; id <= 2; ++id) {
    if (comFailed(methods->appendEntryGivenID(0, &names[id - 1], id))) return false;
  }
  return true;
}

unsigned fieldID(ITable* records, const _GUID& field) {
  CInterfacePtr<IFieldProperties> properties;
  unsigned id = 0;
  tFieldType type;
  int found = 0;
  if (comFailed(records->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties))) ||
      comFailed(properties->getByGlobalID(field, &id, nullptr, &type, nullptr, &found)) || !found) {
    return 0;
  }
  return id;
}

// An active user of `method` with a dated password, so that a login has
// nothing to save.
bool addUser(ITable* records, const char* login, const CXString& password, int method) {
  CInterfacePtr<IRecord> record;
  int id = 0;
  return succeeded(createRecordInstance(&record)) &&
         succeeded(record->putString(fieldID(records, g_fidLoginName), CXString(login))) &&
         succeeded(record->putString(fieldID(records, g_fidUserUniqueID), CXString(login))) &&
         succeeded(record->putString(fieldID(records, g_fidPassword), password)) &&
         succeeded(record->putStringEnum(fieldID(records, g_fidAuthenticationMethod), method)) &&
         succeeded(record->putDate(fieldID(records, g_fidPasswordModificationDate), oiuCurrentTime())) &&
         succeeded(record->putBool(fieldID(records, g_fidLoginActive), 1)) &&
         succeeded(records->addRecord(record, &id, nullptr));
}

// The category of the roles, which a user's context reads.
bool makeRolesCategory(CAuthenticator* authenticator) {
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoryItem> roles;
  return authenticator->checkConsistency(nullptr, &catalog) == 1 &&
         catalog->getAllCategoriesItemCollection(&categories) == 1 &&
         categories->createCategoryItems(nullptr, CXString(), CXString("$Roles"), &roles) == 1;
}

// The users catalog with its two users and the authenticator on it, made
// once per process.
tServer* server() {
  static const bool made = [] {
    g_server = new tServer;
    g_server->pamtesterSeesTheService = testServicesInEtc();
    const std::filesystem::path folder = catalogBenchFolder() / "login_bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    CInterfacePtr<IDBSelector> selector;
    CInterfacePtr<ITable> records;
    CXString hash;
    return setPreferences(folder) &&
           benchServerProcessStarted({LOGIN_BENCH_COMPONENTS_MODULE, LOGIN_BENCH_ENGINE_MODULE,
                                      LOGIN_BENCH_SERVER_MODULE, LOGIN_BENCH_CONNECTIONS_MODULE}) &&
           (selector = benchEngineSelector()) &&
           succeeded(selector->create(CXString((folder / "Users.vkf").string().c_str()), &g_server->users)) &&
           succeeded(g_server->users->getTable(CXString("AssetRecords"), &records)) &&
           makeUserFields(g_server->users, records) && secHashPassword(CXString(kPassword), &hash) == 1 &&
           addUser(records, kBuiltInUser, hash, 1) && addUser(records, kSystemUser, CXString(kUseSystem), 2) &&
           CAuthenticator::newObject(g_server->users, nullptr, &g_server->authenticator) == 1 &&
           makeRolesCategory(g_server->authenticator);
  }();
  return made ? g_server : nullptr;
}

void logins(benchmark::State& state, const char* user, bool cold) {
  tServer* const held = server();
  if (!held) return state.SkipWithError("the users catalog or the authenticator could not be made");
  const CXString login(user), password(kPassword);
  for (auto _ : state) {
    if (cold) held->authenticator->userContextCache().clearUserContextDataCache();
    int administrator = 0;
    if (held->authenticator->authenticateUser(login, password, &administrator) != 1) {
      return state.SkipWithError(("the login was refused with error " + std::to_string(takeError())).c_str());
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_UsersCatalogUserColdCache(benchmark::State& state) { logins(state, kBuiltInUser, true); }
void BM_UsersCatalogUserWarmCache(benchmark::State& state) { logins(state, kBuiltInUser, false); }
void BM_SystemUserColdCache(benchmark::State& state) { logins(state, kSystemUser, true); }
void BM_SystemUserWarmCache(benchmark::State& state) { logins(state, kSystemUser, false); }
BENCHMARK(BM_UsersCatalogUserColdCache)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_UsersCatalogUserWarmCache)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SystemUserColdCache)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SystemUserWarmCache)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The anchor: one pamtester process per login, its output dropped.
void BM_Pamtester(benchmark::State& state) {
  tServer* const held = server();
  if (!held || !held->pamtesterSeesTheService) {
    return state.SkipWithError("no mount namespace with the test PAM services could be made");
  }
  char program[] = "pamtester";
  char service[sizeof kPermittingPam];
  char user[sizeof kSystemUser];
  char action[] = "authenticate";
  std::copy(std::begin(kPermittingPam), std::end(kPermittingPam), service);
  std::copy(std::begin(kSystemUser), std::end(kSystemUser), user);
  char* const arguments[] = {program, service, user, action, nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t child = 0;
    int status = 0;
    if (posix_spawnp(&child, program, &quiet, nullptr, arguments, environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      posix_spawn_file_actions_destroy(&quiet);
      return state.SkipWithError("pamtester did not authenticate (is the package installed?)");
    }
  }
  posix_spawn_file_actions_destroy(&quiet);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Pamtester)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return benchMainThen(argc, argv, endUsersCatalog); }

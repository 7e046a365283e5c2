// Saving a role through the user administration sink: a role of 500 names
// in each of its seventeen kinds, sent back with one name added or taken
// away, so that the save compares everything and writes one entry. Beside
// it, the anchor: reading the same role into its role pack, which every
// save of a client starts from.
//
// The sink runs in a server process of the benchmark's own, as in
// catalog_publish_bench: the class library started over the class
// library's connection-manager double, the engine and components modules
// registered, a users catalog made by the engine in the folder named by
// VELMORA_BENCH_DIR (else the current folder), and the administrator's
// session on the thread. Run a Release build:
//   build/release-bench/bench/role_save_bench

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchComponents.h"
#include "BenchFolder.h"
#include "BenchMain.h"
#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "FieldIdentifiers.h"
#include "IRecord.h"
#include "ITable.h"
#include "CUtils.h"
#include "CVelmora.h"
#include "IConnectionManager.h"
#include "ISessionContext.h"
#include "IDBSelector.h"
#include "IVleDB.h"
#include "SessionFakes.h"
#include "TestPaths.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticationProtocol.h"
#include "authentication/RolePropertyKinds.h"
#include "comsComponentsFactory.h"
#include "options/NamedStringIDList.h"
#include "options/TreeOptionsStore.h"
#include "options/UserContextWrapper.h"
#include "serverroot/MigrationFieldRoutines.h"
#include "scSessionContext.h"

namespace {

constexpr int kNamesPerKind = 500;
constexpr char kRole[] = "Bench";

TreeOptionsStore* g_options = nullptr;

struct tServer {
  CInterfacePtr<IDatabase> users;
  CInterfacePtr<CAuthenticator> authenticator;
  CAuthenticationManagerServer* sink = nullptr;
  CInterfacePtr<IUserContext> administrator;
  FakeUserInfo session;
};
tServer* g_server = nullptr;

// Before the main thread's thread-local objects go, which the catalog's
// close still uses.
void endServerProcess() {
  if (g_server) {
    scSetCurrentSessionContext(nullptr);
    // The sink leaves the authenticator's channel as when its peer goes.
    if (g_server->sink) {
      g_server->sink->handleMessage(nullptr, kauthPeerGone, nullptr, nullptr, nullptr, nullptr);
      g_server->sink->ExternalRelease();
    }
    if (g_server->authenticator) g_server->authenticator->close();
    g_server->authenticator = nullptr;
    if (g_server->users) g_server->users->close();
    delete g_server;
  }
  CVelmora::exitModuleFromServer();
  CVelmora::g_pIOptionsMgr = nullptr;
  CVelmora::g_pIConnectionManager = nullptr;
  delete g_options;
}

// Categories are saved in the default asset-handling set.
TreeOptionsStore* optionsStore() {
  CInterfacePtr<IPack> tree, sets, standard;
  createRecPackInstance(&tree);
  createListPackInstance(&sets);
  createRecPackInstance(&standard);
  standard->putString("SNam"_4cc, CXString("Standard"));
  standard->putLong("IDEF"_4cc, 1);
  sets->appendPack(standard);
  CUtils::setOptionsPackByPath(tree, CXString("/SSET/AHST"), sets);
  g_options = new TreeOptionsStore(tree);
  return g_options;
}

bool libraryStarted() {
  if (!benchComponentsStarted(ROLE_SAVE_BENCH_COMPONENTS_MODULE)) return false;
  for (const char* path : {ROLE_SAVE_BENCH_ENGINE_MODULE, ROLE_SAVE_BENCH_SERVER_MODULE}) {
    const osFileSpec module(path);
    if (comregRegisterModule(&module) != 1) return false;
  }
  const osFileSpec connections(ROLE_SAVE_BENCH_CONNECTIONS_MODULE);
  comregUnregister(&CLSID_CConnectionManager);
  CInterfacePtr<IConnectionManager> manager;
  if (comregRegister(&connections, &CLSID_CConnectionManager, nullptr, nullptr, 0, nullptr) != 1 ||
      comFailed(comGetFramework()->CoCreateInstance(CLSID_CConnectionManager, IID_IConnectionManager,
                                                    reinterpret_cast<void**>(&manager)))) {
    return false;
  }
  CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(optionsStore());
  return CVelmora::initModuleFromServer(manager) == 1;
}

// The role's seventeen kind categories, each with its names.
bool makeRole(CCatalog* catalog) {
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoryItem> role;
  if (!catalog->getAllCategoriesItemCollection(&categories) ||
      !categories->createCategoryItems(nullptr, CXString(), CXString((std::string("$Roles:") + kRole).c_str()),
                                       &role)) {
    return false;
  }
  for (const tRolePropertyKind& kind : kRolePropertyKinds) {
    CInterfacePtr<CCategoryItem> kindItem;
    if (!categories->createCategoryItem(role, CXString(), CXString(kind.name), &kindItem)) return false;
    for (int at = 0; at < kNamesPerKind; ++at) {
      CInterfacePtr<CCategoryItem> entry;
      const std::string name = std::string(kind.name) + "Name" + std::to_string(at);
      if (!categories->createCategoryItem(kindItem, CXString(), CXString(name.c_str()), &entry)) return false;
    }
  }
  return true;
}

// A user holding the role, as a role's users are found through the
// category assignments of the users' records.
bool addMember(IDatabase* users, CCatalog* catalog) {
  CInterfacePtr<ITable> records;
  CInterfacePtr<IRecord> record;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  unsigned loginID = 0;
  int roleID = 0;
  int recordID = 0;
  if (comFailed(users->getTable(CXString("AssetRecords"), &records)) ||
      !createField(users, records, g_fidLoginName, kMigrationFieldString, &loginID, nullptr, nullptr) ||
      !catalog->getAllCategoriesItemCollection(&categories) ||
      !categories->getCategoryTreeItemIDByPath(CXString((std::string("$Roles:") + kRole).c_str()), &roleID) ||
      comFailed(createRecordInstance(&record)) || comFailed(record->putString(loginID, CXString("member")))) {
    return false;
  }
  unsigned char assigned[4] = {(unsigned char)(u32(roleID) >> 24), (unsigned char)(u32(roleID) >> 16),
                               (unsigned char)(u32(roleID) >> 8), (unsigned char)u32(roleID)};
  return succeeded(record->putBinary(kRecordEntryCategories, assigned, 4)) &&
         succeeded(records->addRecord(record, &recordID, nullptr));
}

// The users catalog, the authenticator, the sink and the administrator's
// session, made once per process.
tServer* server() {
  static const bool made = [] {
    if (!libraryStarted()) return false;
    g_server = new tServer;
    const std::filesystem::path folder = catalogBenchFolder() / "role_save_bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    CInterfacePtr<IDBSelector> selector;
    CInterfacePtr<CCatalog> catalog;
    CInterfacePtr<IPack> context;
    auto* const wrapper = new CUserContextWrapper;
    if (comFailed(comGetFramework()->CoCreateInstance(CLSID_CDBSelector_vle, IID_IDBSelector,
                                                      reinterpret_cast<void**>(&selector))) ||
        comFailed(selector->create(CXString((folder / "Users.vkf").string().c_str()), &g_server->users)) ||
        !CAuthenticator::newObject(g_server->users, nullptr, &g_server->authenticator) ||
        !g_server->authenticator->checkConsistency(nullptr, &catalog) || !makeRole(catalog) || !addMember(g_server->users, catalog) ||
        comFailed(createRecPackInstance(&context)) || comFailed(context->putLong("UFlg"_4cc, 1)) ||
        !wrapper->initialize(context) ||
        comFailed(wrapper->ExternalQueryInterface(IID_IUserContext,
                                                  reinterpret_cast<void**>(&g_server->administrator)))) {
      wrapper->ExternalRelease();
      return false;
    }
    wrapper->ExternalRelease();
    g_server->sink = new CAuthenticationManagerServer;
    if (!g_server->sink->initialize(g_server->authenticator)) return false;
    g_server->session.context = g_server->administrator;
    void* session = nullptr;
    if (!scCreateSessionContext(&g_server->session, &session)) return false;
    scSetCurrentSessionContext(static_cast<ISessionContext*>(session));
    static_cast<ISessionContext*>(session)->Release();
    return true;
  }();
  return made ? g_server : nullptr;
}

CInterfacePtr<IPack> readRole(CAuthenticationManagerServer* sink) {
  CInterfacePtr<IPack> request, reply;
  createRecPackInstance(&request);
  request->putString(kauthRoleNameKey, CXString(kRole));
  if (sink->handleMessage(nullptr, kauthGetRole, request, nullptr, &reply, nullptr) != kcomSuccess) return {};
  return reply;
}

void BM_ReadRole(benchmark::State& state) {
  tServer* const held = server();
  if (!held) return state.SkipWithError("the server process did not start");
  for (auto _ : state) {
    if (!readRole(held->sink)) return state.SkipWithError("the role could not be read");
  }
  state.SetItemsProcessed(state.iterations() * kNamesPerKind * int(std::size(kRolePropertyKinds)));
}
BENCHMARK(BM_ReadRole)->Unit(benchmark::kMillisecond)->UseRealTime();

// The role pack as read, with "$PermissionsExtra" role-wide in 'Perm' or
// without it.
CInterfacePtr<IPack> packWithExtra(IPack* read, bool extra) {
  CNamedStringIDList permissions;
  CInterfacePtr<IPack> pack, properties, changed;
  if (comFailed(read->createCopy(&pack)) || comFailed(pack->getPack("Perm"_4cc, &properties)) ||
      !CNamedStringIDList::readProperties(properties, &permissions)) {
    return {};
  }
  tNameTable names = permissions.names();
  CStdSet<int> global = permissions.globalIDs();
  if (extra) {
    names.put(CXString("$PermissionsExtra"), -1);
    global.add(-1);
  }
  if (!CNamedStringIDList::buildProperties(names, &global, &permissions.catalogs(), &changed) ||
      comFailed(pack->putPack("Perm"_4cc, changed))) {
    return {};
  }
  return pack;
}

void BM_SaveRoleWithOneChange(benchmark::State& state) {
  tServer* const held = server();
  if (!held) return state.SkipWithError("the server process did not start");
  CInterfacePtr<IPack> read = readRole(held->sink);
  if (!read) return state.SkipWithError("the role could not be read");
  CInterfacePtr<IPack> packs[2] = {packWithExtra(read, true), packWithExtra(read, false)};
  if (!packs[0] || !packs[1]) return state.SkipWithError("the packs could not be made");
  int turn = 0;
  for (auto _ : state) {
    CInterfacePtr<IPack> request, reply;
    createRecPackInstance(&request);
    request->putString(kauthRoleNameKey, CXString(kRole));
    request->putPack(kauthRolePackKey, packs[turn]);
    turn ^= 1;
    if (held->sink->handleMessage(nullptr, kauthSaveRole, request, nullptr, &reply, nullptr) != kcomSuccess) {
      return state.SkipWithError("the role could not be saved");
    }
  }
  state.SetItemsProcessed(state.iterations() * kNamesPerKind * int(std::size(kRolePropertyKinds)));
}
BENCHMARK(BM_SaveRoleWithOneChange)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return benchMainThen(argc, argv, endServerProcess); }

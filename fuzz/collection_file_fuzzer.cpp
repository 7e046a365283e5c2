// Feeds arbitrary bytes to the collection file reader as the content of a
// file: the header check, the record pack, the catalog references of
// 'DBSP' (either byte order), the item list and the older format's window
// geometry. Whatever the bytes, the load fails or gives a collection whose
// items all belong to its catalogs; a collection made by a failed load is
// handed out too, and both are let go of; never a crash.
//
// The library runs as for the catalog references: the built
// OrvanComponents, engine and server components (the local catalogs, the
// multi-catalog collection and the asset-store manager, over the POSIX
// file store plug-in that reads the file), the tests' connection manager
// and user information doubles, and an options store with one
// asset-handling set. One catalog, at a fixed place, is open for the
// references that name it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "CCatalog.h"
#include "CCollectionFile_7.h"
#include "CCollectionSpec.h"
#include "CLocalCatalogs.h"
#include "CMultiItemCollection.h"
#include "COrvanCOM.h"
#include "CServer.h"
#include "CVelmora.h"
#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "FuzzVelmoraLibrary.h"
#include "IConnectionManager.h"
#include "IUserInfo.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "uerErrors.h"

namespace {

FuzzOptions g_options;
CCatalog* g_fixture = nullptr;
std::filesystem::path g_input;

bool start() {
  fuzzCheck(comInit() == 1);
  fuzzRegisterModule(COLLECTION_FILE_FUZZER_COMPONENTS_MODULE);
  fuzzRegisterModule(COLLECTION_FILE_FUZZER_ENGINE_MODULE);
  fuzzRegisterModule(COLLECTION_FILE_FUZZER_CLIENTS_MODULE);
  fuzzRegisterModule(COLLECTION_FILE_FUZZER_FILE_STORE_MODULE);
  fuzzRegisterDouble(COLLECTION_FILE_FUZZER_CONNECTIONS_MODULE, CLSID_CConnectionManager);
  fuzzRegisterDouble(COLLECTION_FILE_FUZZER_USERS_MODULE, CLSID_CUserInfo);
  g_options.tree = fuzzAssetHandlingTree(CXString("Fuzz"));
  CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&g_options);
  fuzzCheck(CVelmora::initModule() == 1);
  const std::filesystem::path folder = fuzzTempFolder() / "velmora-collection-file-fuzzer";
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  fuzzCheck(std::filesystem::create_directories(folder));
  fuzzCheck(CLocalCatalogs::getInstance()->create(CXString((folder / "Fixture.vkf").c_str()), &g_fixture) == 1);
  g_input = folder / "Input.vcol";
  uerSetMode(kuerModeSilent);
  return true;
}

void checkItemsBelong(CMultiItemCollection* collection) {
  unsigned count = 0;
  CStdVector<tItemIdentifier> items;
  fuzzCheck(collection->countItems(&count, nullptr) == 1);
  fuzzCheck(collection->getItemIdentifiers(0, count, &items) == 1);
  for (unsigned i = 0; i < items.size(); ++i) {
    tItemIdentifier item{};
    int member = 0;
    fuzzCheck(items.get(i, &item) == 1);
    fuzzCheck(collection->hasItem(item.catalogID, item.recordID, &member) == 1 && member == 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = start();
  (void)started;
  if (size > 1 << 20) return 0;
  std::ofstream(g_input, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  CCollectionSpec settings;
  CMultiItemCollection* collection = nullptr;
  CServer* server = nullptr;
  const int loaded =
      CCollectionFile_7::loadUnicode(CXString(g_input.c_str()), &settings, nullptr, nullptr, &collection, &server);
  if (loaded) {
    fuzzCheck(collection != nullptr);
    checkItemsBelong(collection);
  }
  if (collection) {
    collection->reset();
    collection->Release();
  }
  fuzzCheck(server == nullptr);
  uerResetError();
  return 0;
}

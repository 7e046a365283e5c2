// Feeds arbitrary record packs to the catalog references: whether a pack
// names the fuzzer's open catalog, and the catalog it opens. The first byte
// is the login callback's answer (its lowest bit); the rest is the record
// pack. Whatever the pack holds, recognising it answers 0 or 1 or fails,
// and opening it fails or gives a catalog of the fixture's file: the open
// fixture itself, or the file opened again, which is closed once more. A
// remote reference tries to log in, which the connection manager double
// refuses (it serves no logins).
//
// The library runs as the tests start it: the built OrvanComponents, engine
// and in-process catalog clients, the tests' connection manager and user
// information doubles (built beside the fuzzer), and an options store that
// holds nothing.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "CCatalog.h"
#include "CCatalogPersistence.h"
#include "CInterfacePtr.h"
#include "CLocalCatalogs.h"
#include "COrvanCOM.h"
#include "CVelmora.h"
#include "CatalogReferenceFixture.h"
#include "FuzzVelmoraLibrary.h"
#include "IConnectionManager.h"
#include "IOptionsMgr.h"
#include "IPack.h"
#include "IUserInfo.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

FuzzOptions g_options;
CCatalog* g_fixture = nullptr;
std::filesystem::path g_fixturePath;

bool start() {
  fuzzCheck(comInit() == 1);
  fuzzRegisterModule(CATALOG_REFERENCE_FUZZER_COMPONENTS_MODULE);
  fuzzRegisterModule(CATALOG_REFERENCE_FUZZER_ENGINE_MODULE);
  fuzzRegisterModule(CATALOG_REFERENCE_FUZZER_CLIENTS_MODULE);
  fuzzRegisterDouble(CATALOG_REFERENCE_FUZZER_CONNECTIONS_MODULE, CLSID_CConnectionManager);
  fuzzRegisterDouble(CATALOG_REFERENCE_FUZZER_USERS_MODULE, CLSID_CUserInfo);
  CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&g_options);
  fuzzCheck(CVelmora::initModule() == 1);
  std::error_code ignored;
  std::filesystem::remove_all(catalogReferenceFolder(), ignored);
  fuzzCheck(std::filesystem::create_directories(catalogReferenceFolder()));
  g_fixturePath = catalogReferenceFixture();
  fuzzCheck(CLocalCatalogs::getInstance()->create(CXString(g_fixturePath.c_str()), &g_fixture) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

int answerLogin(CXString*, CXString*, CXString* password, int*, void* context) {
  *password = CXString("typed");
  return *static_cast<const uint8_t*>(context) & 1;
}

// A catalog that a reference opened is the fixture, or the fixture's file
// opened again.
void checkOpened(CCatalog* opened) {
  if (opened == g_fixture) return;
  CXString location;
  fuzzCheck(opened->getLocation(&location) == 1);
  std::error_code ignored;
  fuzzCheck(std::filesystem::equivalent(std::filesystem::path(location.getCharBuf()), g_fixturePath, ignored));
  opened->reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = start();
  (void)started;
  if (size < 1 || size > 1 << 20) return 0;
  CInterfacePtr<IPack> reference;
  fuzzCheck(createRecPackInstance(&reference) == kcomSuccess);
  if (!comFailed(reference->readFromBuffer(data + 1, unsigned(size - 1)))) {
    int answer = -1;
    if (CCatalogPersistence::isCatalogPack(reference, g_fixture, &answer)) fuzzCheck(answer == 0 || answer == 1);
    CCatalog* opened = nullptr;
    uint8_t login = data[0];
    if (CCatalogPersistence::openCatalog(reference, answerLogin, &login, &opened)) {
      fuzzCheck(opened != nullptr);
      checkOpened(opened);
      opened->Release();
    }
  }
  uerResetError();
  return 0;
}

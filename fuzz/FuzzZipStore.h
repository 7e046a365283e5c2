// The ZIP store's services for the fuzz targets that open archives with
// the store's units: the component framework started with the built
// module (ZIP_FUZZER_COMPONENTS_MODULE, which gives the memory streams,
// windows and codecs), errors silenced, and a store object of the units,
// not initialised, so that it answers with its default options. The store
// is kept for the whole run.

#ifndef FUZZ_FUZZ_ZIP_STORE_H
#define FUZZ_FUZZ_ZIP_STORE_H

#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "IZipStore.h"
#include "TestPaths.h"
#include "ZipStore.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

inline IZipStore* fuzzStartZipStore() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(ZIP_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  COrvanTarget* const store = CZipStore::CreateObject();
  IZipStore* services = nullptr;
  fuzzCheck(store && store->ExternalQueryInterface(IID_IZipStore, reinterpret_cast<void**>(&services)) == kcomSuccess);
  store->ExternalRelease();
  return services;
}

#endif  // FUZZ_FUZZ_ZIP_STORE_H

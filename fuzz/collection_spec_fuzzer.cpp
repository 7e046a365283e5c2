// Feeds arbitrary record packs to the loading of a collection's saved content,
// with and without a catalog-ID vector, and saves what loaded. The first
// byte chooses the vector: its low three bits give the number of elements,
// taken as signed bytes from the bytes that follow (so -1, a catalog that
// is gone, and duplicates occur). The rest is the record pack, loaded once
// with the vector and once without. Whatever the bytes, loading and saving stay
// inside the pack and its items and never crash.
//
// Packs are objects of OrvanComponents: the fuzzer registers the built
// module (COLLECTION_SPEC_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CCollectionSpec.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(COLLECTION_SPEC_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

void loadAndSave(IPack* record, const CStdVector<int>* catalogIDs) {
  CCollectionSpec content;
  if (!content.LoadFromPack(record, catalogIDs, 1)) return;
  CInterfacePtr<IPack> saved;
  fuzzCheck(createRecPackInstance(&saved) == kcomSuccess);
  content.SaveToPack(saved, catalogIDs, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size < 1 || size > 1 << 20) return 0;
  const unsigned elements = data[0] & 7;
  if (size < 1 + elements) return 0;
  CStdVector<int> catalogIDs;
  for (unsigned i = 0; i < elements; ++i) fuzzCheck(catalogIDs.add(int(int8_t(data[1 + i]))) == 1);
  const uint8_t* packBytes = data + 1 + elements;
  CInterfacePtr<IPack> record;
  fuzzCheck(createRecPackInstance(&record) == kcomSuccess);
  if (!comFailed(record->readFromBuffer(packBytes, unsigned(size - 1 - elements)))) {
    loadAndSave(record, &catalogIDs);
    loadAndSave(record, nullptr);
  }
  uerResetError();
  return 0;
}

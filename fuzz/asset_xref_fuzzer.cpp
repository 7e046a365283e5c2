// Feeds arbitrary field bytes to the asset cross-reference value. Whatever
// the bytes, making a value either fails or gives a value that keeps its
// promises: its bytes load back into an equal value, it shows as text, and
// it can be edited; never a crash.
//
// Packs are objects of OrvanComponents: the fuzzer registers the built
// module (ASSET_XREF_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CAssetXRefFieldValue.h"
#include "COrvanCOM.h"
#include "FuzzByteArray.h"
#include "FuzzCheck.h"
#include "IAssetAccess.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(ASSET_XREF_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

CAssetXRefFieldValue* load(const unsigned char* data, size_t size) {
  CStdArray<unsigned char> bytes;
  fuzzByteArray(data, size, &bytes);
  CAssetXRefFieldValue* value = nullptr;
  return CAssetXRefFieldValue::newObject(bytes, &value) ? value : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size > 1 << 20) return 0;
  CAssetXRefFieldValue* value = load(data, size);
  if (value) {
    int has = 0;
    CStdArray<unsigned char> bytes;
    fuzzCheck(value->getCoreValue(&has, &bytes) == 1);
    CAssetXRefFieldValue* again = load(bytes.elements, bytes.count);
    fuzzCheck(again != nullptr);
    int equal = 0;
    fuzzCheck(value->isEqualCoreValue(again, &equal) == 1 && equal == 1);
    again->Release();

    CXString shown;
    fuzzCheck(value->getDisplayString(&shown) == 1);
    CStdSet<_GUID> relations;
    fuzzCheck(value->getRelations(&relations) == 1);
    _GUID first = ID_AssetRelationContains;
    relations.getFirstAndRemove(&first);
    fuzzCheck(value->addReference(ID_AssetRelationReferences, 1, CXString("x")) == 1);
    fuzzCheck(value->removeAllReferences(first) == 1);
    fuzzCheck(value->removeReference(ID_AssetRelationReferences, 1) == 1);
    value->Release();
  }
  uerResetError();
  return 0;
}

// Hands arbitrary bytes, as the request stream of a remote conversion, to
// the pixel converter's reading of the request over an asset-store manager
// that resolves no asset. Whatever the bytes, the request is refused (an
// asset must resolve before anything converts), and reading never crashes
// nor leaves the request half-read. Packs and memory streams are objects of
// OrvanComponents: the fuzzer registers the built module
// (REMOTE_CONVERSION_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>

#include "AssetStoreMgrStub.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "IDataStream.h"
#include "RemoteConversion.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

// Resolves nothing: createAsset answers 0x80000001.
class CNoAssets final : public CAssetStoreMgrStub {
 public:
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
};

bool started() {
  static const bool done = [] {
    fuzzCheck(comInit() == 1);
    const osFileSpec module(REMOTE_CONVERSION_FUZZER_COMPONENTS_MODULE);
    fuzzCheck(comregRegisterModule(&module) == 1);
    uerSetMode(kuerModeSilent);
    return true;
  }();
  return done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzCheck(started());
  CInterfacePtr<IDataStream> request;
  fuzzCheck(createMemoryStreamInstance(&request) == kcomSuccess);
  fuzzCheck(size == 0 || request->write(data, size) == kcomSuccess);
  CNoAssets noAssets;
  tConversionRequest read;
  fuzzCheck(readConversionRequest(request, &noAssets, &read) == 0);
  fuzzCheck(!read.asset && !read.iptc && !read.xmp);
  uerResetError();
  return 0;
}

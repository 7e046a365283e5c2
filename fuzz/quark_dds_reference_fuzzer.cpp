// Feeds arbitrary bytes as the saved form of a QuarkXPress layout or page
// reference (QuarkDDSAssetRef.h): loads them into a reference made with no
// server address, so that resolving never reaches a server, then asks its
// display texts and resolution and saves it again. Besides running clean
// it checks what the reference promises: the display texts come as a pair
// or not at all, nothing resolves without a host, and what it saves loads
// again and saves back byte for byte.
//
// The reference is compiled in (QuarkServerStoreUnits); the streams are
// the base library's tests' memory streams.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FuzzCheck.h"
#include "IAssetAccess.h"
#include "QuarkDDSAssetRef.h"
#include "TestStreams.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// A memory stream that answers for itself as a data stream, as the
// reference asks its source.
class QueryableStream final : public MemoryStream {
 public:
  int32 QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDataStream) return MemoryStream::QueryInterface(iid, out);
    *out = static_cast<IDataStream*>(this);
    return kcomSuccess;
  }
};

CInterfacePtr<IAssetRef> referenceFrom(const std::string& bytes) {
  QueryableStream input;
  input.bytes = bytes;
  CInterfacePtr<IAssetRef> ref;
  if (CQuarkDDSAssetRef::createAssetRef(nullptr, CXString(""), &input, &ref) != kcomSuccess) ref = nullptr;
  return ref;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silent = (uerSetMode(kuerModeSilent), true);
  (void)silent;
  const CInterfacePtr<IAssetRef> ref = referenceFrom(std::string(reinterpret_cast<const char*>(data), size));
  if (!ref) return 0;
  unsigned short* kind = nullptr;
  unsigned short* text = nullptr;
  const tResultCode shown = ref->getDisplayString(&kind, &text);
  fuzzCheck((shown == kcomSuccess) == (kind != nullptr && text != nullptr));
  uStringDispose(kind);
  uStringDispose(text);
  IAssetAccess* access = nullptr;
  fuzzCheck(ref->getAccess(0, nullptr, &access) != kcomSuccess && access == nullptr);

  QueryableStream saved;
  if (ref->saveToStream(&saved) != kcomSuccess) return 0;
  const CInterfacePtr<IAssetRef> reloaded = referenceFrom(saved.bytes);
  fuzzCheck(reloaded);
  QueryableStream again;
  fuzzCheck(reloaded->saveToStream(&again) == kcomSuccess && again.bytes == saved.bytes);
  uerResetError();
  return 0;
}

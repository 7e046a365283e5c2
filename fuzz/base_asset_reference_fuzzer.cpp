// Feeds arbitrary bytes as the stored form of a page reference of the
// asset-store base classes: loads them into a small reference derived from
// CBaseAssetRef, then asks its page index and display text and saves it
// again. Besides running clean it checks what the reference promises: a
// failed load keeps the pack it had, and a loaded pack saves back to a
// stream it loads from again with the same page index.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CBaseAssetRef.h"
#include "FuzzCheck.h"
#include "TestStreams.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// A reference of the fuzzer's own: the base pack and nothing else.
class CFuzzPageRef final : public CBaseAssetRef {
  ORVAN_DECLARE_INTERFACE_MAP()
};

ORVAN_BEGIN_INTERFACE_MAP(CFuzzPageRef, CBaseAssetRef)
ORVAN_INTERFACE_PART(CFuzzPageRef, IID_IAssetRef, IAssetRef)
ORVAN_END_INTERFACE_MAP()

// The page index the reference holds, or -1.
long long indexOf(CBaseAssetRef* ref) {
  unsigned index = 0;
  return ref->getPageIndex(&index) == kcomSuccess ? (long long)index : -1;
}

void askDisplay(CBaseAssetRef* ref) {
  unsigned short* text = nullptr;
  const tResultCode result = ref->getBaseDisplayString(&text);
  fuzzCheck((result == kcomSuccess) == (text != nullptr));
  uStringDispose(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silent = (uerSetMode(kuerModeSilent), true);
  (void)silent;
  CFuzzPageRef* const ref = new CFuzzPageRef;
  MemoryStream input;
  input.bytes.assign(reinterpret_cast<const char*>(data), size);
  if (ref->loadFromStream(&input) != kcomSuccess) {
    fuzzCheck(indexOf(ref) == -1);
    fuzzCheck(ref->saveToStream(&input) == kcomNotImplemented);
    ref->ExternalRelease();
    return 0;
  }
  const long long index = indexOf(ref);
  askDisplay(ref);

  MemoryStream saved;
  if (ref->saveToStream(&saved) == kcomSuccess) {
    CFuzzPageRef* const again = new CFuzzPageRef;
    fuzzCheck(again->loadFromStream(&saved) == kcomSuccess);
    fuzzCheck(indexOf(again) == index);
    again->ExternalRelease();
  }
  fuzzCheck(indexOf(ref) == index);
  ref->ExternalRelease();
  return 0;
}

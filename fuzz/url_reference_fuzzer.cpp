// Feeds arbitrary bytes as the saved form of a URL store reference: loads
// them into a reference, then asks its URL, display text and resolution
// (through a connector without protocol sides, so that no host named in
// the bytes is ever resolved or reached and every remote step fails) and
// saves it again. Besides running clean it checks what the
// reference promises: a failed load keeps no pack, and a loaded pack saves
// back byte for byte.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CURLConnector.h"
#include "FuzzCheck.h"
#include "TestStreams.h"
#include "URLAssetRef.h"
#include "uStringUtils.h"
#include "uerErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silent = (uerSetMode(kuerModeSilent), true);
  (void)silent;
  PtrReference<CURLConnector> connector(
      new CURLConnector(PtrReference<CFTPConnector>(), PtrReference<CHTTPConnector>()));
  CURLAssetRef* const ref = CURLAssetRef::create(nullptr, nullptr, connector);
  fuzzCheck(ref != nullptr);
  MemoryStream input;
  input.bytes.assign(reinterpret_cast<const char*>(data), size);
  if (ref->loadFromStream(&input) != kcomSuccess) {
    CURL url;
    fuzzCheck(ref->getURL(&url) != kcomSuccess);
    ref->ExternalRelease();
    return 0;
  }
  CURL url;
  ref->getURL(&url);
  unsigned short* kind = nullptr;
  unsigned short* text = nullptr;
  const tResultCode shown = ref->getDisplayString(&kind, &text);
  fuzzCheck((shown == kcomSuccess) == (text != nullptr && kind != nullptr));
  uStringDispose(kind);
  uStringDispose(text);
  IAssetAccess* access = nullptr;
  fuzzCheck(ref->getAccess(0, nullptr, &access) != kcomSuccess && access == nullptr);

  MemoryStream saved;
  fuzzCheck(ref->saveToStream(&saved) == kcomSuccess);
  MemoryStream again;
  CURLAssetRef* const reloaded = CURLAssetRef::create(nullptr, nullptr, connector);
  fuzzCheck(reloaded->loadFromStream(&saved) == kcomSuccess && reloaded->saveToStream(&again) == kcomSuccess);
  fuzzCheck(again.bytes == saved.bytes);
  reloaded->ExternalRelease();
  ref->ExternalRelease();
  return 0;
}

// Arbitrary bytes as the stored form of a slide reference of the
// PowerPoint store: loaded into a reference, shown, resolved inside a
// presentation that the presentation tests' builder makes in memory
// (slides 256, 260 and 300), saved and loaded again. Besides running clean
// it checks what the reference promises: a resolved slide is the whole
// presentation or one of its slides at its own position (never a slide
// still to be added), and a reference
// saved again resolves to the same slide.
//
// Memory streams come from the built module
// (SLIDE_REFERENCE_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "FuzzCompoundRoot.h"
#include "IPowerPointAssetAccess.h"
#include "PowerPointAssetRef.h"
#include "PresentationBuilder.h"
#include "TestPaths.h"
#include "TestStreams.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr u32 kMaster = 0x80000000;

const std::string& presentation() {
  static const std::string file = [] {
    PptPresentation built;
    for (u32 id : {256u, 260u, 300u}) built.slides.push_back({id, slideContainer(kMaster, {}), {}});
    built.masters = {{kMaster, mainMasterContainer({}), {}}};
    return presentationFile(built);
  }();
  return file;
}

// A new reference loaded from `stream`, or null when the bytes are none.
CInterfacePtr<IAssetRef> loaded(IDataStream* stream) {
  CPowerPointAssetRef* const made = new CPowerPointAssetRef();
  made->initialize(nullptr, nullptr);
  CInterfacePtr<IAssetRef> ref;
  fuzzCheck(made->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(&ref)) == kcomSuccess);
  made->ExternalRelease();
  if (ref->loadFromStream(stream) != kcomSuccess) return CInterfacePtr<IAssetRef>();
  return ref;
}

// The slide resolved, or (0, 0) when none resolves.
CSlide resolvedSlide(IAssetRef* ref, IAssetAccess* host) {
  CInterfacePtr<IAssetAccess> access;
  const tResultCode result = ref->getAccess(0, host, &access);
  fuzzCheck((result == kcomSuccess) == bool(access));
  if (!access) return CSlide();
  CInterfacePtr<IPowerPointAssetAccess> slideAccess;
  CSlide slide;
  fuzzCheck(access->QueryInterface(IID_IPowerPointAssetAccess, reinterpret_cast<void**>(&slideAccess)) ==
                kcomSuccess &&
            slideAccess->getSlide(&slide) == kcomSuccess);
  // The whole presentation keeps the position stored; a slide gets its own.
  fuzzCheck(slide.slideID == -1 || slide == CSlide(256, 1) || slide == CSlide(260, 2) || slide == CSlide(300, 3));
  return slide;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = fuzzStartComponents(SLIDE_REFERENCE_FUZZER_COMPONENTS_MODULE);
  (void)started;
  static CBytesStream file(reinterpret_cast<const uint8_t*>(presentation().data()), presentation().size());
  static CBytesAsset host(&file);
  MemoryStream input;
  input.bytes.assign(reinterpret_cast<const char*>(data), size);
  CInterfacePtr<IAssetRef> ref = loaded(&input);
  if (!ref) {
    uerResetError();
    return 0;
  }
  unsigned short *storeName = nullptr, *slideName = nullptr;
  const tResultCode shown = ref->getDisplayString(&storeName, &slideName);
  fuzzCheck(shown == kcomSuccess || (!storeName && !slideName));
  uStringDispose(storeName);
  uStringDispose(slideName);
  const CSlide found = resolvedSlide(ref, &host);

  MemoryStream saved;
  fuzzCheck(ref->saveToStream(&saved) == kcomSuccess);
  CInterfacePtr<IAssetRef> again = loaded(&saved);
  fuzzCheck(again && resolvedSlide(again, &host) == found);
  uerResetError();
  return 0;
}

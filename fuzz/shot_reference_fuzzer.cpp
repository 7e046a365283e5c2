// Arbitrary bytes as a stored shot reference of the video store: loaded
// into a reference of the store's units, then read by every reader, shown,
// asked for its shot query and host name, and saved and loaded again.
// Bytes that are refused leave the reference without a pack; a taken
// reference shows the same after the reload, and a reader that succeeds
// hands out exactly the counts its items claim.
//
// Memory streams come from the built OrvanComponents
// (SHOT_REFERENCE_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "TestPaths.h"
#include "VideoAssetRef.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

void startComponents() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(SHOT_REFERENCE_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
}

// The texts of `read` joined by "|", or empty when it fails (then handing
// out nothing).
template <class Read>
std::string texts(Read read) {
  unsigned short* first = nullptr;
  unsigned short* second = nullptr;
  if (read(&first, &second) != kcomSuccess) {
    fuzzCheck(!first && !second);
    return "";
  }
  const std::string text = CXString(first).getUTF8String() + "|" + (second ? CXString(second).getUTF8String() : "");
  uStringDispose(first);
  uStringDispose(second);
  return text;
}

// Everything the reference shows.
std::string shown(CVideoAssetRef* ref) {
  return texts([&](unsigned short** a, unsigned short** b) { return ref->getDisplayString(a, b); }) + "/" +
         texts([&](unsigned short** a, unsigned short**) { return ref->getShotString(a); }) + "/" +
         texts([&](unsigned short** a, unsigned short**) { return ref->getHostName(a); });
}

void readAll(CVideoAssetRef* ref) {
  tMainShotInfos1 first;
  if (ref->getMainShotInfos1(&first)) fuzzCheck(first.referenceKind == -1 || first.positions.empty());
  tMainShotInfos2 second;
  CTempFileInfo tempFile;
  tTmpFileSettings settings;
  if (ref->getMainShotInfos2(&second, &tempFile, &settings) && !second.packages.empty()) {
    fuzzCheck(second.packages.size() == second.packageCount);
  }
  std::vector<tVideoPackage1> packages;
  u32 count = 0;
  if (ref->getVideoPackageList(&packages, &count)) fuzzCheck(packages.empty() || packages.size() == count);
  for (const int32 target : {-3, -1, 0, 250, 0x7FFFFFFF}) {
    tMPEGPackageList lists;
    if (!ref->getMPEGPackageList(target, 100, 200, &lists)) continue;
    fuzzCheck(target >= 0 || (!lists.iFrames.empty() && !lists.sequences.empty()));
  }
  for (const u32 format : {1u, 3u, 11u}) {
    std::vector<u32> times;
    if (ref->getFrameTimesList(format, &count, &times)) fuzzCheck(times.empty() || times.size() == count);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (startComponents(), true);
  (void)started;
  CBytesStream input(data, size);
  CVideoAssetRef* const ref = new CVideoAssetRef;
  fuzzCheck(ref->initialize(nullptr, nullptr) == kcomSuccess);
  if (ref->loadFromStream(&input) != kcomSuccess) {
    fuzzCheck(shown(ref) == "//");
    ref->ExternalRelease();
    uerResetError();
    return 0;
  }
  readAll(ref);
  const std::string loaded = shown(ref);
  CInterfacePtr<IDataStream> saved;
  fuzzCheck(createMemoryStreamInstance(&saved) == kcomSuccess);
  fuzzCheck(ref->saveToStream(saved) == kcomSuccess);
  CVideoAssetRef* const again = new CVideoAssetRef;
  fuzzCheck(again->loadFromStream(saved) == kcomSuccess);
  fuzzCheck(shown(again) == loaded);
  again->ExternalRelease();
  ref->ExternalRelease();
  uerResetError();
  return 0;
}

// Feeds arbitrary bytes as a layout file to the OPI plug-in's reference
// scans (AssetProcessors/OpiConverter OPIReferences.h) and its
// classification (OPIAsset.h), through an asset whose data stream serves
// the input and that has no container. Besides running clean, it checks
// what the scans promise: a system of the table with its row, or none.

#include <cstddef>
#include <cstdint>

#include "COrvanCOM.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "OPIAsset.h"
#include "OPIReferences.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(OPI_REFERENCE_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

void checkReference(const tOPIReference& reference) {
  fuzzCheck(reference.row >= -1 && reference.row < int(kopiCommentRows));
  fuzzCheck((reference.row < 0) == (reference.system == kopiNoSystem));
  if (reference.row >= 0) fuzzCheck(reference.system == g_opiMap[reference.row].system);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CBytesStream stream(data, size);
  CBytesAsset asset(&stream);
  tOPIReference reference;
  if (getOPIInfoFromEPSF(&asset, &reference)) checkReference(reference);
  if (getOPIInfoFromTIFF(&asset, &reference)) checkReference(reference);
  if (getOPIInfoFromJPEG(&asset, &reference)) checkReference(reference);
  tLayoutType format = kopiUnknownFormat;
  fuzzCheck(getLayoutType(&asset, &format) == (format != kopiUnknownFormat));
  for (int heliosAware = 0; heliosAware < 2; ++heliosAware) {
    COPIAsset opi(nullptr);
    if (!opi.setAsset(&asset, heliosAware, ".lay")) continue;
    tFileTypeOPI type = kopiUnknownFile;
    fuzzCheck(opi.getFileType(&type) && type == kopiLayoutFile);
    std::string path;
    fuzzCheck(opi.getOriginalHiResPath(&path) && !path.empty());
    CInterfacePtr<IAssetAccess> layout;
    fuzzCheck(opi.getLayout(&layout) && layout == static_cast<IAssetAccess*>(&asset));
  }
  uerResetError();
  return 0;
}

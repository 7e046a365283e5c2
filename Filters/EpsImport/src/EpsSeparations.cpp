// The EPS filter and DCS sets (EpsImport.h): a plate is refused, the main
// file takes its resolution from its first plate. The plates are found by
// the DCS plate processor, reached through the host's asset-store manager.

#include <limits>

#include "EpsImport.h"
#include "IAssetConvert.h"
#include "IAssetStore.h"
#include "IPlugInModule.h"
#include "flt_PostScript.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Lines that are no comments read before "%ImageData:" is given up.
constexpr unsigned kMaxBodyLines = 21;

// Null when there is no manager, no module or no such interface; both callers test for it before
// use.
CInterfacePtr<IAssetConvert> plateProcessor(const CEPSInformation& information) {
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IAssetConvert> convert;
  if (information.assetStoreMgr && information.assetStoreMgr->getModule(CLSID_DcsConverter, &module) == kcomSuccess &&
      module) {
    module->QueryInterface(IID_IAssetConvert, reinterpret_cast<void**>(&convert));
  }
  return convert;
}

// The asset the processor's `command` gives for `asset`, or null.
CInterfacePtr<IAssetAccess> convertWith(IAssetConvert* convert, IAssetAccess* asset, const char* command) {
  // Stays null on every failure, so callers need only test the pointer. The parameter string is
  // disposed of whether or not the conversion worked.
  CInterfacePtr<IAssetAccess> converted;
  u16* parameters = nullptr;
  if (uStringNewFromCharString(command, &parameters) != 0) return converted;
  if (convert->convertAsset(asset, 0, parameters, &converted) != kcomSuccess) converted = nullptr;
  uStringDispose(parameters);
  return converted;
}

// Takes the next number off `line` and clamps it to int, which matters where long is wider:
// 3000000000 becomes 2147483647.
int numberOf(u8* line) {
  const long value = CPSData::readLong(line);
  return value > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
         : value < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                   : int(value);
}

}  // namespace

bool CEpsImport::isDCSSeparation(IAssetAccess* asset, const CEPSInformation& information) {
  const CuerSilentScope silent;
  const CInterfacePtr<IAssetConvert> convert = plateProcessor(information);
  if (!convert) return false;
  const CInterfacePtr<IAssetAccess> main = convertWith(convert, asset, "GetMain");
  // A plate is recognised by its main file being another asset than itself. No main file at all
  // means it is not a plate.
  return main && static_cast<IAssetAccess*>(main) != asset;
}

tResultCode CEpsImport::getSeparationDCS(IAssetAccess* asset, const CEPSInformation& information,
                                         IAssetAccess** plate) {
  static const char* const kCommands[] = {"GetCyan", "GetMagenta", "GetYellow", "GetBlack"};
  *plate = nullptr;
  int active = 0;
  // Besides being present, the processor must be active; otherwise no plate is looked for.
  if (!information.assetStoreMgr ||
      information.assetStoreMgr->isModuleActive(CLSID_DcsConverter, kASMAssetProcessor, &active) != kcomSuccess ||
      !active) {
    return kcomFailure;
  }
  const CInterfacePtr<IAssetConvert> convert = plateProcessor(information);
  if (!convert) return kcomFailure;
  // The first plate found is enough, so a set without cyan is described by its magenta plate. The
  // caller receives the reference.
  for (const char* command : kCommands) {
    CInterfacePtr<IAssetAccess> found = convertWith(convert, asset, command);
    if (found) {
      *plate = found.detach();
      return kcomSuccess;
    }
  }
  return kcomFailure;
}

void CEpsImport::readInfoFromSeparation(IAssetAccess* plate, epsInfoRec* record) {
  CPSData reader;
  if (!reader.openStream(plate, 0)) return;
  u8 line[256];
  if (reader.gotoPostScriptStart()) {
    // Only lines that are no comments count towards the limit, so a long comment header does not
    // use it up. The 21st such line ends the search.
    for (unsigned bodyLines = 0; reader.readLine(line);) {
      if (CPSData::startsWith(line, "%ImageData:")) {
        readPhotoshopImageInfo(line, record);
        // Must follow the call above, which sets the class from the plate alone: a greyscale plate
        // would otherwise make the whole set greyscale.
        record->colorClass = kepsColor;
        break;
      }
      if ((line[0] == 0 || line[1] != '%') && ++bodyLines >= kMaxBodyLines) break;
    }
  }
  reader.closeStream();
}

// Expects the line with "%ImageData:" already taken off. The four reads must keep their order, as
// each consumes one number: "1200 900 8 3" gives columns, rows, depth and mode.
void CEpsImport::readPhotoshopImageInfo(u8* line, epsInfoRec* record) {
  const int columns = numberOf(line);
  const int rows = numberOf(line);
  const int depth = numberOf(line);
  const int mode = numberOf(line);
  // A page without size gives no resolution.
  if (record->width > 0) record->horizontalResolution = columns / record->width;
  // The result is pixels per unit of page size: 900 rows on a height of 300 give 3.
  if (record->height > 0) record->verticalResolution = rows / record->height;
  // Depth is tested before mode, so depth 1 is black and white even with mode 1. Depth 8 with mode
  // 1 is greyscale, and with any other mode colour.
  record->colorClass = depth == 1 ? kepsBlackAndWhite : mode == 1 ? kepsGreyscale : kepsColor;
}

// The partners of a DCS 1.0 set (DcsPartners.h), looked up by name in the
// asset's side-car folder (CAssetHelper.h).

#include "DcsPartners.h"

#include <strings.h>

#include "CAssetHelper.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "uStringUtils.h"
#include "uerErrors.h"

// Finds the partner of a file in a separated set inside the file's side-car folder. mapAssetByName
// first tries the name the caller read from a header, then cuts a known suffix off the file's own
// name and tries the replacement suffixes in table order, each try going through dcsFindInFolder.
// The tables are therefore priority lists: moving an entry can change which of several existing
// files is picked. checkSeparationFile and dcsZipName work on the name alone and look nothing up.
const tDcsSuffixes g_dcsMainSuffixes = {".Main", ".EPS", ".DCS", ""};
const tDcsSuffixes g_dcsPlateSuffixes[4] = {
    {".C", "_C", "_C.EPS"}, {".M", "_M", "_M.EPS"}, {".Y", ".J", "_Y", "_Y.EPS"}, {".K", ".N", "_K", "_K.EPS"}};
const tDcsSuffixes g_dcsAnyPlateSuffixes = {".C", ".M", ".Y", ".K", ".J", ".N", "_C",
                                            "_M", "_Y", "_K", "_C.EPS", "_M.EPS", "_Y.EPS", "_K.EPS"};

namespace {

constexpr int kErrNoPartner = 51012;

// The text of a name query, freed here.
std::string takeName(unsigned short* units) {
  // The text must be copied before the units are disposed of; null units give an empty name.
  const std::string name = units ? CXString(units).getUTF8String() : std::string();
  uStringDispose(units);
  return name;
}

bool nameOf(IAssetAccess* asset, std::string* name) {
  unsigned short* units = nullptr;
  if (asset->getNameInContainer(&units) != kcomSuccess) return false;
  *name = takeName(units);
  return true;
}

bool endsWithIgnoringCase(const std::string& name, const char* suffix) {
  const size_t length = strlen(suffix);
  return length <= name.size() && strcasecmp(name.c_str() + name.size() - length, suffix) == 0;
}

// A name from a file's header that may be looked up: a plain name in the
// folder, not a path that leads out of it.
bool isPlainName(const std::string& name) {
  // A NUL is refused because the lookup passes c_str(), which would end there and search for a
  // shorter name than the one checked.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

tResultCode noPartner() {
  uerNoError(kErrNoPartner);
  return kcomFailure;
}

}  // namespace

tResultCode checkSeparationFile(IAssetAccess* asset, int* isPlate) {
  *isPlate = 0;
  std::string name;
  if (!nameOf(asset, &name)) return kcomFailure;
  for (const char* suffix : g_dcsAnyPlateSuffixes) {
    // The name must be longer than the suffix: "photo.C" is a plate, a file named just ".C" is
    // not.
    if (name.size() > strlen(suffix) && endsWithIgnoringCase(name, suffix)) *isPlate = 1;
  }
  return kcomSuccess;
}

tResultCode dcsFindInFolder(IAssetAccess* folder, IAssetAccess* near, const std::string& name, IAssetAccess** out) {
  unsigned short* wanted = nullptr;
  if (!CXString(name.c_str()).getNewUString(&wanted)) return kcomFailure;
  const tResultCode found = folder->findRelatedAssetByName(ID_AssetRelationContains, wanted, near, out);
  uStringDispose(wanted);
  // Success with a null asset counts as not found, so callers may use *out whenever this succeeds.
  return found == kcomSuccess && *out ? kcomSuccess : kcomFailure;
}

tResultCode mapAssetByName(IAssetAccess* asset, const std::string& headerName, const tDcsSuffixes& suffixes,
                           const tDcsSuffixes& replacements, IAssetAccess** partner) {
  *partner = nullptr;
  CInterfacePtr<IAssetAccess> folder;
  std::string name;
  if (!CAssetHelper::getSideCarContainer(asset, &folder) || !folder || !nameOf(asset, &name)) return noPartner();
  // A header that names the asset itself would make it its own partner; such a name falls through
  // to the suffix search.
  if (isPlainName(headerName) && strcasecmp(headerName.c_str(), name.c_str()) != 0 &&
      dcsFindInFolder(folder, asset, headerName, partner) == kcomSuccess) {
    return kcomSuccess;
  }
  for (const char* suffix : suffixes) {
    // The empty entry ends every name and would cut nothing off, so it serves only as a
    // replacement.
    if (!*suffix || !endsWithIgnoringCase(name, suffix)) continue;
    const std::string base = name.substr(0, name.size() - strlen(suffix));
    CuerSilentScope silent;
    for (const char* replacement : replacements) {
      if (dcsFindInFolder(folder, asset, base + replacement, partner) == kcomSuccess) return kcomSuccess;
    }
    // Only the first matching suffix is tried, even when none of its replacements exists.
    break;
  }
  return noPartner();
}

std::string dcsZipName(IAssetAccess* main) {
  std::string name;
  CInterfacePtr<IAssetAccess2> original;
  unsigned short* units = nullptr;
  if (main->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&original)) == kcomSuccess && original &&
      original->getAssetOriginalName(&units) == kcomSuccess && units) {
    name = takeName(units);
  } else {
    nameOf(main, &name);
  }
  // A leading full stop starts a hidden name, not an extension.
  const size_t dot = name.rfind('.');
  // "my.photo.eps" becomes "my.photo", while ".hidden" keeps its whole name.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name + ".zip";
}

// One asset action (CAssetAction.h).

#include "CAssetAction.h"

#include <new>

#include "CGUIDUtils.h"
#include "CPrefsFieldDef.h"
#include "FourCharCode.h"

namespace {

constexpr unsigned kChains[] = {"AAPr"_4cc, "AAPa"_4cc, "AASa"_4cc};
constexpr unsigned kPosition = "Pos "_4cc;
constexpr unsigned kModuleID = "UID "_4cc;
constexpr unsigned kModuleName = "MNam"_4cc;
constexpr unsigned kShowUI = "ShUI"_4cc;
constexpr unsigned kParameters = "Conf"_4cc;
constexpr unsigned kUseHandlingSet = "UAHS"_4cc;
constexpr unsigned kHandlingSet = "AHS "_4cc;
constexpr unsigned kOnError = "OnEr"_4cc;
constexpr unsigned kUseFormatFilter = "UFFF"_4cc;
constexpr unsigned kFormats = "FFFL"_4cc;
constexpr unsigned kFormatErrorMode = "FFEM"_4cc;

}  // namespace

CAssetAction::CAssetAction() : CObjectHeap("AssetAction"), CPrefsSet("AssetAction") {}

int CAssetAction::createAssetAction(CVelmoraSession* session, int childReference, IPack* set, CAssetAction** out) {
  return handOutInitialized(new (std::nothrow) CAssetAction, out, session, childReference, set);
}

int CAssetAction::chainOf(tAssetActionModule kind, IPack** chain) {
  return kind >= kAssetActionProcessor && kind <= kAssetActionSaver && getPackItem(pack(), kChains[kind], chain);
}

int CAssetAction::getModulePack(tAssetActionModule kind, unsigned index, IPack** entry) {
  CInterfacePtr<IPack> chain;
  unsigned count = 0;
  if (!chainOf(kind, &chain) || comFailed(chain->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> candidate;
    int has = 0;
    int position = 0;
    if (comFailed(chain->getIndPack(i, &candidate)) || comFailed(candidate->hasKey(kPosition, &has))) return 0;
    if (!has) continue;
    if (!getLongItem(candidate, kPosition, &position)) return 0;
    if (unsigned(position) != index) continue;
    *entry = candidate.detach();
    return 1;
  }
  return 0;
}

int CAssetAction::getIndModuleShowUI(tAssetActionModule kind, unsigned index, int* show) {
  CInterfacePtr<IPack> entry;
  int stored = 1;
  if (getModulePack(kind, index, &entry)) getLongItem(entry, kShowUI, &stored);
  *show = stored != 0 ? 1 : 0;
  return 1;
}

int CAssetAction::getIndModuleParameters(tAssetActionModule kind, unsigned index, IPack** parameters) {
  CInterfacePtr<IPack> entry;
  return getModulePack(kind, index, &entry) && getPackItem(entry, kParameters, parameters);
}

int CAssetAction::getIndModuleID(tAssetActionModule kind, unsigned index, CXString* id) {
  CInterfacePtr<IPack> entry;
  return getModulePack(kind, index, &entry) && getStringItem(entry, kModuleID, id);
}

int CAssetAction::getIndModuleID(tAssetActionModule kind, unsigned index, _GUID* id) {
  CXString text;
  return getIndModuleID(kind, index, &text) && CGUIDUtils::convertStringToGUID(text, id);
}

int CAssetAction::getIndModuleName(tAssetActionModule kind, unsigned index, CXString* name) {
  CInterfacePtr<IPack> entry;
  return getModulePack(kind, index, &entry) && getStringItem(entry, kModuleName, name);
}

int CAssetAction::getCountModules(tAssetActionModule kind, unsigned* count) {
  CInterfacePtr<IPack> chain;
  *count = 0;
  if (chainOf(kind, &chain) && comFailed(chain->countItems(count))) *count = 0;
  return 1;
}

int CAssetAction::getAssetHandlingSet(int* use, CXString* setName) {
  if (use) {
    *use = 0;
    getLongItem(pack(), kUseHandlingSet, use);
  }
  if (setName) {
    *setName = CXString();
    getStringItem(pack(), kHandlingSet, setName);
  }
  return 1;
}

int CAssetAction::flagOr(unsigned key, int fallback) {
  int stored = fallback;
  getLongItem(pack(), key, &stored);
  return stored != 0 ? 1 : 0;
}

int CAssetAction::getOnError(int* onError) {
  *onError = flagOr(kOnError, 0);
  return 1;
}

int CAssetAction::getUseFileFormatFilter(int* use) {
  *use = flagOr(kUseFormatFilter, 0);
  return 1;
}

int CAssetAction::getFileFormatFilters(CStdSet<CXString>* formats) {
  CInterfacePtr<IPack> list;
  return getPackItem(pack(), kFormats, &list) && !comFailed(list->enumerateList(handleStringListItemProc, formats));
}

int CAssetAction::getFileFormatErrorMode(tFileFormatErrorMode* mode) {
  int stored = kFileFormatErrorDefault;
  getLongItem(pack(), kFormatErrorMode, &stored);
  *mode = tFileFormatErrorMode(stored);
  return 1;
}

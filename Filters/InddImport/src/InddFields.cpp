// The record fields of an InDesign document from its information pack and
// of a page from its access (CInddImport.h). A missing key or a refused
// field skips that field only.

#include <cstring>
#include <vector>

#include "CINDDSetupValues.h"
#include "CInDesignUtils.h"
#include "CInddImport.h"
#include "CInterfacePtr.h"
#include "CReferencedAssets.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetStoreMgr.h"
#include "IMultiPageAssetAccess.h"
#include "IPack.h"
#include "IReferencedAssets.h"
#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr u32 kFontsKey = "FONT"_4cc;
constexpr u32 kPageCountKey = "NPag"_4cc;
constexpr u32 kLayerCountKey = "NLay"_4cc;
constexpr u32 kMajorVersionKey = "MajV"_4cc;
constexpr u32 kMinorVersionKey = "MinV"_4cc;
constexpr u32 kRecordLinksKey = "RLNK"_4cc;
constexpr unsigned kCreatorFormatString = 9999;
constexpr double kPointsPerInch = 72.0;

bool canSet(IAssetInformation* info, const _GUID& field) {
  int can = 0;
  return info->canSetFieldValue(field, &can) == kcomSuccess && can;
}

bool hasKey(IPack* pack, unsigned key) {
  int has = 0;
  return pack->hasKey(key, &has) == kcomSuccess && has;
}

// A text the caller owns, taken into a CXString; false for none.
bool takeUnits(unsigned short* units, CXString* out) {
  if (!units) return false;
  *out = CXString(units);
  uStringDispose(units);
  return true;
}

unsigned char appendFontName(unsigned, unsigned, unsigned size, const unsigned char* data, void* context,
                             unsigned char*) {
  CXString* const names = static_cast<CXString*>(context);
  const u32 count = size / 2;
  std::vector<unsigned short> units(count);
  if (count) std::memcpy(units.data(), data, size_t(count) * 2);
  if (!names->isEmpty()) *names += CXString("\r");
  names->append(units.data(), count);
  return 1;
}

// The creator format with its two "%d" replaced by the two versions, the
// resource text taking no other conversion.
CXString creatorText(int major, int minor) {
  CXString format;
  format.loadRsrc(getModuleRsrcFile(), kCreatorFormatString, 0);
  CXString text;
  u32 from = 0;
  for (const int value : {major, minor}) {
    const int32 at = format.indexOf(CXString("%d"), from);
    if (at < 0) break;
    text += format.substring(from, u32(at) - from) + CXString(value);
    from = u32(at) + 2;
  }
  return text + format.substring(from, format.length());
}

}  // namespace

bool getLongValueFromINDDPack(IPack* pack, unsigned key, int* out) {
  CuerSilentScope silent;
  if (!pack) return false;
  if (hasKey(pack, key)) return pack->getLong(key, out) == kcomSuccess;
  CInterfacePtr<IPack> pages;
  CInterfacePtr<IPack> first;
  return hasKey(pack, kInddPageListKey) && pack->getPack(kInddPageListKey, &pages) == kcomSuccess && pages &&
         pages->getIndPack(0, &first) == kcomSuccess && first && first->getLong(key, out) == kcomSuccess;
}

void CInddImport::setFields(IAssetAccess* asset, IPack* pack, IAssetInformation* info) {
  CInterfacePtr<IPack> fonts;
  if (hasKey(pack, kFontsKey) && pack->getPack(kFontsKey, &fonts) == kcomSuccess && fonts) {
    CXString names;
    if (fonts->enumerateList(appendFontName, &names) == kcomSuccess) setFieldString(info, g_fidFontNames, names);
  }
  int value = 0;
  if (getLongValueFromINDDPack(pack, kInddWidthKey, &value)) {
    info->setFieldRealValue(g_fidHorizontalResolution, kPointsPerInch);
    info->setFieldRealValue(g_fidWidth, value / kPointsPerInch);
  }
  if (getLongValueFromINDDPack(pack, kInddHeightKey, &value)) {
    info->setFieldRealValue(g_fidVerticalResolution, kPointsPerInch);
    info->setFieldRealValue(g_fidHeight, value / kPointsPerInch);
  }
  int pages = 0;
  CInterfacePtr<IPack> pageList;
  if (!hasKey(pack, kPageCountKey) || pack->getLong(kPageCountKey, &pages) != kcomSuccess) {
    unsigned count = 0;
    pages = hasKey(pack, kInddPageListKey) && pack->getPack(kInddPageListKey, &pageList) == kcomSuccess &&
                    pageList && pageList->countItems(&count) == kcomSuccess
                ? int(count)
                : 0;
  }
  if (pages > 0) info->setFieldIntegerValue(g_fidNumberOfPages, pages);
  int layers = 0;
  if (hasKey(pack, kLayerCountKey) && pack->getLong(kLayerCountKey, &layers) == kcomSuccess && layers > 0) {
    info->setFieldIntegerValue(g_fidNumberOfLayers, layers - 1);
  }
  int major = 0, minor = 0;
  if (hasKey(pack, kMajorVersionKey) && hasKey(pack, kMinorVersionKey) &&
      pack->getLong(kMajorVersionKey, &major) == kcomSuccess && pack->getLong(kMinorVersionKey, &minor) == kcomSuccess) {
    setFieldString(info, g_fidCreatingSoftware, creatorText(major, minor));
  }
  if (canSet(info, g_fidContainedAssets)) {
    const CInterfacePtr<IReferencedAssets> referenced = partOf<IReferencedAssets>(info, IID_IReferencedAssets);
    CInterfacePtr<IPack> records;
    if (referenced && hasKey(pack, kRecordLinksKey) && pack->getPack(kRecordLinksKey, &records) == kcomSuccess &&
        records) {
      referenced->setReferencedRecords(records);
    }
    CXString links;
    if (CInDesignUtils::getPathLinksList(pack, &links)) setLinkedAssets(asset, links, info);
  }
  CXString text;
  if (canSet(info, g_fidDocumentText) && hasKey(pack, kInddTextKey) && pack->getString(kInddTextKey, &text) == kcomSuccess) {
    setDocumentText(info, text, false);
  }
}

void CInddImport::setLinkedAssets(IAssetAccess* asset, const CXString& links, IAssetInformation* info) {
  const CInterfacePtr<IReferencedAssets> referenced = partOf<IReferencedAssets>(info, IID_IReferencedAssets);
  const CInterfacePtr<IAssetStoreMgr> manager = partOf<IAssetStoreMgr>(host(), IID_IAssetStoreMgr);
  CInterfacePtr<IAssetAccessCollection> assets;
  if (links.isEmpty() || !referenced || !manager ||
      CReferencedAssets::createAssetAccessCollection(manager, asset, links, &assets, nullptr) != kcomSuccess ||
      !assets) {
    return;
  }
  referenced->setReferencedAssets(assets);
}

void CInddImport::setDocumentText(IAssetInformation* info, CXString text, bool setEmpty) {
  CINDDSetupValues settings;
  settings.loadSettings(options());
  if (!settings.wantsText()) return;
  if (!settings.allText && text.length() > u32(settings.maxChars)) text = text.substring(0, u32(settings.maxChars));
  if (!setEmpty) {
    setFieldString(info, g_fidDocumentText, text);
    return;
  }
  unsigned short* units = nullptr;
  if (text.getNewUString(&units)) info->setFieldStringValue(g_fidDocumentText, units);
  uStringDispose(units);
}

void CInddImport::setPageFields(IAssetAccess* asset, IMultiPageAssetAccess* page, IAssetInformation* info) {
  double width = 0, height = 0, xResolution = 0, yResolution = 0;
  int colourMode = 0;
  if (page->getImageInformation(&width, &height, &xResolution, &yResolution, &colourMode) == kcomSuccess) {
    info->setFieldRealValue(g_fidWidth, width);
    info->setFieldRealValue(g_fidHeight, height);
    info->setFieldRealValue(g_fidHorizontalResolution, xResolution);
    info->setFieldRealValue(g_fidVerticalResolution, yResolution);
    info->setFieldEnumValue(g_fidColorMode, colourMode);
  }
  CXString text;
  if (canSet(info, g_fidDocumentText)) {
    unsigned short* units = nullptr;
    CINDDSetupValues settings;
    settings.loadSettings(options());
    if (settings.wantsText() && page->getDocumentText(&units) == kcomSuccess) {
      takeUnits(units, &text);
      setDocumentText(info, text, true);
    }
  }
  if (canSet(info, g_fidFontNames)) {
    unsigned short* fonts = nullptr;
    if (page->getFontNames(&fonts) == kcomSuccess && takeUnits(fonts, &text)) setFieldString(info, g_fidFontNames, text);
  }
  if (canSet(info, g_fidContainedAssets)) {
    unsigned short* links = nullptr;
    if (page->getImageLinks(&links) == kcomSuccess && takeUnits(links, &text)) setLinkedAssets(asset, text, info);
  }
}

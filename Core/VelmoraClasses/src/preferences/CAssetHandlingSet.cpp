// One asset-handling set (CAssetHandlingSet.h): typed readers over the set
// pack, and the module and format lists it opens.

#include "CAssetHandlingSet.h"

#include <new>

#include "CModulePreferences.h"
#include "CPrefsGeneralModules.h"
#include "FourCharCode.h"
#include "uerErrors.h"

namespace {

constexpr char kTypeName[] = "AssetHandlingSet";

constexpr unsigned kSizeIndex = "THSI"_4cc;
constexpr unsigned kCustomSize = "THSO"_4cc;
constexpr int kSizes[] = {64, 128, 256};
constexpr int kCustomSizeIndex = 3;
constexpr int kSmallestCustomSize = 16;
constexpr int kLargestCustomSize = 2048;

}  // namespace

CAssetHandlingSet::CAssetHandlingSet() : CObjectHeap(kTypeName), CPrefsSet(kTypeName) {}

int CAssetHandlingSet::createAssetHandlingSet(CVelmoraSession* session, int childReference, IPack* setPack,
                                              CAssetHandlingSet** out) {
  return handOutInitialized(new (std::nothrow) CAssetHandlingSet, out, session, childReference, setPack);
}

int CAssetHandlingSet::readInteger(unsigned key, int* value) {
  int has = 0;
  int read = 0;
  CuerSilentScope silent;
  if (!pack() || comFailed(pack()->hasKey(key, &has)) || !has || comFailed(pack()->getLong(key, &read))) return 0;
  *value = read;
  return 1;
}

int CAssetHandlingSet::readIntegerOr(unsigned key, int fallback, int* value) {
  if (!readInteger(key, value)) *value = fallback;
  return 1;
}

int CAssetHandlingSet::readFlagOr(unsigned key, int fallback, int* flag) {
  readIntegerOr(key, fallback, flag);
  *flag = *flag != 0;
  return 1;
}

int CAssetHandlingSet::readNegated(unsigned key, int* flag) {
  int stored = 0;
  if (!readInteger(key, &stored)) return 0;
  *flag = stored == 0;
  return 1;
}

int CAssetHandlingSet::getThumbnailSource(int* source) { return readInteger("CTFR"_4cc, source); }

int CAssetHandlingSet::getOptimizeThumbnail(int* optimize) { return readInteger("THOT"_4cc, optimize); }

int CAssetHandlingSet::getThumbnailQualityLineart(int* high) { return readInteger("TQLA"_4cc, high); }

int CAssetHandlingSet::getThumbnailQualityGrayscale(int* high) { return readInteger("TQGS"_4cc, high); }

int CAssetHandlingSet::getThumbnailQualityColor(int* high) { return readInteger("TQCR"_4cc, high); }

int CAssetHandlingSet::getAddAndUpdate(int* addAndUpdate) { return readInteger("CWCT"_4cc, addAndUpdate); }

int CAssetHandlingSet::getHandleCategoryNames(int* handling) { return readInteger("CCNa"_4cc, handling); }

int CAssetHandlingSet::getDeleteAssetAfterCopy(int* remove) { return readInteger("DAAC"_4cc, remove); }

int CAssetHandlingSet::getThumbnailSize(int* pixels) {
  int index = 0;
  if (!readInteger(kSizeIndex, &index) || index < 0 || index > kCustomSizeIndex) return 0;
  if (index < kCustomSizeIndex) {
    *pixels = kSizes[index];
    return 1;
  }
  int custom = 0;
  if (!readInteger(kCustomSize, &custom)) return 0;
  *pixels = custom < kSmallestCustomSize  ? kSmallestCustomSize
            : custom > kLargestCustomSize ? kLargestCustomSize
                                          : custom;
  return 1;
}

int CAssetHandlingSet::getHandleDuplicates(int* allowDuplicates) { return readNegated("CDUP"_4cc, allowDuplicates); }

int CAssetHandlingSet::getCopyToCentralAssetLocation(int* copy) { return readNegated("CCAL"_4cc, copy); }

int CAssetHandlingSet::getResolveLinkedAsset(int* resolve) { return readNegated("CLiA"_4cc, resolve); }

int CAssetHandlingSet::getWriteMetadata(tWriteMetadataMode* mode) {
  int stored = 0;
  readIntegerOr("CWMD"_4cc, 0, &stored);
  *mode = tWriteMetadataMode(stored);
  return 1;
}

int CAssetHandlingSet::getWriteMetadataDestination(tWriteMetadataDestination* destination) {
  int stored = 0;
  readIntegerOr("WrDs"_4cc, 0, &stored);
  *destination = tWriteMetadataDestination(stored);
  return 1;
}

int CAssetHandlingSet::getUpdateModificationDateWhenWriteMetadata(int* update) {
  return readIntegerOr("UAMD"_4cc, 1, update);
}

int CAssetHandlingSet::getCatalogUnknownFormats(int* catalog) { return readFlagOr("CUnF"_4cc, 1, catalog); }

int CAssetHandlingSet::getAddNewFormatFormatsAutomatically(int* add) { return readFlagOr("AANF"_4cc, 1, add); }

int CAssetHandlingSet::getAskVersionToGet(int* ask) {
  int stored = 0;
  *ask = !readInteger("Vglv"_4cc, &stored) || stored != 1;
  return 1;
}

int CAssetHandlingSet::getUseMetadataEditor(int* useEditor, int* secondFlag) {
  int bits = 0;
  readIntegerOr("UPrF"_4cc, 0, &bits);
  if (useEditor) *useEditor = bits & 1;
  if (secondFlag) *secondFlag = (bits >> 1) & 1;
  return 1;
}

int CAssetHandlingSet::getUseMetadataTemplate(int* use) { return readFlagOr("UMDT"_4cc, 0, use); }

int CAssetHandlingSet::getCatalogMissingReferencedAssets(int* catalog) { return readFlagOr("AXCM"_4cc, 0, catalog); }

int CAssetHandlingSet::getCopySubAssetsToCollectionFolder(int* copy) { return readFlagOr("CSAF"_4cc, 0, copy); }

int CAssetHandlingSet::getMetadataTemplateName(CXString* name) {
  CXString read;
  if (!getStringItem(pack(), "MDTT"_4cc, &read)) return 0;
  *name = read;
  return 1;
}

int CAssetHandlingSet::readNestedList(unsigned key, IPack** list) {
  int has = 0;
  CuerSilentScope silent;
  return pack() && !comFailed(pack()->hasKey(key, &has)) && has && !comFailed(pack()->getPack(key, list));
}

int CAssetHandlingSet::getFormatListAsPack(IPack** formats) { return readNestedList("AHFo"_4cc, formats); }

int CAssetHandlingSet::getFilterListAsPack(IPack** filters) { return readNestedList("AHFi"_4cc, filters); }

int CAssetHandlingSet::getFilters(CPrefsFilters** filters) {
  return CPrefsFilters::createFilters(peekVelmoraSession(), childReference(), pack(), filters);
}

int CAssetHandlingSet::getMetadataBridges(CPrefsMetadataBridges** bridges) {
  return CPrefsMetadataBridges::createMetadataBridges(peekVelmoraSession(), childReference(), pack(), bridges);
}

int CAssetHandlingSet::getAssetProcessors(CPrefsAssetProcessors** processors) {
  return CPrefsAssetProcessors::createAssetProcessors(peekVelmoraSession(), childReference(), pack(), processors);
}

int CAssetHandlingSet::getAssetStorages(CPrefsAssetStorages** storages) {
  return CPrefsAssetStorages::createAssetStorages(peekVelmoraSession(), childReference(), pack(), storages);
}

int CAssetHandlingSet::getGeneralModules(CPrefsGeneralModules** modules) {
  return CPrefsGeneralModules::createGeneralModules(peekVelmoraSession(), childReference(), pack(), modules);
}

int CAssetHandlingSet::getModulePreferences(const CXString& moduleID, CModulePreferences** preferences) {
  return CModulePreferences::createModulePreferences(peekVelmoraSession(), childReference(), pack(), moduleID,
                                                     preferences);
}

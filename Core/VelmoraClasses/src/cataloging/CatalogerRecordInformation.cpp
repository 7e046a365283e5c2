// The record fields the cataloger fills itself (CCataloger.h): the name,
// user and dates of a record, the identification of the original of a
// copied asset, and the values computed from what the filters and stores
// wrote. Each value is written only where the tag allows it.

#include "AssetInformationText.h"
#include "CAsset.h"
#include "CAssetHelper.h"
#include "CAssetReference.h"
#include "CCataloger.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CPixmapFieldValue.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "IPixmap.h"
#include "cataloging/CatalogingStageTimes.h"
#include "cataloging/ContainedAssetPaths.h"
#include "cataloging/RecordFieldsSource.h"
#include "oiuTime.h"
#include "session/ComponentResult.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

int setInteger(IAssetInformation* tag, const _GUID& field, int value) {
  return !canSetField(tag, field) || succeeded(tag->setFieldIntegerValue(field, value));
}

int setDate(IAssetInformation* tag, const _GUID& field, unsigned value) {
  return !canSetField(tag, field) || succeeded(tag->setFieldDateValue(field, value));
}

// A record whose name was never edited (it still equals its stored asset
// name) follows a renamed asset; errors are silenced.
void refreshUneditedRecordName(CItem* item, const CXString& currentName) {
  CuerSilentScope silent;
  CXString assetName, recordName;
  if (item->getStringValue(g_fidAssetName, &assetName) && item->getStringValue(g_fidRecordName, &recordName) &&
      assetName == recordName && currentName != assetName) {
    item->setStringValue(g_fidRecordName, currentName);
  }
}

// The luminance statistics of the record's thumbnail, when it has one.
int writeThumbnailStatistics(IAssetInformation* tag, CItem* item) {
  int has = 0;
  if (!item->hasValue(g_fidThumbnail, &has)) return 0;
  if (!has) return 1;
  CInterfacePtr<CPixmapFieldValue> value;
  CInterfacePtr<IPixmap> pixmap;
  CInterfacePtr<IPixmapOperations> operations;
  int mean = 0, deviation = 0;
  if (!item->getPixmapValue(g_fidThumbnail, &value) || !value->getIPixmap(0, 0, 0, &pixmap) ||
      !succeeded(pixmap->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations))) ||
      !succeeded(operations->measurePixmap(&mean, &deviation))) {
    return 0;
  }
  return setInteger(tag, g_fidThumbnailMeanValue, mean) && setInteger(tag, g_fidThumbnailStdDevValue, deviation);
}

int buildContentMD5(IAssetAccess* access, CXString* digest) {
  CCatalogingStageScope stage(kCatalogingStageContentMD5);
  return CAssetHelper::buildIAssetAccessContentMD5(access, digest);
}

// Pixels along one side: the size in inches times the resolution, rounded
// half up, when the layout has all three fields and the item both values.
int writePixelSize(IAssetInformation* tag, CItem* item, CLayout* layout, const _GUID& sizeField,
                   const _GUID& resolutionField, const _GUID& pixelField) {
  int hasSize = 0, hasResolution = 0, hasPixels = 0;
  if (!layout->hasFieldDefinition(sizeField, &hasSize) || !layout->hasFieldDefinition(resolutionField, &hasResolution) ||
      !layout->hasFieldDefinition(pixelField, &hasPixels)) {
    return 0;
  }
  if (!hasSize || !hasResolution || !hasPixels) return 1;
  if (!item->hasValue(sizeField, &hasSize) || !item->hasValue(resolutionField, &hasResolution)) return 0;
  if (!hasSize || !hasResolution) return 1;
  double size = 0, resolution = 0;
  if (!item->getRealValue(sizeField, &size) || !item->getRealValue(resolutionField, &resolution)) return 0;
  return setInteger(tag, pixelField, int(size * resolution + 0.5));
}

}  // namespace

int CCataloger::readAssetInformation(CCatalogEntry*, IAssetAccess* access, IAssetInformation* tag, CItem* item) {
  const unsigned now = oiuCurrentTime();
  CRecordFieldsSource source(this, tag);
  CInterfacePtr<CUserContext> user;
  CXString name, login;
  if (!source.isSet() || !getAssetName(access, nullptr, &name)) return 0;
  if (canSetField(tag, g_fidRecordName)) {
    if (!setFieldStringValue(tag, g_fidRecordName, name)) return 0;
  } else if (item) {
    refreshUneditedRecordName(item, name);
  }
  if (!m_session->getUserContext(&user) || !user->getLoginName(&login) || !setFieldStringValue(tag, g_fidUser, login) ||
      !setDate(tag, g_fidRecordCreationDate, now) || !setDate(tag, g_fidRecordModificationDate, now)) {
    return 0;
  }
  return !item || item->initializeVersionHistoryFieldContent(access);
}

int CCataloger::readOriginalCatalogingAssetInfo(CCatalogEntry* entry, IAssetAccess* original, IAssetInformation* tag,
                                                CXString* contentID) {
  CRecordFieldsSource source(this, tag);
  if (!source.isSet()) return 0;
  if (canSetField(tag, g_fidOriginalAssetName) || canSetField(tag, g_fidOriginalUniqueAssetID)) {
    CAssetBaseInfo info;
    if (!getAssetBaseInfo(entry, original, &info) ||
        (info.hasAlmostUniqueID && !setInteger(tag, g_fidOriginalUniqueAssetID, info.almostUniqueID)) ||
        !setFieldStringValue(tag, g_fidOriginalAssetName, info.assetName)) {
      return 0;
    }
  }
  if (canSetField(tag, g_fidOriginalAssetReference)) {
    // Stored in the form the duplicate lookup reads back, the same as that
    // of the record's own reference.
    CInterfacePtr<CAssetReference> reference;
    CStdArray<unsigned char> bytes;
    if (!createAssetReferenceFromIAssetAccess(entry, original, 1, &reference) || !reference->getCoreValue(&bytes) ||
        !succeeded(tag->setFieldBinaryValue(g_fidOriginalAssetReference, bytes.elements, int(bytes.count)))) {
      return 0;
    }
  }
  if (canSetField(tag, g_fidOriginalAssetContentID)) {
    CXString digest;
    if (!buildContentMD5(original, &digest) ||
        !setFieldStringValue(tag, g_fidOriginalAssetContentID, digest)) {
      return 0;
    }
    if (contentID) *contentID = digest;
  }
  return 1;
}

int CCataloger::postProcessAssetInformation(CCatalogEntry* entry, CItemCollection* collection, IAssetInformation* tag,
                                            CItem* item, int applyFieldList, IAssetAccess* access,
                                            const CXString& contentID) {
  CRecordFieldsSource source(this, tag);
  CInterfacePtr<CLayout> layout;
  if (!source.isSet() || !collection->getLayout(&layout) || !writeThumbnailStatistics(tag, item) ||
      (canSetField(tag, g_fidThumbnailRotation) && !succeeded(tag->setFieldEnumValue(g_fidThumbnailRotation, 0))) ||
      !writePixelSize(tag, item, layout, g_fidWidth, g_fidHorizontalResolution, g_fidPixelX) ||
      !writePixelSize(tag, item, layout, g_fidHeight, g_fidVerticalResolution, g_fidPixelY) ||
      (applyFieldList && !applyMetadataFieldList(entry, item))) {
    return 0;
  }
  if (canSetField(tag, g_fidAssetContentID)) {
    CXString digest = contentID;
    if (digest.isEmpty() && !buildContentMD5(access, &digest)) return 0;
    if (!setFieldStringValue(tag, g_fidAssetContentID, digest)) return 0;
  }
  CXString name;
  return writeContainerFolder(item, access) && takeReadProblems(tag, item, access) &&
         (!canSetField(tag, g_fidDocumentName) ||
          (getAssetName(access, nullptr, &name) && setFieldStringValue(tag, g_fidDocumentName, name)));
}

// A contained asset's folder is its container's path, unless a store gave
// it one; written to the item, since no module's field stands for it.
int CCataloger::writeContainerFolder(CItem* item, IAssetAccess* access) {
  CXString folder;
  int has = 0;
  if (!containerFolderOf(access, &folder)) return 1;
  const CuerSilentScope silent;
  if (item->hasValue(g_fidFolderName, &has) && !has) item->setStringValue(g_fidFolderName, folder);
  return 1;
}

// The problems the readers reported go into the record, where the layout
// has a field for them, and to the run's listeners.
int CCataloger::takeReadProblems(IAssetInformation* tag, CItem* item, IAssetAccess* access) {
  CXString problems;
  if (!getFieldStringValue(tag, g_fidReadProblems, &problems) || problems.isEmpty()) return 1;
  {
    const CuerSilentScope silent;
    item->setStringValue(g_fidReadProblems, problems);
  }
  return fireReadProblems(access, item, problems);
}

int CCataloger::createAssetReferenceFromIAssetAccess(CCatalogEntry* entry, IAssetAccess* access, int mode,
                                                     CAssetReference** reference) {
  *reference = nullptr;
  CInterfacePtr<CAsset> asset;
  return CAsset::newObject(nullptr, m_session, nullptr, access, 0, &asset) &&
         CAssetReference::newObject(m_session, asset, mode, entry->assetHandlingSetName, reference);
}

// ---- The record layout's fields as the tag's source

CRecordFieldsSource::CRecordFieldsSource(CCataloger* cataloger, IAssetInformation* tag) {
  CInterfacePtr<IFieldSupport> recordFields;
  if (!succeeded(tag->QueryInterface(IID_IAssetInformationSrc2, reinterpret_cast<void**>(&m_sources))) ||
      !succeeded(m_sources->getInformationSource(&m_previousID, &m_previous)) ||
      !cataloger->getFieldSupport(kLayoutTableRecords, &recordFields)) {
    return;
  }
  m_set = succeeded(m_sources->setInformationSource(NULL_GUID, recordFields));
}

CRecordFieldsSource::~CRecordFieldsSource() {
  if (m_set) m_sources->setInformationSource(m_previousID, m_previous);
}

bool canSetField(IAssetInformation* tag, const _GUID& field) {
  int canSet = 0;
  return succeeded(tag->canSetFieldValue(field, &canSet)) && canSet;
}

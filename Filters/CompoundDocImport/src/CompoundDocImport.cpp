// The compound-document filter (CompoundDocImport.h): registration, the
// format priority, reading and previews.

#include "CompoundDocImport.h"

#include "AssociatedIcons.h"
#include "CInterfacePtr.h"
#include "CompDocReader.h"
#include "ComponentCategories.h"
#include "CompoundDocFields.h"
#include "CompoundDocFormats.h"
#include "CompoundDocSettings.h"
#include "DocumentProperties.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "ThumbsDB.h"

namespace {

const _GUID kFilterCategories[] = {CATID_FilterModule};

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CCompoundDocImport, CFilterModule)
ORVAN_INTERFACE_PART(CCompoundDocImport, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CCompoundDocImport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CCompoundDocImport, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CCompoundDocImport, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CCompoundDocImport, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CCompoundDocImport, IID_IFilter2, IFilter2)
ORVAN_INTERFACE_PART(CCompoundDocImport, IID_IFilter4, IFilter4)
ORVAN_INTERFACE_PART(CCompoundDocImport, IID_ICompoundDocumentFilter, ICompoundDocumentFilter)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CCompoundDocImport, ICompoundDocumentFilter)

CCompoundDocImport::CCompoundDocImport()
    : CFilterModule(1, kCompDocFieldCount, g_supportedFields, kCompDocFormatCount, g_supportedFormats) {}

tResultCode CCompoundDocImport::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, 100, name);
}

tResultCode CCompoundDocImport::showAboutDialog() { return kcomSuccess; }

tResultCode CCompoundDocImport::getIndSupportedFormatPriority(unsigned index, int* priority) {
  *priority = index == kCompDocRowFlashPix ? 1 : 0;
  return kcomSuccess;
}

void CCompoundDocImport::readProperties(CCompDocReader& reader, IAssetInformation* info) {
  tSummaryInfo summary;
  if (reader.getSummaryInfo(&summary)) setSummaryInfo(*this, summary, info);
  tDocSummaryInfo documentSummary;
  if (reader.getDocSummaryInfo(&documentSummary)) setDocSummaryInfo(*this, documentSummary, info);
  CListOf<CUserProperty> properties;
  if (canSetField(info, g_fidCustomDocumentProperties) && reader.getUserDefinedInfo(&properties)) {
    setUserDefinedInfo(*this, properties, g_fidCustomDocumentProperties, info);
  }
}

void CCompoundDocImport::setIcon(IAssetAccess* asset, IAssetInformation* info) {
  IPixmap* icon = nullptr;
  if (!getAssociatedIconU(asset, &icon) && !getPixmapFromBuiltInIcon(&icon)) return;
  info->setFieldPixmapValue(g_fidThumbnail, icon);
  icon->Release();
}

tResultCode CCompoundDocImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex,
                                                     IAssetInformation* info) {
  tCompDocSetupValues settings;
  if (!info || !quickTest(asset, formatIndex)) return kcomFailure;
  // Options that cannot give the text settings stop the read; missing
  // ones are written with their defaults.
  if (!loadSettings(options(), &settings)) return kcomSuccess;
  setFileFormat(info, formatIndex);
  CCompDocReader reader;
  bool hasThumbnail = false;
  if (reader.initialize(asset)) {
    readProperties(reader, info);
    hasThumbnail = readApplication(formatIndex, asset, reader, settings, info);
    if (!hasThumbnail) {
      hasThumbnail = canSetField(info, g_fidThumbnail) && setThumbnail(options(), reader, g_fidThumbnail, info);
    }
  } else if (formatIndex == kCompDocRowOutlookMessage) {
    // A message the compound reader cannot open may still open for the
    // message reader on the asset itself.
    setOutlookMsgInfo(asset, nullptr, info);
  }
  // An information that still accepts the field after the document's own
  // thumbnail must not have it replaced by an icon.
  if (!hasThumbnail && canSetField(info, g_fidThumbnail)) setIcon(asset, info);
  return kcomSuccess;
}

tResultCode CCompoundDocImport::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width,
                                           unsigned height, void** preview) {
  if (type != IID_IPixmap) return kcomNotImplemented;
  if (!preview) return kcomFailure;
  *preview = nullptr;
  CCompDocReader reader;
  IPixmap* pixmap = nullptr;
  if (!quickTest(asset, formatIndex) || !reader.initialize(asset) ||
      !reader.getPixmapFromSummaryInfo(width, height, &pixmap)) {
    return kcomFailure;
  }
  *preview = pixmap;
  return kcomSuccess;
}

tResultCode CCompoundDocImport::getThumbnailFromThumbsDB(IAssetAccess* asset, IPixmap** thumbnail) {
  return readThumbnailOfAsset(asset, thumbnail);
}

tResultCode CCompoundDocImport::XICompoundDocumentFilter::getThumbnailFromThumbsDB(IAssetAccess* asset,
                                                                                   IPixmap** thumbnail) {
  ORVAN_METHOD_PROLOGUE(CCompoundDocImport, ICompoundDocumentFilter);
  return pThis->getThumbnailFromThumbsDB(asset, thumbnail);
}

ORVAN_IMPLEMENT_CREATABLE(CCompoundDocImport, CLSID_CompoundDocumentFilter, "Orvan.Filter.CompDoc.1",
                          "Orvan Compound Document Filter", 1, kFilterCategories)

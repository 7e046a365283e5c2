// The OpenDocument filter (OpenDocumentFilter.h) over the package reader
// (OpenDocumentUtils.h).

#include "OpenDocumentFilter.h"

#include <iterator>

#include "AssetInformationText.h"
#include "CReferencedAssets.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "IAssetStore.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "IReferencedAssets.h"
#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "OpenDocumentOptions.h"
#include "OpenDocumentThumbnails.h"
#include "OpenDocumentUtils.h"
#include "PackageFileMarks.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidFontNames, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContainedAssets, 5, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentText, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidComments, 0, 0x2F, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSubject, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLastAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLastEditDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLastPrintDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidKeywords, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidRevisionNumber, 2, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfPages, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfSlides, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfParagraphs, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfWords, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfCharacters, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTotalEditingTime, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatVersion, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidProgramVersion, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
};

const tFilterFormatEntry kFormats[kODFFormatCount] = {
    {"odt", 201, "    ", "    ", "application/odt"}, {"ott", 202, "    ", "    ", "application/ott"},
    {"ods", 203, "    ", "    ", "application/ods"}, {"ots", 204, "    ", "    ", "application/ots"},
    {"odp", 205, "    ", "    ", "application/odp"}, {"otp", 206, "    ", "    ", "application/otp"},
    {"odg", 207, "    ", "    ", "application/odg"}, {"otg", 208, "    ", "    ", "application/otg"},
    {"odf", 209, "    ", "    ", "application/odf"}, {"odm", 210, "    ", "    ", "application/odm"},
    {"odb", 211, "    ", "    ", "application/odb"}, {"sxw", 250, "    ", "    ", "application/sxw"},
    {"stw", 251, "    ", "    ", "application/stw"}, {"sxc", 252, "    ", "    ", "application/sxc"},
    {"stc", 253, "    ", "    ", "application/stc"}, {"sxi", 254, "    ", "    ", "application/sxi"},
    {"sti", 255, "    ", "    ", "application/sti"}, {"sxd", 256, "    ", "    ", "application/sxd"},
    {"std", 257, "    ", "    ", "application/std"}, {"sxm", 258, "    ", "    ", "application/sxm"},
    {"sxg", 259, "    ", "    ", "application/sxg"},
};

// The document type each format row requires. The older templates
// ("stw", "stc", "sti", "std") have none: the reader gives their packages
// no type, so they accept nothing and stay in the table for their names.
constexpr int32 kNoType = 0;
const int32 kRequiredTypes[kODFFormatCount] = {
    kODFText,         kODFTextTemplate, kODFSpreadsheet, kODFSpreadsheetTemplate,
    kODFPresentation, kODFPresentationTemplate, kODFGraphics, kODFGraphicsTemplate,
    kODFFormula,      kODFTextMaster,   kODFDatabase,    kODFOldWriter,
    kNoType,          kODFOldCalc,      kNoType,         kODFOldImpress,
    kNoType,          kODFOldDraw,      kNoType,         kODFOldMath,
    kODFOldWriterGlobal,
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// What the record of a package that cannot be read says.
constexpr unsigned kDamagedPackageString = 300;

constexpr unsigned kNameString = 100;

bool canSet(IAssetInformation* info, const _GUID& field) {
  int accepted = 0;
  return info->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

void setDate(IAssetInformation* info, const _GUID& field, const CXString& text) {
  unsigned seconds = 0;
  if (!text.isEmpty() && ODFDateStringToDate(text, &seconds)) info->setFieldDateValue(field, seconds);
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(COpenDocument_Filter, COrvanTarget)
ORVAN_INTERFACE_PART(COpenDocument_Filter, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(COpenDocument_Filter, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(COpenDocument_Filter, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(COpenDocument_Filter, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(COpenDocument_Filter, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(COpenDocument_Filter, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

COpenDocument_Filter::COpenDocument_Filter()
    : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

tResultCode COpenDocument_Filter::initialize(IUnknown* host, IOptions* options) {
  const tResultCode initialized = CFilterModule::initialize(host, options);
  if (initialized != kcomSuccess) return initialized;
  m_manager = nullptr;
  if (!host) return kcomFailure;
  return host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&m_manager));
}

tResultCode COpenDocument_Filter::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, kNameString, name);
}

tResultCode COpenDocument_Filter::showAboutDialog() { return kcomSuccess; }

tResultCode COpenDocument_Filter::hasSetup(unsigned) { return 1; }

tResultCode COpenDocument_Filter::showSetupDialog(unsigned, int* changed) {
  if (changed) *changed = 0;
  return kcomNotImplemented;
}

void COpenDocument_Filter::OnFinalRelease() {
  m_odfStore = nullptr;
  m_manager = nullptr;
  CFilterModule::OnFinalRelease();
}

CInterfacePtr<IODFAssetStore> COpenDocument_Filter::odfStore() {
  const std::lock_guard<std::mutex> hold(m_storeLock);
  if (!m_odfStore && m_manager) {
    CInterfacePtr<IPlugInModule> module;
    if (m_manager->getModule(CLSID_ZipStore, &module) == kcomSuccess) {
      m_odfStore = partOf<IODFAssetStore>(module, IID_IODFAssetStore);
    }
  }
  return m_odfStore;
}

int COpenDocument_Filter::quickTest(IAssetAccess* asset, unsigned formatIndex) {
  if (!asset || formatIndex >= kODFFormatCount || kRequiredTypes[formatIndex] == kNoType) return 0;
  // Most assets asked about are no packages: nothing to show.
  CuerSilentScope silent;
  const CInterfacePtr<IODFAssetStore> store = odfStore();
  int32 type = 0;
  return store && isOpenDocumentAsset(asset, store, &type) && type == kRequiredTypes[formatIndex];
}

tResultCode COpenDocument_Filter::readAssetInformation(IAssetAccess* asset, unsigned formatIndex,
                                                       IAssetInformation* info) {
  if (!info) return kcomFailure;
  if (!quickTest(asset, formatIndex)) return damagedPackage(asset, formatIndex, info, false);
  tsOpenDocumentOptions settings;
  loadSettings(options(), &settings);
  const u32 budget = ulMaxCharsFromOptions(settings, formatIndex);
  const CInterfacePtr<IReferencedAssets> referenced = partOf<IReferencedAssets>(info, IID_IReferencedAssets);
  const bool wantsLinks = canSet(info, g_fidContainedAssets) && referenced;
  CXString hostPath;
  {
    // An asset without a file of its own has no folder to resolve links
    // from; that is no failure of the read.
    CuerSilentScope silent;
    osFileSpec path;
    CInterfacePtr<IAssetAccess> fileAsset;
    if (getAssetAsFile(asset, 0, nullptr, &path, &fileAsset) == kcomSuccess) hostPath = path;
  }
  tsODFProperties props;
  {
    // Members that are missing or damaged are answered by the reader.
    CuerSilentScope silent;
    if (!getOpenDocumentProperties(asset, odfStore(), &props, hostPath, budget, wantsLinks)) {
      return damagedPackage(asset, formatIndex, info, true);
    }
  }
  if (setFileFormat(info, formatIndex) != kcomSuccess) return kcomFailure;
  setValues(asset, formatIndex, props, info);
  if (wantsLinks) setReferencedAssets(asset, info, props.links);
  return kcomSuccess;
}

tResultCode COpenDocument_Filter::damagedPackage(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info,
                                                 bool typeRead) {
  if (formatIndex >= kODFFormatCount || kRequiredTypes[formatIndex] == kNoType ||
      !hasExtensionAmong(asset, kFormats[formatIndex].extension) || !beginsAsZipArchive(asset)) {
    return kcomFailure;
  }
  // A package whose type can be read is whole enough: when it is of
  // another type, it belongs to another row.
  if (!typeRead) {
    CuerSilentScope silent;
    const CInterfacePtr<IODFAssetStore> store = odfStore();
    int32 type = 0;
    if (!store || isOpenDocumentAsset(asset, store, &type)) return kcomFailure;
  }
  setFileFormat(info, formatIndex);
  CXString problem;
  problem.loadRsrc(getModuleRsrcFile(), kDamagedPackageString, getModuleDefaultLanguage());
  reportReadProblem(info, problem);
  return kcomSuccess;
}

void COpenDocument_Filter::setValues(IAssetAccess* asset, unsigned formatIndex, const tsODFProperties& props,
                                     IAssetInformation* info) {
  info->setFieldRealValue(g_fidWidth, props.width);
  info->setFieldRealValue(g_fidHeight, props.height);
  const bool presentation = odfFormatGroup(formatIndex) == kODFGroupPresentation;
  info->setFieldIntegerValue(presentation ? g_fidNumberOfSlides : g_fidNumberOfPages, props.pageCount);
  info->setFieldIntegerValue(g_fidNumberOfParagraphs, props.paragraphCount);
  info->setFieldIntegerValue(g_fidNumberOfWords, props.wordCount);
  info->setFieldIntegerValue(g_fidNumberOfCharacters, props.characterCount);
  setThumbnail(asset, formatIndex, info);
  setFieldString(info, g_fidCreatingSoftware, props.generator);
  setFieldString(info, g_fidTitle, props.title);
  setFieldString(info, g_fidComments, props.description);
  setFieldString(info, g_fidAuthor, props.initialCreator);
  setFieldString(info, g_fidLastAuthor, props.creator);
  setFieldString(info, g_fidSubject, props.subject);
  setFieldString(info, g_fidKeywords, props.keywords);
  setFieldString(info, g_fidDocumentText, props.text);
  setFieldString(info, g_fidFontNames, props.fontNames);
  // The table announces the document's creation date; records that keep
  // the general creation date get it there too.
  setDate(info, g_fidDocumentCreationDate, props.creationDate);
  setDate(info, g_fidCreationDate, props.creationDate);
  setDate(info, g_fidLastEditDate, props.date);
  setDate(info, g_fidLastPrintDate, props.printDate);
}

void COpenDocument_Filter::setThumbnail(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  if (!canSet(info, g_fidThumbnail)) return;
  const CInterfacePtr<IODFAssetStore> store = odfStore();
  if (!store) return;
  CInterfacePtr<IPixmap> pixmap;
  {
    // A package without a thumbnail of its own, or with one that does not
    // decode, gets the built-in picture.
    CuerSilentScope silent;
    if (!getOpenDocumentThumbnail(asset, store, &pixmap)) pixmap = nullptr;
  }
  if (!pixmap) {
    const tODFThumbnail& builtIn = kODFThumbnails[odfFormatGroup(formatIndex)];
    if (createMemoryPixmapInstanceFromJPEG(const_cast<unsigned char*>(builtIn.data), builtIn.size, 0, 0,
                                           &pixmap) != kcomSuccess) {
      return;
    }
  }
  if (pixmap) info->setFieldPixmapValue(g_fidThumbnail, pixmap);
}

void COpenDocument_Filter::setReferencedAssets(IAssetAccess* asset, IAssetInformation* info, const CXString& links) {
  const CInterfacePtr<IReferencedAssets> referenced = partOf<IReferencedAssets>(info, IID_IReferencedAssets);
  if (links.isEmpty() || !referenced || !m_manager) return;
  CInterfacePtr<IAssetAccessCollection> collection;
  if (CReferencedAssets::createAssetAccessCollection(m_manager, asset, links, &collection, nullptr) == kcomSuccess &&
      collection) {
    referenced->setReferencedAssets(collection);
  }
}

tResultCode COpenDocument_Filter::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned,
                                             unsigned, void** preview) {
  if (type != IID_IPixmap) return kcomNotImplemented;
  if (!preview) return kcomFailure;
  *preview = nullptr;
  if (!quickTest(asset, formatIndex)) return kcomFailure;
  IPixmap* pixmap = nullptr;
  CuerSilentScope silent;
  if (!getOpenDocumentThumbnail(asset, odfStore(), &pixmap)) return kcomFailure;
  *preview = pixmap;
  return kcomSuccess;
}

ORVAN_IMPLEMENT_CREATABLE(COpenDocument_Filter, COpenDocument_Filter::guid, "Orvan.Filter.OpenDocument.1",
                          "Orvan OpenDocument Filter", 1, kFilterCategories)

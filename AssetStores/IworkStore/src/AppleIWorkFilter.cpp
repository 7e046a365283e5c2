// The iWork filter (AppleIWorkFilter.h) over the package reader
// (IWorkPackageReader.h) and the page accesses (IAppleIWorkAssetAccess.h).

#include "AppleIWorkFilter.h"

#include <iterator>

#include "CommHdlOwner.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAppleIWorkAssetAccess.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IFilterMgr.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "IWorkPackageReader.h"
#include "IWorkProperties.h"
#include "InterfaceQueries.h"
#include "PixmapWrapper.h"
#include "StreamDataHandles.h"
#include "SubFilterClassIDs.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidFontNames, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentText, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNotes, 0, 0x2D, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidComments, 0, 0x2F, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidKeywords, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLastEditDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfPages, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfSlides, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatVersion, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

// Index 3 is one slide of a presentation, 4 one sheet of a spreadsheet.
const tFilterFormatEntry kFormats[kiWorkFilterFormats] = {
    {"pages", 202, "    ", "    ", "application/iworkspages"},
    {"key", 201, "    ", "    ", "application/iworkskeynote"},
    {"numbers", 206, "    ", "    ", "application/iworksnumbers"},
    {"", 203, "    ", "    ", "application/iworkskeynote"},
    {"sheet", 207, "    ", "    ", "application/iworksnumbers"},
};
const u32 kFormatOfIndex[kiWorkFilterFormats] = {kiWorkPages, kiWorkKeynote, kiWorkNumbers, kiWorkKeynote,
                                                 kiWorkNumbers};
constexpr unsigned kFirstPageIndex = 3;
constexpr unsigned kKeynoteIndex = 1;

const _GUID kFilterCategories[] = {CATID_FilterModule};

constexpr unsigned kNameString = 100;
constexpr const char* kSavedPreview = "QuickLook/Preview.pdf";
constexpr const char* kSavedThumbnail = "QuickLook/Thumbnail.jpg";

bool canSet(IAssetInformation* info, const _GUID& field) {
  int accepted = 0;
  return info->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

bool isPageIndex(unsigned formatIndex) { return formatIndex >= kFirstPageIndex; }

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CAppleIWork_Filter, COrvanTarget)
ORVAN_INTERFACE_PART(CAppleIWork_Filter, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CAppleIWork_Filter, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CAppleIWork_Filter, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CAppleIWork_Filter, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CAppleIWork_Filter, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CAppleIWork_Filter, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

CAppleIWork_Filter::CAppleIWork_Filter()
    : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

tResultCode CAppleIWork_Filter::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, kNameString, name);
}

tResultCode CAppleIWork_Filter::showAboutDialog() { return kcomSuccess; }

tResultCode CAppleIWork_Filter::hasSetup(unsigned) { return 1; }

tResultCode CAppleIWork_Filter::showSetupDialog(unsigned, int* changed) {
  if (changed) *changed = 0;
  return kcomNotImplemented;
}

void CAppleIWork_Filter::OnFinalRelease() {
  m_archive = nullptr;
  CFilterModule::OnFinalRelease();
}

// ---- Neighbours

int CAppleIWork_Filter::getArchiveAssetStore(IArchiveAssetStore** out) {
  if (!out) return 0;
  *out = nullptr;
  const CInterfacePtr<IAssetStoreMgr> manager = partOf<IAssetStoreMgr>(host(), IID_IAssetStoreMgr);
  const std::lock_guard<std::mutex> hold(m_archiveLock);
  return handOutArchiveAssetStore(manager, m_archive, out);
}

CInterfacePtr<IArchiveAssetStore> CAppleIWork_Filter::archive() {
  CInterfacePtr<IArchiveAssetStore> zip;
  if (!getArchiveAssetStore(&zip)) zip = nullptr;
  return zip;
}

int CAppleIWork_Filter::getFilter(const _GUID& classID, IFilter1** out) {
  *out = nullptr;
  const CInterfacePtr<IFilterMgr> manager = partOf<IFilterMgr>(host(), IID_IFilterMgr);
  CInterfacePtr<IPlugInModule> module;
  if (!manager || manager->getFilterModuleByClassID(classID, &module) != kcomSuccess || !module) return 0;
  return module->QueryInterface(IID_IFilter1, reinterpret_cast<void**>(out)) == kcomSuccess && *out;
}

// ---- Format and properties

int CAppleIWork_Filter::quickFormatTest(IAssetAccess* asset, unsigned formatIndex) {
  if (!asset || formatIndex >= kiWorkFilterFormats) return 0;
  // Most assets asked about are no iWork documents: nothing to record.
  CuerSilentScope silent;
  unsigned format = kiWorkNone;
  if (isPageIndex(formatIndex)) {
    const CInterfacePtr<IAppleIWorkPageAssetAccess> page =
        partOf<IAppleIWorkPageAssetAccess>(asset, IID_IAppleIWorkPageAssetAccess);
    CiWorkProperties props;
    if (!page || page->getProperties(&props) != kcomSuccess) return 0;
    format = props.format;
  } else if (!getIWorkFormat(asset, archive(), &format)) {
    return 0;
  }
  return format == kFormatOfIndex[formatIndex];
}

int CAppleIWork_Filter::readProperties(IAssetAccess* asset, unsigned formatIndex, unsigned collectText,
                                       CiWorkProperties* props) {
  CuerSilentScope silent;
  if (!isPageIndex(formatIndex)) return getIWorkProperties(asset, archive(), collectText, props);
  const CInterfacePtr<IAppleIWorkPageAssetAccess> page =
      partOf<IAppleIWorkPageAssetAccess>(asset, IID_IAppleIWorkPageAssetAccess);
  return page && page->getProperties(props) == kcomSuccess;
}

tResultCode CAppleIWork_Filter::readAssetInformation(IAssetAccess* asset, unsigned formatIndex,
                                                     IAssetInformation* info) {
  if (!asset || !info || !quickFormatTest(asset, formatIndex)) return kcomFailure;
  setFileFormat(info, formatIndex);
  tsAppleIWorkOptions settings;
  loadSettings(options(), &settings);
  const u32 word = settings.words[formatIndex];
  CiWorkProperties props;
  const int read = readProperties(asset, formatIndex, wantsText(word) ? 1 : 0, &props);
  setValues(asset, formatIndex, props, word, info);
  return read ? kcomSuccess : kcomFailure;
}

void CAppleIWork_Filter::setValues(IAssetAccess* asset, unsigned formatIndex, const CiWorkProperties& props, u32 word,
                                   IAssetInformation* info) {
  // The table announces the document's creation date and comments; records
  // that keep the general creation date and comment get them there too.
  info->setFieldDateValue(g_fidCreationDate, props.creationDate);
  info->setFieldDateValue(g_fidDocumentCreationDate, props.creationDate);
  info->setFieldDateValue(g_fidLastEditDate, props.modificationDate);
  if (props.width > 1.0) info->setFieldRealValue(g_fidWidth, props.width / 72);
  if (props.height > 1.0) info->setFieldRealValue(g_fidHeight, props.height / 72);
  info->setFieldIntegerValue(formatIndex == kKeynoteIndex ? g_fidNumberOfSlides : g_fidNumberOfPages,
                             props.pageCount ? int(props.pageCount) : 1);
  setThumbnail(asset, props, formatIndex, info);
  setStringField(info, g_fidTitle, props.title);
  setStringField(info, g_fidComment, props.comment);
  setStringField(info, g_fidComments, props.comment);
  setStringField(info, g_fidAuthor, props.authors);
  setStringField(info, g_fidKeywords, props.keywords);
  if (wantsText(word)) setStringFieldFromList(info, g_fidDocumentText, props.texts);
  if (wantsNotes(word)) setStringFieldFromList(info, g_fidNotes, props.notes);
  setStringFieldFromList(info, g_fidFontNames, props.fonts);
  CXString year, product;
  if (props.getFormatVersion(&year, &product)) {
    setStringField(info, g_fidFormatVersion, product + " / '" + year);
  }
}

void CAppleIWork_Filter::setStringField(IAssetInformation* info, const _GUID& field, const CXString& text) {
  if (!text.isEmpty()) setFieldString(info, field, text);
}

void CAppleIWork_Filter::setStringFieldFromList(IAssetInformation* info, const _GUID& field,
                                                const std::vector<CXString>& list) {
  CXString joined;
  // Empty entries (pages without text) leave no blank lines behind.
  for (const CXString& entry : list) {
    if (entry.isEmpty()) continue;
    if (!joined.isEmpty()) joined.append(CXString('\r'));
    joined.append(entry);
  }
  setStringField(info, field, joined);
}

// ---- Pictures

int CAppleIWork_Filter::getPixmapFromJPEG(IAssetAccess* jpeg, IPixmap** out) {
  CommHdlOwner bytes;
  if (!getAssetDataHdl(jpeg, bytes.out())) return 0;
  return createMemoryPixmapInstanceFromJPEG(*bytes.get(), ommGetHdlSize(bytes.get()), 0, 0, out) == kcomSuccess &&
         *out;
}

int CAppleIWork_Filter::getPixmapFromSavedPreview(IAssetAccess* package, IPixmap** out) {
  CInterfacePtr<IAssetAccess> pdf;
  CInterfacePtr<IFilter1> filter;
  if (!findPackageFile(package, archive(), CXString(kSavedPreview), &pdf) || !getFilter(CLSID_PDFFilter, &filter)) {
    return 0;
  }
  void* picture = nullptr;
  if (filter->getPreview(pdf, 0, IID_IPixmap, 0, 0, &picture) != kcomSuccess || !picture) return 0;
  *out = static_cast<IPixmap*>(picture);
  return 1;
}

int CAppleIWork_Filter::getPixmapFromSavedThumbnail(IAssetAccess* asset, const CiWorkProperties& props,
                                                    IPixmap** out) {
  CInterfacePtr<IAssetAccess> package(asset);
  if (partOf<IAppleIWorkPageAssetAccess>(asset, IID_IAppleIWorkPageAssetAccess) &&
      asset->getContainer(&package) != kcomSuccess) {
    return 0;
  }
  if (!package) return 0;
  const CInterfacePtr<IArchiveAssetStore> zip = archive();
  CInterfacePtr<IAssetAccess> thumbnail;
  for (const CXString& path : props.thumbnails) {
    if (!path.isEmpty() && findPackageFile(package, zip, path, &thumbnail)) break;
  }
  if (thumbnail) {
    CInterfacePtr<IFilter1> tiff;
    void* picture = nullptr;
    if (getFilter(CLSID_TiffImport, &tiff) && tiff->getPreview(thumbnail, 0, IID_IPixmap, 0, 0, &picture) == kcomSuccess &&
        picture) {
      *out = static_cast<IPixmap*>(picture);
      return 1;
    }
    if (getPixmapFromJPEG(thumbnail, out)) return 1;
  }
  CInterfacePtr<IAssetAccess> jpeg;
  return findPackageFile(package, zip, CXString(kSavedThumbnail), &jpeg) && getPixmapFromJPEG(jpeg, out);
}

int CAppleIWork_Filter::getPreviewPicture(IAssetAccess* asset, unsigned formatIndex, IPixmap** out) {
  if (!isPageIndex(formatIndex)) return getPixmapFromSavedPreview(asset, out);
  const CInterfacePtr<IAppleIWorkPageAssetAccess> page =
      partOf<IAppleIWorkPageAssetAccess>(asset, IID_IAppleIWorkPageAssetAccess);
  CInterfacePtr<IAssetAccess> package;
  unsigned index = 0;
  CInterfacePtr<IPixmap> preview;
  return page && asset->getContainer(&package) == kcomSuccess && package && page->getIndex(&index) == kcomSuccess &&
         getPixmapFromSavedPreview(package, &preview) && CPixmapWrapper::createInstance(preview, index, out);
}

int CAppleIWork_Filter::setThumbnail(IAssetAccess* asset, const CiWorkProperties& props, unsigned formatIndex,
                                     IAssetInformation* info) {
  if (!canSet(info, g_fidThumbnail)) return 0;
  CuerSilentScope silent;
  CInterfacePtr<IPixmap> picture;
  if (!getPreviewPicture(asset, formatIndex, &picture)) {
    picture = nullptr;
    if (!getPixmapFromSavedThumbnail(asset, props, &picture)) return 0;
  }
  return info->setFieldPixmapValue(g_fidThumbnail, picture) == kcomSuccess;
}

tResultCode CAppleIWork_Filter::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                                           void** preview) {
  if (type != IID_IPixmap) return kcomNotImplemented;
  if (!preview) return kcomFailure;
  *preview = nullptr;
  if (!asset || !quickFormatTest(asset, formatIndex)) return kcomFailure;
  CuerSilentScope silent;
  CInterfacePtr<IPixmap> picture;
  if (!getPreviewPicture(asset, formatIndex, &picture)) {
    picture = nullptr;
    CiWorkProperties props;
    if (!readProperties(asset, formatIndex, 0, &props) || !getPixmapFromSavedThumbnail(asset, props, &picture)) {
      return kcomFailure;
    }
  }
  *preview = picture.detach();
  return kcomSuccess;
}

ORVAN_IMPLEMENT_CREATABLE(CAppleIWork_Filter, CAppleIWork_Filter::guid, "Orvan.Filter.AppleIWork.1",
                          "Orvan Apple iWork Filter", 1, kFilterCategories)

// The Office Open XML filter (OfficeOpenXMLFilter.h) over the package
// reader (OfficeOpenXMLPackage.h) and the filter's units: tables,
// settings, texts and pictures.

#include "OfficeOpenXMLFilter.h"

#include <cmath>
#include <optional>

#include "AssetInformationText.h"
#include "CReferencedAssets.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "IAssetStore.h"
#include "IOfficeOpenXMLPageAssetAccess.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "IReferencedAssets.h"
#include "InterfaceQueries.h"
#include "OfficeOpenXMLDocumentRead.h"
#include "OfficeOpenXMLFilterOptions.h"
#include "OfficeOpenXMLFilterPictures.h"
#include "OfficeOpenXMLFilterTables.h"
#include "OfficeOpenXMLFilterTexts.h"
#include "OfficeOpenXMLPackage.h"
#include "OoxmlModuleStrings.h"
#include "PackageFileMarks.h"
#include "uerErrors.h"

namespace {

// Turns a document or page access into a record's field values or a preview pixmap. Both
// readAssetInformation and getPreview go through readProperties, which picks the document or the
// page path by the format number and fills a tRead; setValues and getPixmap then work from that
// tRead. Between calls the class keeps the asset-store manager, taken from the host by initialize,
// and the archive interface fetched through it under m_storeLock, so no document opens before
// initialize has succeeded. A page is read without either, since readPage asks the page access
// alone.
const _GUID kFilterCategories[] = {CATID_FilterModule};

constexpr unsigned kNameString = 101;
// What the record of a package that cannot be read says.
constexpr unsigned kDamagedPackageString = 300;
// Pictures of the package's pages are laid out at twice the screen's 72
// dots per inch.
constexpr double kResolution = 144.0;
// Below this many inches a size counts as none (the package reader's rule).
constexpr double kNoSize = 0.1;
// As a budget this means no limit; maxCharsFromOptions gives the same -1 for a format whose text
// is wanted without a budget.
constexpr int32 kWholeText = -1;

// A failed call counts as a refusal. Asked ahead of the costly values, the thumbnail and the
// referenced assets, so that they are not made for a record that will not take them.
bool canSet(IAssetInformation* info, const _GUID& field) {
  int accepted = 0;
  return info->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

// Compares the filter's format number with the package reader's kinds directly. The two numberings
// must stay equal, as readDocument and readPage rely on it too.
bool isPresentationFormat(unsigned format) {
  return format == kOXMLKindPresentation || format == kOXMLKindPresentationTemplate || format == kOXMLKindSlideShow;
}

// 0 stands for "not known": the field is left alone rather than set to 0.
void setCount(IAssetInformation* info, const _GUID& field, u32 value) {
  if (value) info->setFieldIntegerValue(field, int(value));
}

// 0 stands for "no date", so the first second of 1970 is not written either.
void setDate(IAssetInformation* info, const _GUID& field, u32 seconds) {
  if (seconds) info->setFieldDateValue(field, seconds);
}

// The magnitude decides: 0.05 is left out, while 8.5 and -8.5 are both written.
void setSize(IAssetInformation* info, const _GUID& field, double inches) {
  if (std::fabs(inches) >= kNoSize) info->setFieldRealValue(field, inches);
}

// The paths of the external resources in list order, joined by CR.
CXString externalLinks(const CListOf<COpenXMLResource>& media) {
  CXString links;
  for (u32 i = 0; i < media.count; ++i) {
    const COpenXMLResource& resource = media.elements[i];
    // Resources inside the package are passed over here, as only external ones can become
    // referenced assets.
    if (!resource.external || resource.path.isEmpty()) continue;
    // The separator depends on what was collected, not on the index, so skipped entries leave no
    // gaps: "a", an embedded picture and "b" give "a\rb".
    if (!links.isEmpty()) links += CXString("\r");
    links += resource.path;
  }
  return links;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(COfficeOpenXML_Filter, COrvanTarget)
ORVAN_INTERFACE_PART(COfficeOpenXML_Filter, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(COfficeOpenXML_Filter, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(COfficeOpenXML_Filter, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(COfficeOpenXML_Filter, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(COfficeOpenXML_Filter, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(COfficeOpenXML_Filter, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

COfficeOpenXML_Filter::COfficeOpenXML_Filter()
    : CFilterModule(1, kOOXMLFieldCount, kOOXMLFields, kOOXMLFormatCount, kOOXMLFormats) {}

tResultCode COfficeOpenXML_Filter::initialize(IUnknown* host, IOptions* options) {
  const tResultCode initialized = CFilterModule::initialize(host, options);
  if (initialized != kcomSuccess) return initialized;
  // Dropped before the query, so that a repeated initialize that fails does not go on with the
  // manager of an earlier host.
  m_manager = nullptr;
  if (!host) return kcomFailure;
  return host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&m_manager));
}

tResultCode COfficeOpenXML_Filter::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, kNameString, name);
}

tResultCode COfficeOpenXML_Filter::showAboutDialog() { return kcomSuccess; }

tResultCode COfficeOpenXML_Filter::hasSetup(unsigned) { return 1; }

tResultCode COfficeOpenXML_Filter::showSetupDialog(unsigned, int* changed) {
  // Cleared although the call is not implemented, so a caller looking only at the flag sees
  // unchanged settings.
  if (changed) *changed = 0;
  return kcomNotImplemented;
}

void COfficeOpenXML_Filter::OnFinalRelease() {
  m_archiveStore = nullptr;
  m_manager = nullptr;
  CFilterModule::OnFinalRelease();
}

tResultCode COfficeOpenXML_Filter::getArchiveAssetStore(IArchiveAssetStore** store) {
  if (!store) return kcomFailure;
  // Covers the test, the fetch and the copy for the caller, so two threads cannot both fill
  // m_archiveStore.
  const std::lock_guard<std::mutex> hold(m_storeLock);
  // A failed fetch leaves the member null, and the next call tries again; only success is kept.
  if (!m_archiveStore && m_manager) {
    CInterfacePtr<IPlugInModule> module;
    if (m_manager->getModule(CLSID_ZipStore, &module) == kcomSuccess) {
      m_archiveStore = partOf<IArchiveAssetStore>(module, IID_IArchiveAssetStore);
    }
  }
  *store = CInterfacePtr<IArchiveAssetStore>(m_archiveStore).detach();
  return *store ? kcomSuccess : kcomFailure;
}

int COfficeOpenXML_Filter::readProperties(IAssetAccess* access, unsigned format, const tBudget& budget,
                                          tRead* read) {
  // Rejects numbers past the format tables before either path uses them.
  if (!access || format >= kOOXMLFormatCount) return 0;
  // Most assets offered are no packages, and damaged members are the
  // reader's to answer: nothing of either belongs in the thread's errors.
  CuerSilentScope silent;
  // The page path takes no budget: its access hands over a page view that is already made.
  return format < kOOXMLFirstPageFormat ? readDocument(access, format, budget, read) : readPage(access, format, read);
}

int COfficeOpenXML_Filter::readDocument(IAssetAccess* access, unsigned format, const tBudget& budget,
                                        tRead* read) {
  // The counterpart of the query in readPage: a page never passes as a document, and this is
  // settled before the store is asked for.
  if (partOf<IOfficeOpenXMLPageAssetAccess>(access, IID_IOfficeOpenXMLPageAssetAccess)) return 0;
  CInterfacePtr<IArchiveAssetStore> zip;
  // The opened package stays in the tRead, so getPixmap can take the thumbnail without opening it
  // again.
  if (getArchiveAssetStore(&zip) != kcomSuccess || !openOfficeOpenXMLPackage(zip, access, &read->package)) return 0;
  // The reader takes slide notes out of the same budget as the text, so a
  // budget of 0 would lose the notes, which are set whatever the settings
  // say: a presentation is then read whole and its text left unset.
  const int32 asked = budget();
  // For a slide show an asked 0 becomes -1 and 500 stays 500; for a format that is no presentation
  // 0 stays 0.
  const int32 readBudget = asked == 0 && isPresentationFormat(format) ? kWholeText : asked;
  // The format is handed over as the wanted kind, so a package of another kind gives 0 here.
  if (!getOfficeOpenXMLProperties(read->package, int(format), readBudget, &read->properties, nullptr)) return 0;
  read->pageNumber = 0;
  return 1;
}

int COfficeOpenXML_Filter::readPage(IAssetAccess* access, unsigned format, tRead* read) {
  const CInterfacePtr<IOfficeOpenXMLPageAssetAccess> page =
      partOf<IOfficeOpenXMLPageAssetAccess>(access, IID_IOfficeOpenXMLPageAssetAccess);
  unsigned index = 0;
  // The page's own kind must equal the format, so a slide offered as an XPS page is refused. By
  // then the properties may already be filled: after a 0 the tRead is not to be used.
  if (!page || page->getProperties(&read->properties) != kcomSuccess || page->getIndex(&index) != kcomSuccess ||
      read->properties.kind != int(format)) {
    return 0;
  }
  // The index counts from 0, the page number from 1: the first page becomes 1, which keeps 0 free
  // for whole documents.
  read->pageNumber = index + 1;
  // The thumbnail is the document's, found through the page's container
  // when one is wanted.
  read->page = access;
  return 1;
}

tResultCode COfficeOpenXML_Filter::readAssetInformation(IAssetAccess* access, unsigned format,
                                                        IAssetInformation* info) {
  // Every file of a folder is offered, and few are packages: the settings
  // are read for one whose package opened, or for a page.
  std::optional<int32> budget;
  // Loads the settings at the first call and repeats that answer afterwards, so reading and
  // setting use one budget even if the options change in between. For a document the first call
  // comes from readDocument, for a page from the setValues line below. It captures locals by
  // reference and must not outlive this call.
  const auto settingsBudget = [&] {
    if (!budget) {
      tsOfficeOpenXMLOptions settings;
      loadSettings(options(), &settings);
      budget = maxCharsFromOptions(settings, format);
    }
    return *budget;
  };
  tRead read;
  if (!readProperties(access, format, settingsBudget, &read)) return damagedPackage(access, format, info);
  // Without a record the read still runs, and its result tells whether the access holds the
  // format.
  if (info) setValues(access, format, read, settingsBudget(), info);
  return kcomSuccess;
}

tResultCode COfficeOpenXML_Filter::damagedPackage(IAssetAccess* access, unsigned format, IAssetInformation* info) {
  // The range test stands before the table lookup it guards, and the tests on name and data keep
  // ordinary unreadable files from being reported as damaged packages.
  if (!info || format >= kOOXMLFirstPageFormat ||
      partOf<IOfficeOpenXMLPageAssetAccess>(access, IID_IOfficeOpenXMLPageAssetAccess) ||
      !hasExtensionAmong(access, kOOXMLFormats[format].extension) || !beginsAsZipArchive(access)) {
    return kcomFailure;
  }
  // The record gets only its format and the message, yet the result is success, so that they count
  // as the outcome of the read.
  setFileFormat(info, format);
  reportReadProblem(info, ooxmlModuleString(kDamagedPackageString));
  return kcomSuccess;
}

void COfficeOpenXML_Filter::setValues(IAssetAccess* access, unsigned format, const tRead& read, int32 budget,
                                      IAssetInformation* info) {
  const COpenXMLProperties& properties = read.properties;
  setFileFormat(info, format);
  info->setFieldRealValue(g_fidHorizontalResolution, kResolution);
  info->setFieldRealValue(g_fidVerticalResolution, kResolution);
  setSize(info, g_fidWidth, properties.width);
  setSize(info, g_fidHeight, properties.height);
  setCount(info, isPresentationFormat(format) ? g_fidNumberOfSlides : g_fidNumberOfPages, properties.pages);
  setCount(info, g_fidNumberOfParagraphs, properties.paragraphs);
  setCount(info, g_fidNumberOfWords, properties.words);
  setCount(info, g_fidNumberOfCharacters, properties.characters);
  setCount(info, g_fidRevisionNumber, properties.revision);
  setThumbnail(format, read, info);
  setProperties(properties, info);
  // This is the budget the settings ask for, not the one readDocument may have raised: a
  // presentation read whole for its notes arrives here with 0.
  setDocumentText(properties.pageList, budget, info);
  setReferencedAssets(access, properties, info);
}

void COfficeOpenXML_Filter::setProperties(const COpenXMLProperties& properties, IAssetInformation* info) {
  setFieldString(info, g_fidTitle, properties.title);
  // The table announces the comments and the document's creation date;
  // records that keep the general comment and creation date get them
  // there too, so that neither value is lost to a catalog of either kind.
  setFieldString(info, g_fidComment, properties.description);
  setFieldString(info, g_fidComments, properties.description);
  setFieldString(info, g_fidAuthor, properties.author);
  setFieldString(info, g_fidSubject, properties.subject);
  setFieldString(info, g_fidKeywords, properties.keywords);
  setFieldString(info, g_fidLastAuthor, properties.lastAuthor);
  setFieldString(info, g_fidCreatingSoftware, properties.application);
  setFieldString(info, g_fidProgramVersion, properties.applicationVersion);
  setFieldString(info, g_fidSupplementalCategories, properties.category);
  setDate(info, g_fidCreationDate, properties.created);
  setDate(info, g_fidDocumentCreationDate, properties.created);
  setDate(info, g_fidLastEditDate, properties.modified);
  setDate(info, g_fidLastPrintDate, properties.printed);
}

void COfficeOpenXML_Filter::setDocumentText(const CListOf<COpenXMLPageProperties>& pages, int32 budget,
                                            IAssetInformation* info) {
  const tOOXMLTexts texts = gatherDocumentTexts(pages, budget);
  // The -1 of unlimited text passes this test as well. Notes and font names are set in either
  // case.
  if (budget != 0) setFieldString(info, g_fidDocumentText, texts.documentText);
  setFieldString(info, g_fidPPSlideNotes, texts.notes);
  setFieldString(info, g_fidFontNames, texts.fontNames);
}

void COfficeOpenXML_Filter::setThumbnail(unsigned format, const tRead& read, IAssetInformation* info) {
  // Asked first because getPixmap may have to open a package.
  if (!canSet(info, g_fidThumbnail)) return;
  CInterfacePtr<IPixmap> pixmap;
  if (getPixmap(format, read, true, &pixmap)) info->setFieldPixmapValue(g_fidThumbnail, pixmap);
}

int COfficeOpenXML_Filter::getPixmap(unsigned format, const tRead& read, bool iconAllowed, IPixmap** pixmap) {
  *pixmap = nullptr;
  const CXString& path = read.properties.thumbnailPath;
  if (!path.isEmpty()) {
    // A thumbnail that cannot be had is no failure: the icon follows.
    CuerSilentScope silent;
    // A copy, because the tRead is const: a package opened here for a page lasts only for this
    // call.
    CInterfacePtr<IAssetAccess> package = read.package;
    if (!package && read.page) {
      CInterfacePtr<IAssetAccess> document;
      CInterfacePtr<IArchiveAssetStore> zip;
      // From a page the way leads to its container, the document, which is then opened as a
      // package. Any step that fails leaves `package` null.
      if (read.page->getContainer(&document) == kcomSuccess && document && getArchiveAssetStore(&zip) == kcomSuccess) {
        openOfficeOpenXMLPackage(zip, document, &package);
      }
    }
    if (package && thumbnailFromPackage(package, path, format, read.pageNumber, pixmap)) return 1;
  }
  // getPreview does not allow the icon, so there a missing thumbnail ends in 0.
  return iconAllowed && iconPicture(format, read.pageNumber, pixmap);
}

void COfficeOpenXML_Filter::setReferencedAssets(IAssetAccess* access, const COpenXMLProperties& properties,
                                                IAssetInformation* info) {
  if (!access || !m_manager || !canSet(info, g_fidContainedAssets)) return;
  const CInterfacePtr<IReferencedAssets> referenced = partOf<IReferencedAssets>(info, IID_IReferencedAssets);
  const CXString links = externalLinks(properties.media);
  if (!referenced || links.isEmpty()) return;
  CInterfacePtr<IAssetAccessCollection> collection;
  // A collection that cannot be made leaves the field unset and does not fail the read.
  if (CReferencedAssets::createAssetAccessCollection(m_manager, access, links, &collection, nullptr) == kcomSuccess &&
      collection) {
    referenced->setReferencedAssets(collection);
  }
}

tResultCode COfficeOpenXML_Filter::getPreview(IAssetAccess* access, unsigned format, _GUID kind, unsigned,
                                              unsigned, void** preview) {
  if (kind != IID_IPixmap) return kcomNotImplemented;
  if (!preview) return kcomFailure;
  *preview = nullptr;
  tRead read;
  // A raw pointer, since the one reference getPixmap gives passes on to the caller.
  IPixmap* pixmap = nullptr;
  // A picture needs no text, so the budget is a fixed 0 and the settings are not loaded.
  if (!readProperties(access, format, [] { return int32(0); }, &read) || !getPixmap(format, read, false, &pixmap)) return kcomFailure;
  *preview = pixmap;
  return kcomSuccess;
}

ORVAN_IMPLEMENT_CREATABLE(COfficeOpenXML_Filter, COfficeOpenXML_Filter::guid, "Orvan.Filter.OfficeOpenXML.1",
                          "Orvan Office Open XML Filter", 1, kFilterCategories)

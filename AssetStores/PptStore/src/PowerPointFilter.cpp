// CPP_Filter (PowerPointFilter.h): registration, the format and field
// tables, and the reads and previews through the presentation document.

#include "PowerPointFilter.h"

#include <iterator>
#include <optional>

#include "AssetInformationText.h"
#include "COfficeService.h"
#include "CReferencedAssets.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IOfficeOpenXMLPageAssetAccess.h"
#include "IPixmap.h"
#include "IPowerPointAssetAccess.h"
#include "IReferencedAssets.h"
#include "InterfaceQueries.h"
#include "PackageFileMarks.h"
#include "PowerPointApp.h"
#include "PowerPointDocument.h"
#include "PowerPointPixmap.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kNameString = 100;
constexpr double kPointsPerInch = 72.0;

// Type codes: 0 string, 3 real, 5 binary, 6 picture; interpretations 2
// resolution, 3 length.
const tFieldEntry3 kFields[] = {
    {g_fidPPSlideText, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPPSlideNotes, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidFontNames, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContainedAssets, 5, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfSlides, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

// Presentations, shows, templates, and the older presentations, which
// share the extension "ppt" and differ by their Macintosh type.
enum : unsigned { kRowPresentation = 0, kRowShow = 1, kRowTemplate = 2 };
static_assert(CPP_Filter::kFormatOldPresentation == 3);
const tFilterFormatEntry kFormats[] = {
    {"ppt", 200, "SLD8", "PPT3", "application/mspowerpoint"},
    {"pps", 202, "PPSS", "PPT3", "application/mspowerpoint"},
    {"pot", 203, "PPOT", "PPT3", "application/mspowerpoint"},
    {"ppt", 201, "SLD3", "PPT3", "application/mspowerpoint"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

const CSlide kWholePresentation(-1, -1);

// The row whose Macintosh file type the asset has; none when it has no
// type of the table's.
std::optional<unsigned> rowOfMacType(IAssetAccess* asset) {
  unsigned short *type = nullptr, *creator = nullptr;
  const bool known = asset->getMacFileInfo(&type, &creator) == kcomSuccess;
  const CXString typeText = type ? CXString(type) : CXString();
  uStringDispose(type);
  uStringDispose(creator);
  for (unsigned row = 0; known && row < std::size(kFormats); ++row) {
    if (typeText.equals(CXString(kFormats[row].macType), kStringCompareIgnoreCase)) return row;
  }
  return std::nullopt;
}

bool canSet(IAssetInformation* info, const _GUID& field) {
  int can = 0;
  return info->canSetFieldValue(field, &can) == kcomSuccess && can;
}

// A new document over `asset`, held by `document`; false when none can be
// made.
bool newDocument(IAssetAccess* asset, IAssetStoreMgr* manager, PtrReference<CPowerPointDocument>* document) {
  CPowerPointDocument* made = nullptr;
  if (!asset || !CPowerPointDocument::newObject(asset, nullptr, manager, &made)) return false;
  *document = made;
  made->Release();
  return true;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPP_Filter, COrvanTarget)
ORVAN_INTERFACE_PART(CPP_Filter, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CPP_Filter, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CPP_Filter, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CPP_Filter, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CPP_Filter, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CPP_Filter, IID_IFilter2, IFilter2)
ORVAN_INTERFACE_PART(CPP_Filter, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CPP_Filter, CLSID_PowerPointFilter, "Orvan.Filter.PowerPoint.1", "Orvan PowerPoint Filter",
                          1, kFilterCategories)

CPP_Filter::CPP_Filter() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

void CPP_Filter::OnFinalRelease() {
  m_manager = nullptr;
  CFilterModule::OnFinalRelease();
}

tResultCode CPP_Filter::initialize(IUnknown* host, IOptions* options) {
  if (CFilterModule::initialize(host, options) != kcomSuccess) return kcomFailure;
  m_manager = nullptr;
  CInterfacePtr<IAssetStoreMgr> manager;
  if (host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager)) != kcomSuccess || !manager) {
    return kcomFailure;
  }
  m_manager = manager;
  return kcomSuccess;
}

tResultCode CPP_Filter::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, kNameString, name);
}

tResultCode CPP_Filter::showAboutDialog() { return kcomSuccess; }

tResultCode CPP_Filter::getIndSupportedFormatPriority(unsigned index, int* priority) {
  *priority = index == kFormatOldPresentation ? 0 : 1;
  return kcomSuccess;
}

int CPP_Filter::quickTest(IAssetAccess* asset, unsigned formatIndex) {
  if (!asset || formatIndex >= std::size(kFormats)) return 0;
  const CInterfacePtr<IPowerPointAssetAccess> slide = partOf<IPowerPointAssetAccess>(asset, IID_IPowerPointAssetAccess);
  CuerSilentScope silent;
  // The slides and presentations of the plug-in's store are presentations
  // by what they are; their data is the slide written out by the
  // presentation application, which may not be at hand.
  if (!slide && !CPowerPoint::isPowerPoint(asset, 1)) return 0;
  return formatRowOf(asset, slide) == formatIndex ? 1 : 0;
}

unsigned CPP_Filter::formatRowOf(IAssetAccess* asset, IPowerPointAssetAccess* slide) {
  // A slide of the store is named by the presentation it belongs to.
  CInterfacePtr<IAssetAccess> presentation;
  CObjectHeap* host = nullptr;
  if (slide && slide->getHostDocument(&host) == kcomSuccess && host) {
    if (CPowerPointDocument* const document = dynamic_cast<CPowerPointDocument*>(host)) {
      document->getAssetAccess(&presentation);
    }
    host->Release();
  }
  IAssetAccess* const named = slide ? static_cast<IAssetAccess*>(presentation) : asset;
  if (!named) return kRowPresentation;
  if (const std::optional<unsigned> row = rowOfMacType(named)) return *row;
  if (hasExtensionAmong(named, kFormats[kRowShow].extension)) return kRowShow;
  if (hasExtensionAmong(named, kFormats[kRowTemplate].extension)) return kRowTemplate;
  return kRowPresentation;
}

int CPP_Filter::documentOf(IAssetAccess* asset, bool slideNeeded, PtrReference<CPowerPointDocument>* document,
                           CSlide* slide) {
  *slide = kWholePresentation;
  const CInterfacePtr<IPowerPointAssetAccess> slideAccess =
      partOf<IPowerPointAssetAccess>(asset, IID_IPowerPointAssetAccess);
  if (!slideAccess) return newDocument(asset, m_manager, document);
  CObjectHeap* host = nullptr;
  if (slideAccess->getHostDocument(&host) != kcomSuccess || !host) return 0;
  *document = dynamic_cast<CPowerPointDocument*>(host);
  host->Release();
  if (slideAccess->getSlide(slide) != kcomSuccess) {
    *slide = kWholePresentation;
    if (slideNeeded) *document = nullptr;
  }
  return *document ? 1 : 0;
}

int CPP_Filter::pageDocumentOf(IAssetAccess* asset, PtrReference<CPowerPointDocument>* document, CSlide* slide) {
  const CInterfacePtr<IOfficeOpenXMLPageAssetAccess> page =
      partOf<IOfficeOpenXMLPageAssetAccess>(asset, IID_IOfficeOpenXMLPageAssetAccess);
  const CInterfacePtr<IAssetAccessInAsset> inside = partOf<IAssetAccessInAsset>(asset, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> host;
  unsigned index = 0, id = 0;
  if (!page || !inside || inside->getHostAssetAccess(&host) != kcomSuccess || !host ||
      page->getIndex(&index) != kcomSuccess || page->getPageId(&id) != kcomSuccess ||
      !newDocument(host, m_manager, document)) {
    return 0;
  }
  *slide = CSlide(id, u32(index + 1));
  return 1;
}

tResultCode CPP_Filter::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  if (!info || !quickTest(asset, formatIndex)) return kcomFailure;
  setFileFormat(info, formatIndex);
  PtrReference<CPowerPointDocument> document;
  CSlide slide;
  if (!documentOf(asset, false, &document, &slide)) return kcomSuccess;
  // The values below need the presentation application; a system without
  // one still catalogs the presentation by its format, and the record
  // tells why the rest is missing.
  CuerSilentScope silent;
  COfficeService::clearLastError();
  const int slideID = int(slide.slideID);
  readThumbnail(document, slide, info);
  readTexts(document, slideID, info);
  readSize(document, slideID, info);
  readFontNames(document, slideID, info);
  readLinks(asset, document, slideID, info);
  if (slide.slideID == kWholePresentation.slideID) readSlideCount(document, info);
  if (!COfficeService::lastError().empty()) {
    reportReadProblem(info, CXString(("PowerPoint: " + COfficeService::lastError()).c_str()));
  }
  return kcomSuccess;
}

void CPP_Filter::readThumbnail(CPowerPointDocument* document, const CSlide& slide, IAssetInformation* info) {
  CInterfacePtr<IPixmap> pixmap;
  if (canSet(info, g_fidThumbnail) && CPowerPointPixmap::newObject(document, slide, &pixmap)) {
    info->setFieldPixmapValue(g_fidThumbnail, pixmap);
  }
}

void CPP_Filter::readTexts(CPowerPointDocument* document, int slideID, IAssetInformation* info) {
  CXString text, notes;
  if ((canSet(info, g_fidPPSlideText) || canSet(info, g_fidPPSlideNotes)) &&
      document->getSlideTextInfo(slideID, &text, &notes)) {
    setFieldString(info, g_fidPPSlideText, text);
    setFieldString(info, g_fidPPSlideNotes, notes);
  }
}

void CPP_Filter::readSize(CPowerPointDocument* document, int slideID, IAssetInformation* info) {
  // The document gives the height first, both in points.
  double height = 0, width = 0;
  if ((!canSet(info, g_fidWidth) && !canSet(info, g_fidHeight)) || !document->getSize(slideID, &height, &width)) {
    return;
  }
  if (info->setFieldRealValue(g_fidWidth, width / kPointsPerInch) == kcomSuccess) {
    info->setFieldRealValue(g_fidHorizontalResolution, kPointsPerInch);
  }
  if (info->setFieldRealValue(g_fidHeight, height / kPointsPerInch) == kcomSuccess) {
    info->setFieldRealValue(g_fidVerticalResolution, kPointsPerInch);
  }
}

void CPP_Filter::readSlideCount(CPowerPointDocument* document, IAssetInformation* info) {
  CListOf<CSlide> slides;
  if (canSet(info, g_fidNumberOfSlides) && document->getSlideIDs(&slides)) {
    info->setFieldIntegerValue(g_fidNumberOfSlides, int(slides.count));
  }
}

void CPP_Filter::readFontNames(CPowerPointDocument* document, int slideID, IAssetInformation* info) {
  CXString names;
  if (canSet(info, g_fidFontNames) && document->getFontNames(slideID, &names)) {
    setFieldString(info, g_fidFontNames, names);
  }
}

void CPP_Filter::readLinks(IAssetAccess* asset, CPowerPointDocument* document, int slideID, IAssetInformation* info) {
  CXString links;
  if (canSet(info, g_fidContainedAssets) && partOf<IReferencedAssets>(info, IID_IReferencedAssets) &&
      document->getLinks(slideID, &links)) {
    setReferencedAssets(asset, info, links);
  }
}

int CPP_Filter::setReferencedAssets(IAssetAccess* asset, IAssetInformation* info, const CXString& links) {
  const CInterfacePtr<IReferencedAssets> referenced = partOf<IReferencedAssets>(info, IID_IReferencedAssets);
  if (!referenced) return 0;
  if (links.isEmpty()) return 1;
  CInterfacePtr<IAssetAccessCollection> collection;
  return CReferencedAssets::createAssetAccessCollection(m_manager, asset, links, &collection, nullptr) ==
                 kcomSuccess &&
         referenced->setReferencedAssets(collection) == kcomSuccess;
}

tResultCode CPP_Filter::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                                   void** preview) {
  if (type != IID_IPixmap) return kcomNotImplemented;
  if (!preview) return kcomFailure;
  *preview = nullptr;
  if (formatIndex != kFormatKnown && !quickTest(asset, formatIndex)) return kcomFailure;
  PtrReference<CPowerPointDocument> document;
  CSlide slide;
  const bool found = partOf<IPowerPointAssetAccess>(asset, IID_IPowerPointAssetAccess) ||
                             !partOf<IOfficeOpenXMLPageAssetAccess>(asset, IID_IOfficeOpenXMLPageAssetAccess)
                         ? documentOf(asset, true, &document, &slide)
                         : pageDocumentOf(asset, &document, &slide);
  IPixmap* pixmap = nullptr;
  if (!found || !CPowerPointPixmap::newObject(document, slide, &pixmap)) return kcomFailure;
  *preview = pixmap;
  return kcomSuccess;
}

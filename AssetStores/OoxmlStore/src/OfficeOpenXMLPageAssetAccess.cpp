// COfficeOpenXMLPageAssetAccess (OfficeOpenXMLPageAssetAccess.h): a page's
// names and dates from its page view, a slide's data from the
// presentation builder.

#include "OfficeOpenXMLPageAssetAccess.h"

#include <new>
#include <string>

#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "OfficeOpenXMLPackage.h"
#include "OoxmlModuleStrings.h"
#include "OpenXMLWorker.h"
#include "PowerPointApp.h"
#include "comsComponentsFactory.h"
#include "dlgDialogs.h"
#include "uStringUtils.h"

namespace {

constexpr unsigned kPageNameString = 161;
constexpr unsigned kSlideNameString = 162;
constexpr unsigned kTemporaryCopyWarning = 117;
// The main part keeps the content type the document had.
constexpr unsigned kKeepFormat = 0;

tResultCode handOut(const CXString& text, unsigned short** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  return text.getNewUString(out) ? kcomSuccess : kcomFailure;
}

template <class Value>
tResultCode giveValue(Value value, Value* out) {
  if (!out) return kcomFailure;
  *out = value;
  return kcomSuccess;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(COfficeOpenXMLPageAssetAccess, CBaseAssetAccess)
ORVAN_INTERFACE_PART(COfficeOpenXMLPageAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(COfficeOpenXMLPageAssetAccess, IID_IAssetAccess2, IAssetAccess2)
ORVAN_INTERFACE_PART(COfficeOpenXMLPageAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_INTERFACE_PART(COfficeOpenXMLPageAssetAccess, IID_IMultiPageAssetAccess, IMultiPageAssetAccess)
ORVAN_INTERFACE_PART(COfficeOpenXMLPageAssetAccess, IID_IOfficeOpenXMLPageAssetAccess, IOfficeOpenXMLPageAssetAccess)
ORVAN_END_INTERFACE_MAP()

void COfficeOpenXMLPageAssetAccess::OnFinalRelease() {
  m_manager = nullptr;
  m_slideData = nullptr;
  CBaseAssetAccess::OnFinalRelease();
}

int COfficeOpenXMLPageAssetAccess::createInstance(IAssetStoreMgr* manager, IAssetAccess* document, unsigned index,
                                                  const COpenXMLProperties& properties, IAssetAccess** access) {
  if (!access) return 0;
  *access = nullptr;
  COfficeOpenXMLPageAssetAccess* const page = new (std::nothrow) COfficeOpenXMLPageAssetAccess;
  if (!page) {
    ooxmlOutOfMemory();
    return 0;
  }
  const bool made = page->initializePage(manager, document, index, properties) &&
                    page->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(access)) == kcomSuccess;
  page->ExternalRelease();
  return made ? 1 : 0;
}

int COfficeOpenXMLPageAssetAccess::initializePage(IAssetStoreMgr* manager, IAssetAccess* document, unsigned index,
                                              const COpenXMLProperties& properties) {
  const CInterfacePtr<IAssetAccess> documentAccess = partOf<IAssetAccess>(document, IID_IAssetAccess);
  if (!documentAccess || !m_page.loadPageProps(index, properties) || m_page.pageList.count != 1) return 0;
  int id = 0;
  m_pageId = signedDecimal(m_page.pageList.elements[0].id, &id) ? unsigned(id) : index + 1;
  m_manager = manager;
  CBaseAssetAccess::initialize(documentAccess, index);
  m_noData = m_page.kind == kOXMLKindSlide ? 0 : 1;
  return 1;
}

// ---- Names and dates

tResultCode COfficeOpenXMLPageAssetAccess::getNameInContainer(unsigned short** name) {
  return handOut(CXString(std::to_string(pageIndex()).c_str()), name);
}

tResultCode COfficeOpenXMLPageAssetAccess::getFileNameExtension(unsigned short** extension) {
  switch (m_page.kind) {
    case kOXMLKindSheet:
      return handOut(CXString("xlsx"), extension);
    case kOXMLKindSlide:
      return handOut(CXString("pptx"), extension);
    case kOXMLKindXPSPage:
      return handOut(CXString("xps"), extension);
    default:
      return kcomFailure;
  }
}

tResultCode COfficeOpenXMLPageAssetAccess::getContainer(IAssetAccess** container) {
  return getHostAssetAccess(container);
}

tResultCode COfficeOpenXMLPageAssetAccess::getAssetDates(unsigned* created, unsigned* modified) {
  if (created) *created = m_page.created;
  if (modified) *modified = m_page.modified;
  return kcomSuccess;
}

tResultCode COfficeOpenXMLPageAssetAccess::getAssetOriginalName(unsigned short** name) {
  if (!name) return kcomFailure;
  *name = nullptr;
  CXString document;
  if (!takeText([&](unsigned short** out) { return getAssetName(host(), out); }, &document)) return kcomFailure;
  const unsigned format = m_page.kind == kOXMLKindSlide ? kSlideNameString : kPageNameString;
  CXString text;
  if (text.Format(ooxmlModuleString(format), int(pageIndex() + 1), document) < 0) return kcomFailure;
  return handOut(text, name);
}

tResultCode COfficeOpenXMLPageAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  const CInterfacePtr<IOfficeOpenXMLPageAssetAccess> page =
      partOf<IOfficeOpenXMLPageAssetAccess>(other, IID_IOfficeOpenXMLPageAssetAccess);
  const CInterfacePtr<IAssetAccessInAsset> contained = partOf<IAssetAccessInAsset>(other, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> otherDocument;
  unsigned otherId = 0;
  int sameDocument = 0;
  if (!same || !page || !contained || page->getPageId(&otherId) != kcomSuccess ||
      contained->getHostAssetAccess(&otherDocument) != kcomSuccess || !otherDocument ||
      host()->isSameAsset(otherDocument, &sameDocument) != kcomSuccess) {
    return kcomFailure;
  }
  *same = sameDocument && otherId == m_pageId ? 1 : 0;
  return kcomSuccess;
}

// ---- A slide's data

int COfficeOpenXMLPageAssetAccess::makeSlideData() {
  COpenXMLWorker worker;
  CInterfacePtr<IDataStream> data;
  const unsigned index = pageIndex();
  const bool made = worker.init(host(), CXString()) && worker.presDeleteSlides(index + 1, -1) &&
                    (index == 0 || worker.presDeleteSlides(0, int(index - 1))) &&
                    createMemoryStreamInstance(&data) == kcomSuccess && data &&
                    worker.writeToStream(data, kKeepFormat);
  if (!made) return 0;
  m_slideData = data;
  return 1;
}

tResultCode COfficeOpenXMLPageAssetAccess::getDataStream(int resourceFork, IDataStream** stream) {
  if (!stream) return kcomFailure;
  *stream = nullptr;
  if (resourceFork || m_noData) return kcomNotImplemented;
  if (!m_slideData && !makeSlideData()) {
    m_noData = 1;
    return kcomNotImplemented;
  }
  u64 size = 0;
  if (m_slideData->getSize(&size) != kcomSuccess) return kcomFailure;
  return createSubStreamInstance(m_slideData, 0, size, stream) == kcomSuccess && *stream ? kcomSuccess : kcomFailure;
}

// ---- Showing a slide

tResultCode COfficeOpenXMLPageAssetAccess::showSlideOf(IAssetAccess* file) {
  const CInterfacePtr<IUnixFileAssetAccess> unixFile = partOf<IUnixFileAssetAccess>(file, IID_IUnixFileAssetAccess);
  CXString path;
  if (!unixFile || !takeText([&](unsigned short** out) { return unixFile->getPathname(out); }, &path)) {
    return kcomFailure;
  }
  CPowerPoint application;
  return application.ShowSlide(path.getUCharPtrReadOnlyTerminated(), long(m_pageId)) ? kcomSuccess : kcomFailure;
}

tResultCode COfficeOpenXMLPageAssetAccess::showInContainer() {
  if (m_page.kind != kOXMLKindSlide) return kcomNotImplemented;
  if (partOf<IUnixFileAssetAccess>(host(), IID_IUnixFileAssetAccess)) return showSlideOf(host());
  CInterfacePtr<IAssetAccess> copy;
  if (!m_manager || m_manager->createTempAssetAccessCopy(host(), IID_IUnixFileAssetAccess, &copy) != kcomSuccess ||
      !copy) {
    return kcomFailure;
  }
  const tResultCode shown = showSlideOf(copy);
  dlgShowWarning(getModuleRsrcFile(), kTemporaryCopyWarning);
  copy->deleteAsset();
  return shown;
}

// ---- IMultiPageAssetAccess

tResultCode COfficeOpenXMLPageAssetAccess::getDocumentText(unsigned short** text) {
  return handOut(m_page.pageList.elements[0].text, text);
}

tResultCode COfficeOpenXMLPageAssetAccess::getFontNames(unsigned short** fonts) {
  const CListOf<CXString>& names = m_page.pageList.elements[0].fonts;
  CXString joined;
  for (u32 i = 0; i < names.count; ++i) joined = joined + names.elements[i] + "\r";
  return handOut(joined, fonts);
}

// ---- IOfficeOpenXMLPageAssetAccess

tResultCode COfficeOpenXMLPageAssetAccess::getIndex(unsigned* index) { return giveValue(pageIndex(), index); }
tResultCode COfficeOpenXMLPageAssetAccess::getPageId(unsigned* id) { return giveValue(m_pageId, id); }
tResultCode COfficeOpenXMLPageAssetAccess::getFormat(int* format) { return giveValue(m_page.kind, format); }

tResultCode COfficeOpenXMLPageAssetAccess::getProperties(COpenXMLProperties* properties) {
  return properties && properties->loadPageProps(0, m_page) ? kcomSuccess : kcomFailure;
}

// ---- The interface parts of its own hand every call to the class.

#define OOXML_PAGE_CALL(Part, call)                           \
  ORVAN_METHOD_PROLOGUE(COfficeOpenXMLPageAssetAccess, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(COfficeOpenXMLPageAssetAccess, IAssetAccess2)
ORVAN_IMPLEMENT_IUNKNOWN(COfficeOpenXMLPageAssetAccess, IOfficeOpenXMLPageAssetAccess)

tResultCode COfficeOpenXMLPageAssetAccess::XIAssetAccess2::getAssetOriginalName(unsigned short** name) {
  OOXML_PAGE_CALL(IAssetAccess2, getAssetOriginalName(name));
}
tResultCode COfficeOpenXMLPageAssetAccess::XIAssetAccess2::moveFrom(IAssetAccess*) { return kcomNotImplemented; }

tResultCode COfficeOpenXMLPageAssetAccess::XIOfficeOpenXMLPageAssetAccess::getIndex(unsigned* index) {
  OOXML_PAGE_CALL(IOfficeOpenXMLPageAssetAccess, getIndex(index));
}
tResultCode COfficeOpenXMLPageAssetAccess::XIOfficeOpenXMLPageAssetAccess::getPageId(unsigned* id) {
  OOXML_PAGE_CALL(IOfficeOpenXMLPageAssetAccess, getPageId(id));
}
tResultCode COfficeOpenXMLPageAssetAccess::XIOfficeOpenXMLPageAssetAccess::getProperties(COpenXMLProperties* out) {
  OOXML_PAGE_CALL(IOfficeOpenXMLPageAssetAccess, getProperties(out));
}
tResultCode COfficeOpenXMLPageAssetAccess::XIOfficeOpenXMLPageAssetAccess::getFormat(int* format) {
  OOXML_PAGE_CALL(IOfficeOpenXMLPageAssetAccess, getFormat(format));
}

#undef OOXML_PAGE_CALL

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

ORVAN_BEGIN_INTERFACE_MAP(COfficeOpenXMLPageAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(COfficeOpenXMLPageAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(COfficeOpenXMLPageAssetAccess, IID_IAssetAccess2, IAssetAccess2)
ORVAN_INTERFACE_PART(COfficeOpenXMLPageAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_INTERFACE_PART(COfficeOpenXMLPageAssetAccess, IID_IOfficeOpenXMLPageAssetAccess, IOfficeOpenXMLPageAssetAccess)
ORVAN_END_INTERFACE_MAP()

COfficeOpenXMLPageAssetAccess::COfficeOpenXMLPageAssetAccess() { increaseModuleUsage(__FILE__, __LINE__); }

COfficeOpenXMLPageAssetAccess::~COfficeOpenXMLPageAssetAccess() { decreaseModuleUsage(__FILE__, __LINE__); }

void COfficeOpenXMLPageAssetAccess::OnFinalRelease() {
  m_manager = nullptr;
  m_document = nullptr;
  m_slideData = nullptr;
  COrvanTarget::OnFinalRelease();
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
  const bool made = page->initialize(manager, document, index, properties) &&
                    page->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(access)) == kcomSuccess;
  page->ExternalRelease();
  return made ? 1 : 0;
}

int COfficeOpenXMLPageAssetAccess::initialize(IAssetStoreMgr* manager, IAssetAccess* document, unsigned index,
                                              const COpenXMLProperties& properties) {
  m_document = partOf<IAssetAccess>(document, IID_IAssetAccess);
  if (!m_document || !m_page.loadPageProps(index, properties) || m_page.pageList.count != 1) return 0;
  int id = 0;
  m_pageId = signedDecimal(m_page.pageList.elements[0].id, &id) ? unsigned(id) : index + 1;
  m_index = index;
  m_manager = manager;
  m_noData = m_page.kind == kOXMLKindSlide ? 0 : 1;
  return 1;
}

// ---- Names and dates

tResultCode COfficeOpenXMLPageAssetAccess::getNameInContainer(unsigned short** name) {
  return handOut(CXString(std::to_string(m_index).c_str()), name);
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

tResultCode COfficeOpenXMLPageAssetAccess::getAssetDates(unsigned* created, unsigned* modified) {
  if (created) *created = m_page.created;
  if (modified) *modified = m_page.modified;
  return kcomSuccess;
}

tResultCode COfficeOpenXMLPageAssetAccess::getAssetOriginalName(unsigned short** name) {
  if (!name) return kcomFailure;
  *name = nullptr;
  CXString document;
  if (!takeText([&](unsigned short** out) { return getAssetName(m_document, out) ? kcomSuccess : kcomFailure; },
                &document)) {
    return kcomFailure;
  }
  const unsigned format = m_page.kind == kOXMLKindSlide ? kSlideNameString : kPageNameString;
  CXString text;
  if (text.Format(ooxmlModuleString(format), int(m_index + 1), document) < 0) return kcomFailure;
  return handOut(text, name);
}

tResultCode COfficeOpenXMLPageAssetAccess::getHostAssetAccess(IAssetAccess** host) {
  if (!host || !m_document) return kcomFailure;
  m_document->AddRef();
  *host = m_document;
  return kcomSuccess;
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
      m_document->isSameAsset(otherDocument, &sameDocument) != kcomSuccess) {
    return kcomFailure;
  }
  *same = sameDocument && otherId == m_pageId ? 1 : 0;
  return kcomSuccess;
}

// ---- A slide's data

int COfficeOpenXMLPageAssetAccess::makeSlideData() {
  COpenXMLWorker worker;
  CInterfacePtr<IDataStream> data;
  const bool made = worker.init(m_document, CXString()) && worker.presDeleteSlides(m_index + 1, -1) &&
                    (m_index == 0 || worker.presDeleteSlides(0, int(m_index - 1))) &&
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
  if (partOf<IUnixFileAssetAccess>(m_document, IID_IUnixFileAssetAccess)) return showSlideOf(m_document);
  CInterfacePtr<IAssetAccess> copy;
  if (!m_manager || m_manager->createTempAssetAccessCopy(m_document, IID_IUnixFileAssetAccess, &copy) != kcomSuccess ||
      !copy) {
    return kcomFailure;
  }
  const tResultCode shown = showSlideOf(copy);
  dlgShowWarning(getModuleRsrcFile(), kTemporaryCopyWarning);
  copy->deleteAsset();
  return shown;
}

// ---- IOfficeOpenXMLPageAssetAccess

tResultCode COfficeOpenXMLPageAssetAccess::getIndex(unsigned* index) { return giveValue(m_index, index); }
tResultCode COfficeOpenXMLPageAssetAccess::getPageId(unsigned* id) { return giveValue(m_pageId, id); }
tResultCode COfficeOpenXMLPageAssetAccess::getFormat(int* format) { return giveValue(m_page.kind, format); }

tResultCode COfficeOpenXMLPageAssetAccess::getProperties(COpenXMLProperties* properties) {
  return properties && properties->loadPageProps(0, m_page) ? kcomSuccess : kcomFailure;
}

// ---- The interface parts hand every call to the class.

#define OOXML_PAGE_CALL(Part, call)                           \
  ORVAN_METHOD_PROLOGUE(COfficeOpenXMLPageAssetAccess, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(COfficeOpenXMLPageAssetAccess, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(COfficeOpenXMLPageAssetAccess, IAssetAccess2)
ORVAN_IMPLEMENT_IUNKNOWN(COfficeOpenXMLPageAssetAccess, IAssetAccessInAsset)
ORVAN_IMPLEMENT_IUNKNOWN(COfficeOpenXMLPageAssetAccess, IOfficeOpenXMLPageAssetAccess)

tResultCode COfficeOpenXMLPageAssetAccess::XIAssetAccess::getNameInContainer(unsigned short** name) {
  OOXML_PAGE_CALL(IAssetAccess, getNameInContainer(name));
}
tResultCode COfficeOpenXMLPageAssetAccess::XIAssetAccess::getFileNameExtension(unsigned short** extension) {
  OOXML_PAGE_CALL(IAssetAccess, getFileNameExtension(extension));
}
tResultCode COfficeOpenXMLPageAssetAccess::XIAssetAccess::getContainer(IAssetAccess** container) {
  OOXML_PAGE_CALL(IAssetAccess, getHostAssetAccess(container));
}
// A page is always read as data (a slide) or through its document.
int COfficeOpenXMLPageAssetAccess::XIAssetAccess::hasDataStream() { return kcomSuccess; }
tResultCode COfficeOpenXMLPageAssetAccess::XIAssetAccess::getDataStream(int mode, IDataStream** stream) {
  OOXML_PAGE_CALL(IAssetAccess, getDataStream(mode, stream));
}
tResultCode COfficeOpenXMLPageAssetAccess::XIAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  OOXML_PAGE_CALL(IAssetAccess, isSameAsset(other, same));
}
tResultCode COfficeOpenXMLPageAssetAccess::XIAssetAccess::getAssetDates(unsigned int* created, unsigned int* modified) {
  OOXML_PAGE_CALL(IAssetAccess, getAssetDates(created, modified));
}
tResultCode COfficeOpenXMLPageAssetAccess::XIAssetAccess::showInContainer() {
  OOXML_PAGE_CALL(IAssetAccess, showInContainer());
}
// A page is part of its document: it is neither changed nor a container.
tResultCode COfficeOpenXMLPageAssetAccess::XIAssetAccess::getMacFileInfo(unsigned short**, unsigned short**) {
  return kcomNotImplemented;
}
tResultCode COfficeOpenXMLPageAssetAccess::XIAssetAccess::deleteAsset() { return kcomNotImplemented; }
tResultCode COfficeOpenXMLPageAssetAccess::XIAssetAccess::openAssetParser(IAssetParser**) { return kcomNotImplemented; }
tResultCode COfficeOpenXMLPageAssetAccess::XIAssetAccess::createRelatedAsset(_GUID, int, IAssetAccess*,
                                                                            IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode COfficeOpenXMLPageAssetAccess::XIAssetAccess::copyFrom(IAssetAccess*) { return kcomNotImplemented; }
tResultCode COfficeOpenXMLPageAssetAccess::XIAssetAccess::getRsrcStream(int, IDataStream**) {
  return kcomNotImplemented;
}
tResultCode COfficeOpenXMLPageAssetAccess::XIAssetAccess::findRelatedAssetByName(_GUID, unsigned short*,
                                                                                IAssetAccess*, IAssetAccess**) {
  return kcomNotImplemented;
}

tResultCode COfficeOpenXMLPageAssetAccess::XIAssetAccess2::getAssetOriginalName(unsigned short** name) {
  OOXML_PAGE_CALL(IAssetAccess2, getAssetOriginalName(name));
}
tResultCode COfficeOpenXMLPageAssetAccess::XIAssetAccess2::moveFrom(IAssetAccess*) { return kcomNotImplemented; }

tResultCode COfficeOpenXMLPageAssetAccess::XIAssetAccessInAsset::getHostAssetAccess(IAssetAccess** host) {
  OOXML_PAGE_CALL(IAssetAccessInAsset, getHostAssetAccess(host));
}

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

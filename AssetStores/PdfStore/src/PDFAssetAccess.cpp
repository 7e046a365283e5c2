// CPDFAssetAccess (PDFAssetAccess.h): a page of a PDF document as an asset.
// Relies on the writer for the one-page document, on the components
// factory for the temporary file and its windows, and on the module's
// string 507 for the page label.

#include "PDFAssetAccess.h"

#include <cstring>
#include <new>

#include "AssetLeadingBytes.h"
#include "CBaseAssetAccess.h"
#include "CCthLockGuard.h"
#include "ModuleIdentity.h"
#include "PDFDataStream.h"
#include "PDFDocAssetAccess.h"
#include "PDFWriter.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr unsigned kPageLabelString = 507;

tResultCode handOut(const CXString& text, unsigned short** out) {
  return text.getNewUString(out) ? kcomSuccess : kcomFailure;
}

// A page key (upper 32 bits 0) becomes the identity it stands for.
unsigned long long expandedIdentity(unsigned long long identity) {
  if (identity >> 32) return identity;
  return ((identity >> 16) << 32) | (identity & 0xFFFF);
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPDFAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(CPDFAssetAccess, IID_IPDFAssetAccess, IPDFAssetAccess)
ORVAN_INTERFACE_PART(CPDFAssetAccess, IID_IPDFAssetAccess2, IPDFAssetAccess2)
ORVAN_INTERFACE_PART(CPDFAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CPDFAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_INTERFACE_PART(CPDFAssetAccess, IID_IAssetLeadingBytes, IAssetLeadingBytes)
ORVAN_END_INTERFACE_MAP()

CPDFAssetAccess::CPDFAssetAccess() { increaseModuleUsage(__FILE__, __LINE__); }

CPDFAssetAccess::~CPDFAssetAccess() { decreaseModuleUsage(__FILE__, __LINE__); }

void CPDFAssetAccess::OnFinalRelease() {
  m_pageData = nullptr;
  if (m_document) m_document->ExternalRelease();
  m_document = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CPDFAssetAccess::createInstance(CPDFWriter* document, unsigned page, unsigned long long identity,
                                            IAssetAccess** out) {
  *out = nullptr;
  if (!document) return kcomFailure;
  CPDFAssetAccess* const access = new (std::nothrow) CPDFAssetAccess;
  if (!access) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  document->ExternalAddRef();
  access->m_document = document;
  access->m_page = page;
  access->m_identity = expandedIdentity(identity);
  const tResultCode result = access->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out));
  access->ExternalRelease();
  return result == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode CPDFAssetAccess::getAssetName(IAssetAccess* access, unsigned short** name) {
  return CBaseAssetAccess::getAssetName(access, name);
}

tResultCode CPDFAssetAccess::getAssetName(IAssetAccess* access, CXString* name) {
  unsigned short* units = nullptr;
  const tResultCode result = getAssetName(access, &units);
  const bool named = result == kcomSuccess && units;
  if (named) *name = CXString(units);
  uStringDispose(units);
  return named ? kcomSuccess : kcomFailure;
}

CPDFReader* CPDFAssetAccess::sharedImageReader(IPDFAssetAccess2* page) {
  // Only a page of this store is known to be one: the part's class is its
  // own, and the object holding it a CPDFAssetAccess.
  auto* const part = dynamic_cast<XIPDFAssetAccess2*>(page);
  CPDFWriter* const document = part ? part->access()->m_document : nullptr;
  return document ? document->imageReader() : nullptr;
}

// ---- Page identity and host

tResultCode CPDFAssetAccess::getPage(unsigned* page) {
  *page = m_page;
  return kcomSuccess;
}

tResultCode CPDFAssetAccess::getHostAsset(IAssetAccess** host) {
  *host = nullptr;
  return m_document && m_document->getAssetAccess(host) && *host ? kcomSuccess : kcomFailure;
}

tResultCode CPDFAssetAccess::getPageKey(unsigned* key) {
  *key = unsigned(((m_identity >> 32) << 16) | (m_identity & 0xFFFF));
  return kcomSuccess;
}

tResultCode CPDFAssetAccess::getPageIdentity(unsigned long long* identity) {
  *identity = m_identity;
  return kcomSuccess;
}

// ---- Names

tResultCode CPDFAssetAccess::getNameInContainer(unsigned short** name) {
  *name = nullptr;
  CXString label;
  return pageLabel(&label) == kcomSuccess ? handOut(label, name) : kcomFailure;
}

tResultCode CPDFAssetAccess::pageLabel(CXString* label) {
  CCthLockGuard<CCthSimpleLock> guard(m_labelLock);
  if (!guard.locked()) return kcomFailure;
  if (!m_labelMade) {
    CInterfacePtr<IAssetAccess> host;
    CXString hostName, format, made;
    if (getHostAsset(&host) != kcomSuccess || getAssetName(host, &hostName) != kcomSuccess) return kcomFailure;
    format.loadRsrc(getModuleRsrcFile(), kPageLabelString, 0);
    if (!made.Format(format, int(m_page), hostName)) return kcomFailure;
    m_label = made;
    m_labelMade = true;
  }
  *label = m_label;
  return kcomSuccess;
}

tResultCode CPDFAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  return CPDFDocAssetAccess::getMacFileInfo(type, creator);
}

tResultCode CPDFAssetAccess::getFileNameExtension(unsigned short** extension) {
  return handOut(CXString("pdf"), extension);
}

// ---- Data

tResultCode CPDFAssetAccess::getDataStream(int mode, IDataStream** stream) {
  *stream = nullptr;
  if (mode != 0 || !m_document) return kcomFailure;
  CCthLockGuard<CCthSimpleLock> guard(m_dataLock);
  if (!guard.locked() || (!m_pageData && makePageData() != kcomSuccess)) return kcomFailure;
  // Every caller gets a position of its own over the same document.
  u64 size = 0;
  if (m_pageData->getSize(&size) != kcomSuccess || createSubStreamInstance(m_pageData, 0, size, stream) != kcomSuccess)
    return kcomFailure;
  return kcomSuccess;
}

tResultCode CPDFAssetAccess::readLeadingBytes(void* buffer, u64 size, u64* got) {
  *got = 0;
  constexpr u64 kSignatureLength = sizeof CPDFWriter::kPageDocumentSignature - 1;
  if (size <= kSignatureLength) {
    std::memcpy(buffer, CPDFWriter::kPageDocumentSignature, size);
    *got = size;
    return kcomSuccess;
  }
  CInterfacePtr<IDataStream> stream;
  if (getDataStream(0, &stream) != kcomSuccess) return kcomFailure;
  return readStreamLeadingBytes(stream, buffer, size, got);
}

tResultCode CPDFAssetAccess::makePageData() {
  CInterfacePtr<IDataStream> cache;
  if (createTempFileStreamInstance(&cache) != kcomSuccess) return kcomFailure;
  bool written = false;
  {
    CInterfacePtr<IDataStream> buffered;
    // The last buffered bytes are flushed here, where a failure (a full
    // disk) can still be seen: the final release could not report it, and
    // a truncated document would be served as the page.
    written = CPDFDataStream::newObject(cache, 1, &buffered) == kcomSuccess &&
              m_document->writePage(m_identity, buffered) && buffered->flush() == kcomSuccess;
  }
  // The temporary file goes with its stream.
  if (!written) return kcomFailure;
  m_pageData = cache;
  return kcomSuccess;
}

// ---- Identity, dates and the host's services

tResultCode CPDFAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  *same = 0;
  CInterfacePtr<IPDFAssetAccess> page;
  CInterfacePtr<IPDFAssetAccess2> page2;
  if (!other || other->QueryInterface(IID_IPDFAssetAccess, reinterpret_cast<void**>(&page)) != kcomSuccess ||
      other->QueryInterface(IID_IPDFAssetAccess2, reinterpret_cast<void**>(&page2)) != kcomSuccess)
    return kcomSuccess;
  unsigned otherPage = 0;
  unsigned long long otherIdentity = 0;
  if (page->getPage(&otherPage) != kcomSuccess || page2->getPageObjID(&otherIdentity) != kcomSuccess)
    return kcomFailure;
  if (otherPage != m_page || otherIdentity != m_identity) return kcomSuccess;
  CInterfacePtr<IAssetAccess> host, otherHost;
  if (getHostAsset(&host) != kcomSuccess || page->getHostAsset(&otherHost) != kcomSuccess) return kcomFailure;
  return host->isSameAsset(otherHost, same) == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode CPDFAssetAccess::getRsrcStream(int kind, IDataStream** stream) {
  *stream = nullptr;
  CInterfacePtr<IAssetAccess> host;
  if (getHostAsset(&host) != kcomSuccess) return kcomFailure;
  return host->getRsrcStream(kind, stream);
}

tResultCode CPDFAssetAccess::getAssetDates(unsigned* created, unsigned* modified) {
  CInterfacePtr<IAssetAccess> host;
  if (getHostAsset(&host) != kcomSuccess) return kcomFailure;
  return host->getAssetDates(created, modified);
}

tResultCode CPDFAssetAccess::showInContainer() {
  CInterfacePtr<IAssetAccess> host;
  if (getHostAsset(&host) != kcomSuccess) return kcomFailure;
  return host->showInContainer();
}

// ---- The interface parts hand every call to the class.

#define PDF_PAGE_CALL(Part, call)               \
  ORVAN_METHOD_PROLOGUE(CPDFAssetAccess, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CPDFAssetAccess, IPDFAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CPDFAssetAccess, IPDFAssetAccess2)
ORVAN_IMPLEMENT_IUNKNOWN(CPDFAssetAccess, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CPDFAssetAccess, IAssetAccessInAsset)
ORVAN_IMPLEMENT_IUNKNOWN(CPDFAssetAccess, IAssetLeadingBytes)

tResultCode CPDFAssetAccess::XIPDFAssetAccess::getPage(unsigned* page) { PDF_PAGE_CALL(IPDFAssetAccess, getPage(page)); }
tResultCode CPDFAssetAccess::XIPDFAssetAccess::getHostAsset(IAssetAccess** host) {
  PDF_PAGE_CALL(IPDFAssetAccess, getHostAsset(host));
}
tResultCode CPDFAssetAccess::XIPDFAssetAccess::getPageObjID(unsigned* key) {
  PDF_PAGE_CALL(IPDFAssetAccess, getPageKey(key));
}
tResultCode CPDFAssetAccess::XIPDFAssetAccess2::getPageObjID(unsigned long long* identity) {
  PDF_PAGE_CALL(IPDFAssetAccess2, getPageIdentity(identity));
}
CPDFAssetAccess* CPDFAssetAccess::XIPDFAssetAccess2::access() {
  ORVAN_METHOD_PROLOGUE(CPDFAssetAccess, IPDFAssetAccess2);
  return pThis;
}
tResultCode CPDFAssetAccess::XIAssetAccessInAsset::getHostAssetAccess(IAssetAccess** host) {
  PDF_PAGE_CALL(IAssetAccessInAsset, getHostAsset(host));
}
tResultCode CPDFAssetAccess::XIAssetLeadingBytes::readLeadingBytes(void* buffer, u64 size, u64* got) {
  PDF_PAGE_CALL(IAssetLeadingBytes, readLeadingBytes(buffer, size, got));
}

tResultCode CPDFAssetAccess::XIAssetAccess::getNameInContainer(unsigned short** name) {
  PDF_PAGE_CALL(IAssetAccess, getNameInContainer(name));
}
tResultCode CPDFAssetAccess::XIAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  PDF_PAGE_CALL(IAssetAccess, getMacFileInfo(type, creator));
}
tResultCode CPDFAssetAccess::XIAssetAccess::getFileNameExtension(unsigned short** extension) {
  PDF_PAGE_CALL(IAssetAccess, getFileNameExtension(extension));
}
int CPDFAssetAccess::XIAssetAccess::hasDataStream() { return 0; }
tResultCode CPDFAssetAccess::XIAssetAccess::getDataStream(int mode, IDataStream** stream) {
  PDF_PAGE_CALL(IAssetAccess, getDataStream(mode, stream));
}
tResultCode CPDFAssetAccess::XIAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  PDF_PAGE_CALL(IAssetAccess, isSameAsset(other, same));
}
tResultCode CPDFAssetAccess::XIAssetAccess::getRsrcStream(int kind, IDataStream** stream) {
  PDF_PAGE_CALL(IAssetAccess, getRsrcStream(kind, stream));
}
tResultCode CPDFAssetAccess::XIAssetAccess::getAssetDates(unsigned int* created, unsigned int* modified) {
  PDF_PAGE_CALL(IAssetAccess, getAssetDates(created, modified));
}
tResultCode CPDFAssetAccess::XIAssetAccess::showInContainer() { PDF_PAGE_CALL(IAssetAccess, showInContainer()); }

// A page is read only, and neither a container nor a place to make assets
// in.
tResultCode CPDFAssetAccess::XIAssetAccess::deleteAsset() { return kcomNotImplemented; }
tResultCode CPDFAssetAccess::XIAssetAccess::getContainer(IAssetAccess**) { return kcomNotImplemented; }
tResultCode CPDFAssetAccess::XIAssetAccess::openAssetParser(IAssetParser**) { return kcomNotImplemented; }
tResultCode CPDFAssetAccess::XIAssetAccess::createRelatedAsset(_GUID, int, IAssetAccess*, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CPDFAssetAccess::XIAssetAccess::copyFrom(IAssetAccess*) { return kcomNotImplemented; }
tResultCode CPDFAssetAccess::XIAssetAccess::findRelatedAssetByName(_GUID, unsigned short*, IAssetAccess*,
                                                                   IAssetAccess**) {
  return kcomNotImplemented;
}

#undef PDF_PAGE_CALL

// CAppleIWorkPageAssetAccess (AppleIWorkPageAssetAccess.h).

#include "AppleIWorkPageAssetAccess.h"

#include <new>

#include "IWorkModuleStrings.h"
#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

// Presents one page of a document as an asset that has names, dates and properties but no data
// stream. createInstance keeps the host document and copies the page's properties out of the
// document's set, so later property calls do not go back to the host. Names, dates and comparisons
// do ask the host, each time they are called. The interface parts pass their calls to the outer
// class or the host, or answer that the operation is not implemented. The page index counts from 0
// throughout; 1 is added just for the original name.
constexpr int kPageHasNoData = 507;

// Any format other than Keynote or Numbers falls to 408, so there is always a pattern to format
// with.
unsigned pageNameString(u32 format) {
  switch (format) {
    case kiWorkKeynote:
      return 406;
    case kiWorkNumbers:
      return 407;
    default:
      return 408;
  }
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CAppleIWorkPageAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(CAppleIWorkPageAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CAppleIWorkPageAssetAccess, IID_IAssetAccess2, IAssetAccess2)
ORVAN_INTERFACE_PART(CAppleIWorkPageAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_INTERFACE_PART(CAppleIWorkPageAssetAccess, IID_IAppleIWorkPageAssetAccess, IAppleIWorkPageAssetAccess)
ORVAN_END_INTERFACE_MAP()

CAppleIWorkPageAssetAccess::CAppleIWorkPageAssetAccess() { increaseModuleUsage(__FILE__, __LINE__); }

CAppleIWorkPageAssetAccess::~CAppleIWorkPageAssetAccess() { decreaseModuleUsage(__FILE__, __LINE__); }

void CAppleIWorkPageAssetAccess::OnFinalRelease() {
  // The host is released before the base class ends the release; the copied properties need no
  // such step, as they are a plain member.
  m_host = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CAppleIWorkPageAssetAccess::createInstance(IAssetAccess* host, unsigned index, const CiWorkProperties& document,
                                               IAssetAccess** out) {
  if (!out) return 0;
  *out = nullptr;
  CAppleIWorkPageAssetAccess* const access = new (std::nothrow) CAppleIWorkPageAssetAccess;
  if (!access) {
    iworkOutOfMemory();
    return 0;
  }
  // `out` is filled only when the host and the page's properties were both accepted. The release
  // below then gives up the creation reference: the caller's reference remains, or the access ends
  // if there is none.
  const bool made = access->initialize(host, index, document) &&
                    access->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out)) == kcomSuccess;
  access->ExternalRelease();
  return made ? 1 : 0;
}

int CAppleIWorkPageAssetAccess::initialize(IAssetAccess* host, unsigned index, const CiWorkProperties& document) {
  m_host = partOf<IAssetAccess>(host, IID_IAssetAccess);
  m_index = index;
  // A missing host stops the work before any properties are copied. After a success the copy holds
  // just this page, at position 0, while m_index keeps the page's position in the document. The
  // two must not be mixed up; see getProperties.
  return m_host && m_properties.loadSlideProps(index, document);
}

tResultCode CAppleIWorkPageAssetAccess::getNameInContainer(unsigned short** name) {
  // The index goes out as it is, so the first page is "0" here, although its original name counts
  // it as 1.
  return iworkHandOutText(CXString(int(m_index)), name);
}

tResultCode CAppleIWorkPageAssetAccess::getAssetOriginalName(unsigned short** name) {
  if (!name) return kcomFailure;
  *name = nullptr;
  // The host's original name is preferred. A host without IAssetAccess2, or one whose call gives
  // no text, is asked for its name in container instead; if that fails too, the page has no name
  // to give.
  const CInterfacePtr<IAssetAccess2> named = partOf<IAssetAccess2>(m_host, IID_IAssetAccess2);
  CXString document;
  if (!(named && takeText([&](unsigned short** out) { return named->getAssetOriginalName(out); }, &document)) &&
      !takeText([&](unsigned short** out) { return m_host->getNameInContainer(out); }, &document)) {
    return kcomFailure;
  }
  CXString text;
  // The pattern takes the number first and the document's name second: index 2 of a document named
  // Talk passes 3 and Talk.
  if (text.Format(iworkModuleString(pageNameString(m_properties.format)), int(m_index + 1), document) < 0) {
    return kcomFailure;
  }
  return iworkHandOutText(text, name);
}

tResultCode CAppleIWorkPageAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  const CInterfacePtr<IAppleIWorkPageAssetAccess> page =
      partOf<IAppleIWorkPageAssetAccess>(other, IID_IAppleIWorkPageAssetAccess);
  const CInterfacePtr<IAssetAccessInAsset> contained = partOf<IAssetAccessInAsset>(other, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> otherHost;
  int sameHost = 0;
  unsigned otherIndex = 0;
  // The tests run in this order because each call needs the pointer checked before it. The hosts
  // are compared through isSameAsset and not by address, since two access objects can stand for
  // one document. On failure `same` is not written.
  if (!same || !page || !contained || contained->getHostAssetAccess(&otherHost) != kcomSuccess || !otherHost ||
      m_host->isSameAsset(otherHost, &sameHost) != kcomSuccess || page->getIndex(&otherIndex) != kcomSuccess) {
    return kcomFailure;
  }
  *same = sameHost && otherIndex == m_index ? 1 : 0;
  return kcomSuccess;
}

tResultCode CAppleIWorkPageAssetAccess::getHostAssetAccess(IAssetAccess** host) {
  if (!host) return kcomFailure;
  *host = nullptr;
  return m_host ? m_host->QueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(host)) : kcomFailure;
}

tResultCode CAppleIWorkPageAssetAccess::getIndex(unsigned* index) {
  if (!index) return kcomFailure;
  *index = m_index;
  return kcomSuccess;
}

tResultCode CAppleIWorkPageAssetAccess::getProperties(CiWorkProperties* out) {
  // Position 0 is right for every page, because m_properties holds one page. For the page with
  // index 3, asking for 3 here would look past the end of that set.
  return out && out->loadSlideProps(0, m_properties) ? kcomSuccess : kcomFailure;
}

// ---- The interface parts

#define IWORK_PAGE_CALL(Part, call)                        \
  ORVAN_METHOD_PROLOGUE(CAppleIWorkPageAssetAccess, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CAppleIWorkPageAssetAccess, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CAppleIWorkPageAssetAccess, IAssetAccess2)
ORVAN_IMPLEMENT_IUNKNOWN(CAppleIWorkPageAssetAccess, IAssetAccessInAsset)
ORVAN_IMPLEMENT_IUNKNOWN(CAppleIWorkPageAssetAccess, IAppleIWorkPageAssetAccess)

tResultCode CAppleIWorkPageAssetAccess::XIAssetAccess::getNameInContainer(unsigned short** name) {
  IWORK_PAGE_CALL(IAssetAccess, getNameInContainer(name));
}
tResultCode CAppleIWorkPageAssetAccess::XIAssetAccess::getContainer(IAssetAccess** container) {
  // The container of a page is its document, the same answer as IAssetAccessInAsset gives.
  IWORK_PAGE_CALL(IAssetAccess, getHostAssetAccess(container));
}
tResultCode CAppleIWorkPageAssetAccess::XIAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  IWORK_PAGE_CALL(IAssetAccess, isSameAsset(other, same));
}
tResultCode CAppleIWorkPageAssetAccess::XIAssetAccess::getAssetDates(unsigned int* created, unsigned int* modified) {
  ORVAN_METHOD_PROLOGUE(CAppleIWorkPageAssetAccess, IAssetAccess);
  // A page has no dates of its own, so the document's are given.
  return pThis->m_host ? pThis->m_host->getAssetDates(created, modified) : kcomFailure;
}
// A page is a file to the cataloger, whose data it cannot give.
int CAppleIWorkPageAssetAccess::XIAssetAccess::hasDataStream() { return kcomSuccess; }
tResultCode CAppleIWorkPageAssetAccess::XIAssetAccess::getDataStream(int, IDataStream** stream) {
  // Callers do get here, because hasDataStream says that there is a stream. The pointer is
  // therefore cleared, and error 507 tells this case apart from other failures that return the
  // same code.
  if (stream) *stream = nullptr;
  uerNoError(kPageHasNoData);
  return kcomFailure;
}
tResultCode CAppleIWorkPageAssetAccess::XIAssetAccess::getMacFileInfo(unsigned short**, unsigned short**) {
  // Neither output is written, so the result code is all that a caller may rely on.
  return kcomNotImplemented;
}
tResultCode CAppleIWorkPageAssetAccess::XIAssetAccess::getFileNameExtension(unsigned short**) {
  return kcomNotImplemented;
}
tResultCode CAppleIWorkPageAssetAccess::XIAssetAccess::deleteAsset() { return kcomNotImplemented; }
// Nothing can be parsed below a page through this interface.
tResultCode CAppleIWorkPageAssetAccess::XIAssetAccess::openAssetParser(IAssetParser**) { return kcomNotImplemented; }
tResultCode CAppleIWorkPageAssetAccess::XIAssetAccess::createRelatedAsset(_GUID, int, IAssetAccess*,
                                                                          IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CAppleIWorkPageAssetAccess::XIAssetAccess::copyFrom(IAssetAccess*) { return kcomNotImplemented; }
tResultCode CAppleIWorkPageAssetAccess::XIAssetAccess::getRsrcStream(int, IDataStream**) { return kcomNotImplemented; }
tResultCode CAppleIWorkPageAssetAccess::XIAssetAccess::showInContainer() { return kcomNotImplemented; }
tResultCode CAppleIWorkPageAssetAccess::XIAssetAccess::findRelatedAssetByName(_GUID, unsigned short*, IAssetAccess*,
                                                                              IAssetAccess**) {
  return kcomNotImplemented;
}

tResultCode CAppleIWorkPageAssetAccess::XIAssetAccess2::getAssetOriginalName(unsigned short** name) {
  IWORK_PAGE_CALL(IAssetAccess2, getAssetOriginalName(name));
}
tResultCode CAppleIWorkPageAssetAccess::XIAssetAccess2::moveFrom(IAssetAccess*) { return kcomNotImplemented; }

tResultCode CAppleIWorkPageAssetAccess::XIAssetAccessInAsset::getHostAssetAccess(IAssetAccess** host) {
  IWORK_PAGE_CALL(IAssetAccessInAsset, getHostAssetAccess(host));
}

tResultCode CAppleIWorkPageAssetAccess::XIAppleIWorkPageAssetAccess::getIndex(unsigned int* index) {
  IWORK_PAGE_CALL(IAppleIWorkPageAssetAccess, getIndex(index));
}
tResultCode CAppleIWorkPageAssetAccess::XIAppleIWorkPageAssetAccess::getProperties(CiWorkProperties* out) {
  IWORK_PAGE_CALL(IAppleIWorkPageAssetAccess, getProperties(out));
}

#undef IWORK_PAGE_CALL

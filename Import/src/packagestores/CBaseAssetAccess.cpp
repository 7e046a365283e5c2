// CBaseAssetAccess (CBaseAssetAccess.h): a page inside a host asset, its
// name and sameness, and the nested parts that hand every call to the
// virtual operation of the same name.

#include "CBaseAssetAccess.h"

#include "CXString.h"
#include "ModuleIdentity.h"
#include "PageTexts.h"
#include "uStringUtils.h"

// Presents one page of a host asset as an asset of its own, made of a host and a page index that
// initialize must supply first. Callers reach it through three nested interface parts, which find
// the enclosing object and forward to its method. Name, sameness and dates are worked out from the
// host; operations with no general answer for a page return kcomNotImplemented, unless a derived
// class overrides them. Each object counts towards the module's usage from constructor to
// destructor, so DllCanUnloadNow answers 1 while one lives.
CBaseAssetAccess::CBaseAssetAccess() { increaseModuleUsage(__FILE__, __LINE__); }

// Balances the constructor's increase; without it the module could never report that it may be
// unloaded.
CBaseAssetAccess::~CBaseAssetAccess() { decreaseModuleUsage(__FILE__, __LINE__); }

void CBaseAssetAccess::OnFinalRelease() {
  // The host is let go first, because no member may be touched once the base class has finished
  // the release.
  m_host = nullptr;
  COrvanTarget::OnFinalRelease();
}

// Prefers the original name that IAssetAccess2 offers and falls back to the name in the container.
// On success the caller owns the string and frees it with uStringDispose.
tResultCode CBaseAssetAccess::getAssetName(IAssetAccess* access, unsigned short** name) {
  *name = nullptr;
  if (!access) return kcomFailure;
  CInterfacePtr<IAssetAccess2> named;
  if (access->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&named)) == kcomSuccess &&
      named->getAssetOriginalName(name) == kcomSuccess) {
    return kcomSuccess;
  }
  // A failed getAssetOriginalName may still have set a string, which the next call would overwrite
  // and leak.
  uStringDispose(*name);
  *name = nullptr;
  return access->getNameInContainer(name);
}

// The pair is stored unchecked: a null host is accepted here and shows only when a later call
// needs it.
tResultCode CBaseAssetAccess::initialize(IAssetAccess* host, unsigned pageIndex) {
  m_host = host;
  m_pageIndex = pageIndex;
  return kcomSuccess;
}

// Builds the page's name from the host's name and the page index, so it follows the host's current
// name and is not stored.
tResultCode CBaseAssetAccess::getNameInContainer(unsigned short** name) {
  *name = nullptr;
  unsigned short* hostName = nullptr;
  // A call that succeeds but gives no string counts as a failure too, since there is nothing to
  // build the page's name from.
  if (!m_host || getAssetName(m_host, &hostName) != kcomSuccess || !hostName) {
    uStringDispose(hostName);
    return kcomFailure;
  }
  // The CXString must be made before the raw string is disposed, as newPageNameText still needs
  // the text afterwards.
  const CXString host(hostName);
  uStringDispose(hostName);
  return newPageNameText(m_pageIndex, host, name) ? kcomSuccess : kcomFailure;
}

tResultCode CBaseAssetAccess::getMacFileInfo(unsigned short**, unsigned short**) { return kcomNotImplemented; }
tResultCode CBaseAssetAccess::getFileNameExtension(unsigned short**) { return kcomNotImplemented; }
tResultCode CBaseAssetAccess::deleteAsset() { return kcomNotImplemented; }
tResultCode CBaseAssetAccess::getContainer(IAssetAccess**) { return kcomNotImplemented; }
// A plain yes or no, not a result code: 0 tells callers not to ask for getDataStream, which is not
// implemented here.
int CBaseAssetAccess::hasDataStream() { return 0; }
tResultCode CBaseAssetAccess::getDataStream(int, IDataStream**) { return kcomNotImplemented; }
tResultCode CBaseAssetAccess::openAssetParser(IAssetParser**) { return kcomNotImplemented; }
tResultCode CBaseAssetAccess::createRelatedAsset(const _GUID&, int, IAssetAccess*, IAssetAccess**) {
  return kcomNotImplemented;
}

// Two pages are the same when their indices are equal and their hosts agree that they are the same
// asset. The result code tells only whether the question could be answered; the answer is in
// *same. Page 2 against page 3 of one host gives kcomSuccess with *same 0.
tResultCode CBaseAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  *same = 0;
  if (!m_host) return kcomFailure;
  CInterfacePtr<IMultiPageAssetAccess> page;
  CInterfacePtr<IAssetAccessInAsset> inside;
  // An asset that lacks either interface is not a page of this kind, and neither is null: that is
  // a valid "different", not a failure.
  if (!other || other->QueryInterface(IID_IMultiPageAssetAccess, reinterpret_cast<void**>(&page)) != kcomSuccess ||
      other->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inside)) != kcomSuccess) {
    return kcomSuccess;
  }
  unsigned otherIndex = 0;
  if (page->getPageIndex(&otherIndex) != kcomSuccess) return kcomFailure;
  // Comparing the indices first spares asking the hosts, which may cost more.
  if (otherIndex != m_pageIndex) return kcomSuccess;
  CInterfacePtr<IAssetAccess> otherHost;
  if (inside->getHostAssetAccess(&otherHost) != kcomSuccess || !otherHost) return kcomFailure;
  // The hosts compare themselves rather than their pointers, so two access objects for one asset
  // can still match. Whatever failure code the host gives becomes kcomFailure.
  return m_host->isSameAsset(otherHost, same) == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode CBaseAssetAccess::copyFrom(IAssetAccess*) { return kcomNotImplemented; }
tResultCode CBaseAssetAccess::getRsrcStream(int, IDataStream**) { return kcomNotImplemented; }

tResultCode CBaseAssetAccess::getAssetDates(unsigned* created, unsigned* modified) {
  // A page has no dates of its own, so it reports those of the host.
  return m_host ? m_host->getAssetDates(created, modified) : kcomNotImplemented;
}

tResultCode CBaseAssetAccess::showInContainer() { return m_host ? m_host->showInContainer() : kcomNotImplemented; }

tResultCode CBaseAssetAccess::findRelatedAssetByName(const _GUID&, unsigned short*, IAssetAccess*, IAssetAccess**) {
  return kcomNotImplemented;
}

tResultCode CBaseAssetAccess::getHostAssetAccess(IAssetAccess** host) {
  *host = nullptr;
  if (!m_host) return kcomFailure;
  // The caller receives its own reference and must release it; isSameAsset leaves that to its
  // CInterfacePtr.
  m_host->AddRef();
  *host = m_host;
  return kcomSuccess;
}

tResultCode CBaseAssetAccess::getPageIndex(unsigned* index) {
  // An object without a host has no valid index: *index is left untouched, so callers must check
  // the result before reading it.
  if (!m_host) return kcomFailure;
  *index = m_pageIndex;
  return kcomSuccess;
}

// The content queries from here on depend on the document's format, so this base has no answer to
// give.
tResultCode CBaseAssetAccess::getDocumentText(unsigned short**) { return kcomNotImplemented; }
tResultCode CBaseAssetAccess::getImageInformation(double*, double*, double*, double*, int*) {
  return kcomNotImplemented;
}
tResultCode CBaseAssetAccess::getPixmap(int, int, IPixmap**) { return kcomNotImplemented; }
tResultCode CBaseAssetAccess::getImageLinks(unsigned short**) { return kcomNotImplemented; }
tResultCode CBaseAssetAccess::getFontNames(unsigned short**) { return kcomNotImplemented; }

// ---- The nested parts

#define BASE_ASSET_ACCESS_CALL(Part, call)       \
  ORVAN_METHOD_PROLOGUE(CBaseAssetAccess, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CBaseAssetAccess, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CBaseAssetAccess, IAssetAccessInAsset)
ORVAN_IMPLEMENT_IUNKNOWN(CBaseAssetAccess, IMultiPageAssetAccess)

tResultCode CBaseAssetAccess::XIAssetAccess::getNameInContainer(unsigned short** name) {
  // The macro supplies both pThis and the return, so it must be the whole body. The call goes
  // through the enclosing object, where a derived class's override takes effect.
  BASE_ASSET_ACCESS_CALL(IAssetAccess, getNameInContainer(name));
}
tResultCode CBaseAssetAccess::XIAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  BASE_ASSET_ACCESS_CALL(IAssetAccess, getMacFileInfo(type, creator));
}
tResultCode CBaseAssetAccess::XIAssetAccess::getFileNameExtension(unsigned short** extension) {
  BASE_ASSET_ACCESS_CALL(IAssetAccess, getFileNameExtension(extension));
}
tResultCode CBaseAssetAccess::XIAssetAccess::deleteAsset() { BASE_ASSET_ACCESS_CALL(IAssetAccess, deleteAsset()); }
tResultCode CBaseAssetAccess::XIAssetAccess::getContainer(IAssetAccess** container) {
  BASE_ASSET_ACCESS_CALL(IAssetAccess, getContainer(container));
}
int CBaseAssetAccess::XIAssetAccess::hasDataStream() { BASE_ASSET_ACCESS_CALL(IAssetAccess, hasDataStream()); }
tResultCode CBaseAssetAccess::XIAssetAccess::getDataStream(int mode, IDataStream** stream) {
  BASE_ASSET_ACCESS_CALL(IAssetAccess, getDataStream(mode, stream));
}
tResultCode CBaseAssetAccess::XIAssetAccess::openAssetParser(IAssetParser** parser) {
  BASE_ASSET_ACCESS_CALL(IAssetAccess, openAssetParser(parser));
}
// The interface passes the GUID by value while the class method takes a reference. The reference
// is to this parameter, so an override must not keep it beyond the call.
tResultCode CBaseAssetAccess::XIAssetAccess::createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model,
                                                                IAssetAccess** created) {
  BASE_ASSET_ACCESS_CALL(IAssetAccess, createRelatedAsset(relation, interactive, model, created));
}
tResultCode CBaseAssetAccess::XIAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  BASE_ASSET_ACCESS_CALL(IAssetAccess, isSameAsset(other, same));
}
tResultCode CBaseAssetAccess::XIAssetAccess::copyFrom(IAssetAccess* source) {
  BASE_ASSET_ACCESS_CALL(IAssetAccess, copyFrom(source));
}
tResultCode CBaseAssetAccess::XIAssetAccess::getRsrcStream(int mode, IDataStream** stream) {
  BASE_ASSET_ACCESS_CALL(IAssetAccess, getRsrcStream(mode, stream));
}
tResultCode CBaseAssetAccess::XIAssetAccess::getAssetDates(unsigned int* created, unsigned int* modified) {
  BASE_ASSET_ACCESS_CALL(IAssetAccess, getAssetDates(created, modified));
}
tResultCode CBaseAssetAccess::XIAssetAccess::showInContainer() {
  BASE_ASSET_ACCESS_CALL(IAssetAccess, showInContainer());
}
tResultCode CBaseAssetAccess::XIAssetAccess::findRelatedAssetByName(_GUID relation, unsigned short* name,
                                                                    IAssetAccess* hint, IAssetAccess** related) {
  BASE_ASSET_ACCESS_CALL(IAssetAccess, findRelatedAssetByName(relation, name, hint, related));
}

tResultCode CBaseAssetAccess::XIAssetAccessInAsset::getHostAssetAccess(IAssetAccess** out) {
  // The reference for the caller was already added by the class method; adding another here would
  // leak the host.
  BASE_ASSET_ACCESS_CALL(IAssetAccessInAsset, getHostAssetAccess(out));
}

tResultCode CBaseAssetAccess::XIMultiPageAssetAccess::getPageIndex(unsigned* index) {
  BASE_ASSET_ACCESS_CALL(IMultiPageAssetAccess, getPageIndex(index));
}
tResultCode CBaseAssetAccess::XIMultiPageAssetAccess::getDocumentText(unsigned short** text) {
  BASE_ASSET_ACCESS_CALL(IMultiPageAssetAccess, getDocumentText(text));
}
tResultCode CBaseAssetAccess::XIMultiPageAssetAccess::getImageInformation(double* width, double* height,
                                                                          double* xResolution, double* yResolution,
                                                                          int* colourMode) {
  // The commas stand inside the inner call's parentheses, so the preprocessor still sees two macro
  // arguments.
  BASE_ASSET_ACCESS_CALL(IMultiPageAssetAccess,
                         getImageInformation(width, height, xResolution, yResolution, colourMode));
}
tResultCode CBaseAssetAccess::XIMultiPageAssetAccess::getPixmap(int kind, int size, IPixmap** pixmap) {
  BASE_ASSET_ACCESS_CALL(IMultiPageAssetAccess, getPixmap(kind, size, pixmap));
}
tResultCode CBaseAssetAccess::XIMultiPageAssetAccess::getImageLinks(unsigned short** links) {
  BASE_ASSET_ACCESS_CALL(IMultiPageAssetAccess, getImageLinks(links));
}
tResultCode CBaseAssetAccess::XIMultiPageAssetAccess::getFontNames(unsigned short** fonts) {
  BASE_ASSET_ACCESS_CALL(IMultiPageAssetAccess, getFontNames(fonts));
}

#undef BASE_ASSET_ACCESS_CALL

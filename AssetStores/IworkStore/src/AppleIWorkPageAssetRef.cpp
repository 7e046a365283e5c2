// CAppleIWorkPageAssetRef (AppleIWorkPageAssetRef.h).

#include "AppleIWorkPageAssetRef.h"

#include <new>

#include "AppleIWorkPageAssetAccess.h"
#include "FourCharCode.h"
#include "IAppleIWorkAssetAccess.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IWorkModuleStrings.h"
#include "IWorkPackageReader.h"
#include "InterfaceQueries.h"
#include "upkPack.h"

namespace {

// Makes a storable reference to a page and turns it back into a page access. The pack holds the
// page's index and nothing about its document, so resolve needs the document's access from its
// caller. The createInstance overloads share create, which makes the object, runs one way of
// filling it and passes the outcome to handOut.
constexpr u32 kIndexKey = "AKSI"_4cc;
constexpr unsigned kPageString = 402;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CAppleIWorkPageAssetRef, CIWorkPackRef)
ORVAN_INTERFACE_PART(CAppleIWorkPageAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_END_INTERFACE_MAP()

void CAppleIWorkPageAssetRef::OnFinalRelease() {
  m_zip = nullptr;
  CIWorkPackRef::OnFinalRelease();
}

// `init` fills the new reference and reports success. The archive store is set before it runs, and
// handOut receives the result even when it is a failure.
template <class Init>
int CAppleIWorkPageAssetRef::create(IArchiveAssetStore* zip, const Init& init, IAssetRef** out) {
  if (!out) return 0;
  *out = nullptr;
  CAppleIWorkPageAssetRef* const ref = new (std::nothrow) CAppleIWorkPageAssetRef;
  if (!ref) {
    iworkOutOfMemory();
    return 0;
  }
  ref->m_zip = zip;
  return ref->handOut(init(ref), out);
}

int CAppleIWorkPageAssetRef::createInstance(IArchiveAssetStore* zip, IUnknown* source, IAssetRef** out) {
  // A page access is tried first, then a stream. Any other source gives a reference with no index
  // filled in, which is not treated as an error here.
  if (partOf<IAppleIWorkPageAssetAccess>(source, IID_IAppleIWorkPageAssetAccess)) {
    return create(zip, [&](CAppleIWorkPageAssetRef* ref) { return ref->initializeFromAccess(source); }, out);
  }
  const CInterfacePtr<IDataStream> stream = partOf<IDataStream>(source, IID_IDataStream);
  if (stream) return createInstance(zip, static_cast<IDataStream*>(stream), out);
  return create(zip, [](CAppleIWorkPageAssetRef*) { return true; }, out);
}

int CAppleIWorkPageAssetRef::createInstance(IArchiveAssetStore* zip, IDataStream* stream, IAssetRef** out) {
  return create(zip, [&](CAppleIWorkPageAssetRef* ref) { return ref->loadFromStream(stream) == kcomSuccess; }, out);
}

int CAppleIWorkPageAssetRef::initializeFromAccess(IUnknown* source) {
  const CInterfacePtr<IAppleIWorkPageAssetAccess> page =
      partOf<IAppleIWorkPageAssetAccess>(source, IID_IAppleIWorkPageAssetAccess);
  unsigned index = 0;
  // The source must offer both asset interfaces as well as the page one before its index is taken.
  if (!page || !partOf<IAssetAccess>(source, IID_IAssetAccess) || !partOf<IAssetAccess2>(source, IID_IAssetAccess2) ||
      page->getIndex(&index) != kcomSuccess) {
    return 0;
  }
  unsigned char** pack = nullptr;
  if (!upkNewRec(&pack) || !upkRecPutLong(pack, kIndexKey, int32(index))) {
    upkDispose(pack);
    return 0;
  }
  // The finished pack is passed on here and not disposed of; the failure path above disposes of it
  // itself.
  setPack(pack);
  return 1;
}

// A pack without the index key is refused, since it could not name a page.
bool CAppleIWorkPageAssetRef::accepts(unsigned char** pack) const { return hasKeys(pack, {kIndexKey}); }

CXString CAppleIWorkPageAssetRef::displayText() const {
  CXString page = iworkModuleString(kPageString);
  // Index 0 is shown as 1.
  page.append(CXString(" ") + CXString(int(number(kIndexKey) + 1)));
  return page;
}

tResultCode CAppleIWorkPageAssetRef::resolve(IAssetAccess* container, IAssetAccess** out) {
  CiWorkProperties props;
  // The properties are read again from the container on every call. A stored index 5 therefore
  // fails if the document now has three pages.
  if (!getIWorkProperties(container, m_zip, 0, &props)) return kcomFailure;
  return CAppleIWorkPageAssetAccess::createInstance(container, number(kIndexKey), props, out) ? kcomSuccess
                                                                                            : kcomFailure;
}

// The layout and page reference of the QuarkXPress server store
// (QuarkDDSAssetRef.h).

#include "QuarkDDSAssetRef.h"

#include <new>

#include "CPackOwner.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IMultiPageAssetAccess.h"
#include "IQuarkDDSAssetAccess.h"
#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "PageTexts.h"
#include "QuarkDDSAssetAccess.h"
#include "QuarkDDSAssetStore.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

// Keeps what is needed to find a layout or page again: layout number and name, page index and host
// name. initialize() fills these from a live access or from a stream written by saveToStream, and
// getAccess turns them back into an access once a host is given. The stream holds a record nested
// in an outer record. Both ways of filling gather their values in locals and assign the members at
// the end, so a failure leaves the reference unchanged.
constexpr int kOutOfMemory = 1000;
constexpr unsigned kKindString = 104;
constexpr u32 kLongType = "Long"_4cc;
constexpr u32 kTextType = "UChr"_4cc;
constexpr u32 kRecordType = "reco"_4cc;

// Whether `pack` has an item of `key` and `type`; the error of a damaged
// pack is silenced, as the caller answers for it.
bool hasItem(unsigned char** pack, u32 key, u32 type) {
  // A number must also be exactly 4 bytes long, so an item of the right type but another size is
  // refused before it is read.
  CuerSilentScope silent;
  u32 found = 0, size = 0;
  return upkRecGetItemInfo(pack, key, &found, &size) && found == type && (type != kLongType || size == 4);
}

bool readNumber(unsigned char** pack, u32 key, u32* value) {
  // The page index of a whole layout, 0xFFFFFFFF, is stored as -1; the cast turns it back.
  int32 number = 0;
  if (!hasItem(pack, key, kLongType) || !upkRecGetLong(pack, key, &number)) return false;
  *value = u32(number);
  return true;
}

bool readText(unsigned char** pack, u32 key, CXString* value) {
  return hasItem(pack, key, kTextType) && upkRecGetCXString(pack, key, value);
}

// A failed lookup counts as absent, so loadFromStream then keeps the default for that optional
// item.
bool has(unsigned char** pack, u32 key) {
  unsigned char present = 0;
  return upkRecHasKey(pack, key, &present) && present;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CQuarkDDSAssetRef, CBaseAssetRef)
ORVAN_INTERFACE_PART(CQuarkDDSAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_END_INTERFACE_MAP()

tResultCode CQuarkDDSAssetRef::createAssetRef(IOptions* options, const CXString& address, IUnknown* source,
                                              IAssetRef** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  CQuarkDDSAssetRef* const ref = new (std::nothrow) CQuarkDDSAssetRef(options, address);
  if (!ref) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  const bool made = ref->initialize(source) == kcomSuccess &&
                    ref->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out)) == kcomSuccess;
  ref->ExternalRelease();
  return made ? kcomSuccess : kcomFailure;
}

void CQuarkDDSAssetRef::OnFinalRelease() {
  m_options = nullptr;
  CBaseAssetRef::OnFinalRelease();
}

tResultCode CQuarkDDSAssetRef::initialize(IUnknown* source) {
  // An access is tried first, so a source offering both interfaces is read as an access. A null
  // source or one with neither fails.
  if (partOf<IAssetAccess>(source, IID_IAssetAccess)) return initializeFromAccess(source);
  const CInterfacePtr<IDataStream> stream = partOf<IDataStream>(source, IID_IDataStream);
  return stream ? loadFromStream(stream) : kcomFailure;
}

tResultCode CQuarkDDSAssetRef::initializeFromAccess(IUnknown* source) {
  const CInterfacePtr<IQuarkDDSAssetAccess> ours = partOf<IQuarkDDSAssetAccess>(source, IID_IQuarkDDSAssetAccess);
  const CInterfacePtr<IMultiPageAssetAccess> page = partOf<IMultiPageAssetAccess>(source, IID_IMultiPageAssetAccess);
  const CInterfacePtr<IAssetAccessInAsset> inside = partOf<IAssetAccessInAsset>(source, IID_IAssetAccessInAsset);
  unsigned layout = 0, pageIndex = 0;
  CXString layoutName, hostName;
  CInterfacePtr<IAssetAccess> host;
  // An access that lacks the module's own interface is refused, as is one whose layout name, page
  // index or host name cannot be read.
  if (!ours || !page || !inside || ours->getLayoutIndex(&layout) != kcomSuccess ||
      ours->getLayoutName(&layoutName) != kcomSuccess || page->getPageIndex(&pageIndex) != kcomSuccess ||
      inside->getHostAssetAccess(&host) != kcomSuccess ||
      !takeText([&](unsigned short** units) { return CBaseAssetAccess::getAssetName(host, units); }, &hostName)) {
    return kcomFailure;
  }
  m_layout = layout;
  m_layoutName = layoutName;
  m_pageIndex = pageIndex;
  m_hostName = hostName;
  return kcomSuccess;
}

tResultCode CQuarkDDSAssetRef::getAssetStoreCLSID(_GUID* classID) {
  if (!classID) return kcomFailure;
  *classID = CLSID_QuarkDDSAssetStore;
  return kcomSuccess;
}

tResultCode CQuarkDDSAssetRef::saveToStream(IDataStream* stream) {
  if (!stream || !complete()) return kcomFailure;
  CPackOwner outer, inner;
  // An empty layout name is left out, and loadFromStream reads the missing item as empty. The
  // inner record goes into the outer one last, when it is complete.
  if (!upkNewRec(&outer.pack) || !upkNewRec(&inner.pack) || !upkRecPutLong(inner.pack, kPageKey, int32(m_pageIndex)) ||
      !upkRecPutLong(inner.pack, kLayoutKey, int32(m_layout)) ||
      !upkRecPutCXString(inner.pack, kHostNameKey, m_hostName) ||
      (!m_layoutName.isEmpty() && !upkRecPutCXString(inner.pack, kLayoutNameKey, m_layoutName)) ||
      !upkRecPutPack(outer.pack, kRecordKey, inner.pack)) {
    return kcomFailure;
  }
  return packToStream(outer.pack, stream) ? kcomSuccess : kcomFailure;
}

tResultCode CQuarkDDSAssetRef::loadFromStream(IDataStream* stream) {
  CPackOwner outer, inner;
  // The type of the nested record is checked before it is fetched, so an item of another type
  // under the same key fails the load.
  if (!stream || !streamToPack(stream, &outer.pack) || !hasItem(outer.pack, kRecordKey, kRecordType) ||
      !upkRecGetPack(outer.pack, kRecordKey, &inner.pack)) {
    return kcomFailure;
  }
  u32 pageIndex = 0, layout = 0;
  CXString hostName, layoutName;
  // Page index and host name are required. Layout number and name may be absent, giving 0 and an
  // empty text, but when present they must have the right type. A reference loaded with layout 0
  // is kept, although getAccess refuses it.
  if (!readNumber(inner.pack, kPageKey, &pageIndex) || !readText(inner.pack, kHostNameKey, &hostName) ||
      (has(inner.pack, kLayoutKey) && !readNumber(inner.pack, kLayoutKey, &layout)) ||
      (has(inner.pack, kLayoutNameKey) && !readText(inner.pack, kLayoutNameKey, &layoutName))) {
    return kcomFailure;
  }
  m_pageIndex = pageIndex;
  m_layout = layout;
  m_hostName = hostName;
  m_layoutName = layoutName;
  return kcomSuccess;
}

tResultCode CQuarkDDSAssetRef::getDisplayString(unsigned short** kind, unsigned short** text) {
  if (!kind || !text) return kcomFailure;
  *kind = nullptr;
  *text = nullptr;
  if (!complete() || !getModuleString(kKindString, 0).getNewUString(kind)) return kcomFailure;
  // A whole layout shows its name, a page of a named layout shows index and layout name, and a
  // page without a layout name shows its index alone.
  const bool shown = m_pageIndex == CQuarkDDSAssetAccess::kWholeLayout ? m_layoutName.getNewUString(text)
                     : !m_layoutName.isEmpty() ? newPageNameText(m_pageIndex, m_layoutName, text)
                                               : newPageDisplayText(m_pageIndex, text);
  if (shown) return kcomSuccess;
  // The kind text was already made, so it is freed here; the caller gets both texts or neither.
  uStringDispose(*kind);
  *kind = nullptr;
  return kcomFailure;
}

tResultCode CQuarkDDSAssetRef::getAccess(int, IAssetAccess* host, IAssetAccess** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  // Without a layout number nothing can be found, so nothing is uploaded.
  if (!host || !complete() || m_layout == 0) return kcomFailure;
  // With no document passed, createAssetAccess shares the host's when the host is an access of
  // this module and uploads the host otherwise. It also checks the stored numbers against the
  // project, so a reference to layout 3 fails if the project now has 2.
  return CQuarkDDSAssetAccess::createAssetAccess(m_options, m_address, host, m_layout, m_pageIndex, nullptr, out);
}

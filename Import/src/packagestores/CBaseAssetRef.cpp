// CBaseAssetRef (CBaseAssetRef.h): the base reference pack, its stream form
// through the base library's pack streams (CPackUtils), and the nested part
// that hands every call to the virtual operation of the same name.
//
// The stream bytes come from catalogs and the network: the pack functions
// check every item against the bytes, and the page index is taken only
// from an item of the right type and size. Pack errors are not recorded:
// this unit reports through result codes only.

#include "CBaseAssetRef.h"

#include "CBaseAssetAccess.h"
#include "CInterfacePtr.h"
#include "CPackOwner.h"
#include "CPackUtils.h"
#include "IDataStream.h"
#include "IMultiPageAssetAccess.h"
#include "ModuleIdentity.h"
#include "PageTexts.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr u32 kLongType = "Long"_4cc;

// The host's name and the page's index of a page access.
bool pageOf(IUnknown* source, unsigned* index, unsigned short** hostName) {
  CInterfacePtr<IMultiPageAssetAccess> page;
  CInterfacePtr<IAssetAccessInAsset> inside;
  CInterfacePtr<IAssetAccess> host;
  return source->QueryInterface(IID_IMultiPageAssetAccess, reinterpret_cast<void**>(&page)) == kcomSuccess &&
         page->getPageIndex(index) == kcomSuccess &&
         source->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inside)) == kcomSuccess &&
         inside->getHostAssetAccess(&host) == kcomSuccess && host &&
         CBaseAssetAccess::getAssetName(host, hostName) == kcomSuccess && *hostName;
}

}  // namespace

CBaseAssetRef::CBaseAssetRef() { increaseModuleUsage(__FILE__, __LINE__); }

CBaseAssetRef::~CBaseAssetRef() { decreaseModuleUsage(__FILE__, __LINE__); }

void CBaseAssetRef::OnFinalRelease() {
  replacePack(nullptr);
  COrvanTarget::OnFinalRelease();
}

void CBaseAssetRef::replacePack(unsigned char** pack) {
  if (pack == m_pack) return;
  upkDispose(m_pack);
  m_pack = pack;
}

int CBaseAssetRef::packToStream(unsigned char** pack, IDataStream* stream) {
  CuerSilentScope silent;
  return pack && stream && CPackUtils::writePackToDataStream(pack, stream);
}

int CBaseAssetRef::streamToPack(IDataStream* stream, unsigned char*** pack) {
  CuerSilentScope silent;
  *pack = nullptr;
  return stream && CPackUtils::readPackFromDataStream(stream, pack);
}

tResultCode CBaseAssetRef::initialize(IUnknown* source) {
  if (!source) return kcomFailure;
  CInterfacePtr<IDataStream> stream;
  if (source->QueryInterface(IID_IDataStream, reinterpret_cast<void**>(&stream)) == kcomSuccess) {
    return loadFromStream(stream);
  }
  unsigned index = 0;
  unsigned short* hostName = nullptr;
  const bool found = pageOf(source, &index, &hostName);
  CuerSilentScope silent;
  CPackOwner made;
  const bool built = found && upkNewRec(&made.pack) && upkRecPutUString(made.pack, kHostNameKey, hostName) &&
                     upkRecPutLong(made.pack, kPageIndexKey, int32(index));
  uStringDispose(hostName);
  if (!built) return kcomFailure;
  replacePack(made.release());
  return kcomSuccess;
}

tResultCode CBaseAssetRef::getBaseDisplayString(unsigned short** text) {
  *text = nullptr;
  unsigned index = 0;
  const tResultCode found = getPageIndex(&index);
  if (found != kcomSuccess) return found;
  return newPageDisplayText(index, text) ? kcomSuccess : kcomFailure;
}

tResultCode CBaseAssetRef::getPageIndex(unsigned* index) {
  CuerSilentScope silent;
  u32 type = 0, size = 0;
  int32 value = 0;
  if (!m_pack || !upkRecGetItemInfo(m_pack, kPageIndexKey, &type, &size) || type != kLongType ||
      size != sizeof value || !upkRecGetLong(m_pack, kPageIndexKey, &value)) {
    return kcomFailure;
  }
  *index = unsigned(value);
  return kcomSuccess;
}

tResultCode CBaseAssetRef::isSameAsset(IAssetRef*, tAssetResolvingMode, int*) { return kcomNotImplemented; }
tResultCode CBaseAssetRef::getAssetStoreCLSID(_GUID*) { return kcomNotImplemented; }

tResultCode CBaseAssetRef::saveToStream(IDataStream* stream) {
  if (!m_pack) return kcomNotImplemented;
  return packToStream(m_pack, stream) ? kcomSuccess : kcomFailure;
}

tResultCode CBaseAssetRef::loadFromStream(IDataStream* stream) {
  unsigned char** loaded = nullptr;
  if (!streamToPack(stream, &loaded)) return kcomFailure;
  replacePack(loaded);
  return kcomSuccess;
}

tResultCode CBaseAssetRef::getDisplayString(unsigned short**, unsigned short**) { return kcomNotImplemented; }
tResultCode CBaseAssetRef::getAccess(int, IAssetAccess*, IAssetAccess**) { return kcomNotImplemented; }

// ---- The nested part

#define BASE_ASSET_REF_CALL(call)                   \
  ORVAN_METHOD_PROLOGUE(CBaseAssetRef, IAssetRef); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CBaseAssetRef, IAssetRef)

tResultCode CBaseAssetRef::XIAssetRef::isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) {
  BASE_ASSET_REF_CALL(isSameAsset(other, mode, same));
}
tResultCode CBaseAssetRef::XIAssetRef::getAssetStoreCLSID(_GUID* classID) {
  BASE_ASSET_REF_CALL(getAssetStoreCLSID(classID));
}
tResultCode CBaseAssetRef::XIAssetRef::saveToStream(IDataStream* stream) { BASE_ASSET_REF_CALL(saveToStream(stream)); }
tResultCode CBaseAssetRef::XIAssetRef::loadFromStream(IDataStream* stream) {
  BASE_ASSET_REF_CALL(loadFromStream(stream));
}
tResultCode CBaseAssetRef::XIAssetRef::getDisplayString(unsigned short** first, unsigned short** second) {
  BASE_ASSET_REF_CALL(getDisplayString(first, second));
}
tResultCode CBaseAssetRef::XIAssetRef::getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) {
  BASE_ASSET_REF_CALL(getAccess(flags, hint, access));
}

#undef BASE_ASSET_REF_CALL

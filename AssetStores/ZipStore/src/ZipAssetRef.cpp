// CZipAssetRef (ZipAssetRef.h): the reference pack through the base
// library's packs and their stream form (CPackUtils), resolved through a
// new archive object of the store.

#include "ZipAssetRef.h"

#include <new>
#include <vector>

#include "CPackUtils.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IArchive.h"
#include "IAssetStore.h"
#include "ModuleIdentity.h"
#include "ZipArchive.h"
#include "ZipStoreErrors.h"
#include "uStringUtils.h"
#include "upkPack.h"

namespace {

constexpr u32 kStoredPathKey = "ZIPC"_4cc;
constexpr u32 kTextPathKey = "ZIPP"_4cc;
constexpr u32 kBytesType = "Byte"_4cc;
constexpr unsigned kArchiveLabelString = 103;
constexpr tMultiByteEncoding kCp437 = 10437;

bool hasKey(unsigned char** pack, u32 key) {
  unsigned char has = 0;
  return pack && upkRecHasKey(pack, key, &has) && has;
}

bool holdsPath(unsigned char** pack) { return hasKey(pack, kStoredPathKey) || hasKey(pack, kTextPathKey); }

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CZipAssetRef, COrvanTarget)
ORVAN_INTERFACE_PART(CZipAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CZipAssetRef, IAssetRef)

CZipAssetRef::CZipAssetRef() { increaseModuleUsage(__FILE__, __LINE__); }

CZipAssetRef::~CZipAssetRef() { decreaseModuleUsage(__FILE__, __LINE__); }

void CZipAssetRef::OnFinalRelease() {
  upkDispose(m_pack);
  m_pack = nullptr;
  m_store = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CZipAssetRef::createZipAssetRef(IZipStore* store, const char* path, IAssetRef** out) {
  *out = nullptr;
  CZipAssetRef* const ref = new (std::nothrow) CZipAssetRef;
  if (!ref) {
    zipStoreError(kzipErrOutOfMemory, __FILE__, __LINE__);
    return 0;
  }
  unsigned char** pack = nullptr;
  const bool made = ref->initialize(store) &&
                    (!path || (upkNewRec(&pack) && upkRecPutPtr(pack, kStoredPathKey, kBytesType, path,
                                                                u32(std::char_traits<char>::length(path)))));
  if (!made) {
    upkDispose(pack);
    ref->ExternalRelease();
    return 0;
  }
  ref->m_pack = pack;
  ref->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out));
  ref->ExternalRelease();
  return 1;
}

bool CZipAssetRef::initialize(IZipStore* store) {
  m_store = store;
  return store && store->getEncoding(&m_encoding) == kcomSuccess;
}

tResultCode CZipAssetRef::saveToStream(IDataStream* stream) {
  return stream && CPackUtils::writePackToDataStream(m_pack, stream) ? kcomSuccess : kcomFailure;
}

tResultCode CZipAssetRef::loadFromStream(IDataStream* stream) {
  return CPackUtils::replacePackFromDataStream(stream, holdsPath, &m_pack) ? kcomSuccess : kcomFailure;
}

bool CZipAssetRef::storedPath(std::string* bytes) const {
  u32 size = 0;
  if (!hasKey(m_pack, kStoredPathKey) || !upkRecGetItemInfo(m_pack, kStoredPathKey, nullptr, &size)) return false;
  std::vector<char> buffer(size_t(size) + 1, 0);
  u32 type = 0;
  if (!upkRecGetPtr(m_pack, kStoredPathKey, &type, buffer.data(), &size)) return false;
  bytes->assign(buffer.data(), size);
  return true;
}

bool CZipAssetRef::textPath(CXString* text) const {
  return hasKey(m_pack, kTextPathKey) && upkRecGetCXString(m_pack, kTextPathKey, text);
}

tResultCode CZipAssetRef::getDisplayString(unsigned short** kind, unsigned short** path) {
  *kind = nullptr;
  *path = nullptr;
  std::string bytes;
  CXString shown;
  if (storedPath(&bytes))
    shown.setChars(bytes.data(), u32(bytes.size()), m_encoding);
  else if (!textPath(&shown))
    return kcomFailure;
  CXString label;
  label.loadRsrc(getModuleRsrcFile(), kArchiveLabelString, 0);
  if (!label.getNewUString(kind)) return kcomFailure;
  if (shown.getNewUString(path)) return kcomSuccess;
  uStringDispose(*kind);
  *kind = nullptr;
  return kcomFailure;
}

bool CZipAssetRef::archiveName(std::string* bytes) const {
  if (storedPath(bytes)) return true;
  CXString text;
  if (!textPath(&text)) return false;
  // Every character takes at most three bytes, and one more ends the text.
  std::vector<char> buffer(size_t(text.length()) * 3 + 1, 0);
  if (!text.getChars(buffer.data(), u32(buffer.size()), kCp437)) return false;
  bytes->assign(buffer.data());
  return true;
}

tResultCode CZipAssetRef::getAccess(int decrypt, IAssetAccess* host, IAssetAccess** out) {
  *out = nullptr;
  std::string name;
  if (!host || !archiveName(&name)) return kcomFailure;
  CInterfacePtr<IAssetAccess> archive;
  CInterfacePtr<IArchive> opened;
  if (createArchiveAccess(m_store, host, &archive) != kcomSuccess ||
      archive->QueryInterface(IID_IArchive, reinterpret_cast<void**>(&opened)) != kcomSuccess)
    return kcomFailure;
  return opened->getAccessByName(decrypt, CXString(name.c_str()), out) == kcomSuccess ? kcomSuccess : kcomFailure;
}

// ---- The nested part hands every call to the class.

tResultCode CZipAssetRef::XIAssetRef::isSameAsset(IAssetRef*, tAssetResolvingMode, int*) { return kcomNotImplemented; }
tResultCode CZipAssetRef::XIAssetRef::getAssetStoreCLSID(_GUID* classID) {
  *classID = CLSID_ZipStore;
  return kcomSuccess;
}
tResultCode CZipAssetRef::XIAssetRef::saveToStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CZipAssetRef, IAssetRef);
  return pThis->saveToStream(stream);
}
tResultCode CZipAssetRef::XIAssetRef::loadFromStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CZipAssetRef, IAssetRef);
  return pThis->loadFromStream(stream);
}
tResultCode CZipAssetRef::XIAssetRef::getDisplayString(unsigned short** first, unsigned short** second) {
  ORVAN_METHOD_PROLOGUE(CZipAssetRef, IAssetRef);
  return pThis->getDisplayString(first, second);
}
tResultCode CZipAssetRef::XIAssetRef::getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) {
  ORVAN_METHOD_PROLOGUE(CZipAssetRef, IAssetRef);
  return pThis->getAccess(flags, hint, access);
}

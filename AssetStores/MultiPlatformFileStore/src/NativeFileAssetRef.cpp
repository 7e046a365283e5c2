// CNativeFileAssetRef (NativeFileAssetRef.h): the reference pack of the
// platform parts, built and read with the base library's record packs, and
// its stream form through CPackUtils.

#include "NativeFileAssetRef.h"

#include <new>
#include <vector>

#include "CPackOwner.h"
#include "CPackUtils.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "IPlugInModule.h"
#include "NativeFileAssetAccess.h"
#include "ModuleIdentity.h"
#include "ReferenceBytes.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr u32 kFolderStructureKey = "FldS"_4cc;
constexpr u32 kByteType = "Byte"_4cc;
constexpr tFolderStructure kStructureWithoutItem = 1;
// A platform reference's bytes must fit a pack item.
constexpr u64 kMaxPartSize = 0x7FFFFFFE;

struct tPlatformPart {
  const _GUID* store;
  u32 key;
};

// In the order in which parts are shown and resolved.
const tPlatformPart kParts[] = {
    {&CLSID_PosixFileStore, "Unix"_4cc},
    {&CLSID_WindowsFileStore, "Win "_4cc},
    {&CLSID_MacFileStore, "Mac "_4cc},
};

u32 partKey(const _GUID& store) {
  for (const tPlatformPart& part : kParts)
    if (*part.store == store) return part.key;
  return 0;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CNativeFileAssetRef, COrvanTarget)
ORVAN_INTERFACE_PART(CNativeFileAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CNativeFileAssetRef, IAssetRef)

CNativeFileAssetRef::CNativeFileAssetRef(IAssetStoreMgr* manager) : m_manager(manager) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CNativeFileAssetRef::~CNativeFileAssetRef() {
  upkDispose(m_pack);
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CNativeFileAssetRef::OnFinalRelease() {
  m_manager = nullptr;
  COrvanTarget::OnFinalRelease();
}

bool CNativeFileAssetRef::newObject(IUnknown* source, int allPlatforms, IAssetStoreMgr* manager, IAssetRef** out) {
  *out = nullptr;
  CInterfacePtr<INativeFileAssetAccess> access;
  CInterfacePtr<IDataStream> stream;
  if (source && source->QueryInterface(IID_INativeFileAssetAccess, reinterpret_cast<void**>(&access)) == kcomSuccess) {
    CNativeFileAssetRef* const ref = new (std::nothrow) CNativeFileAssetRef(manager);
    if (!ref) return uerNoError(kOutOfMemory);
    return handOut(ref, ref->build(access, allPlatforms), out);
  }
  if (source && source->QueryInterface(IID_IDataStream, reinterpret_cast<void**>(&stream)) == kcomSuccess) {
    return newObject(stream, manager, out);
  }
  return uerNoError(kNativeFileError);
}

bool CNativeFileAssetRef::newObject(IDataStream* stream, IAssetStoreMgr* manager, IAssetRef** out) {
  *out = nullptr;
  CNativeFileAssetRef* const ref = new (std::nothrow) CNativeFileAssetRef(manager);
  if (!ref) return uerNoError(kOutOfMemory);
  return handOut(ref, ref->loadFromStream(stream) == kcomSuccess, out);
}

bool CNativeFileAssetRef::handOut(CNativeFileAssetRef* ref, bool made, IAssetRef** out) {
  if (made) ref->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out));
  ref->ExternalRelease();
  return made;
}

bool CNativeFileAssetRef::build(INativeFileAssetAccess* access, int allPlatforms) {
  CInterfacePtr<IAssetAccess> file;
  tFolderStructure structure = 0;
  CPackOwner pack;
  if (access->getFolderStructure(&structure) != kcomSuccess || access->getFileAssetAccess(&file) != kcomSuccess ||
      !file || !upkNewRec(&pack.pack) || !addPlatformPart(CLSID_PosixFileStore, file, pack.pack)) {
    return false;
  }
  if (allPlatforms) {
    // A file that no share or volume maps has no such part: nothing to say.
    CuerSilentScope silent;
    addPlatformPart(CLSID_WindowsFileStore, file, pack.pack);
    addPlatformPart(CLSID_MacFileStore, file, pack.pack);
  }
  if (!upkRecPutLong(pack.pack, kFolderStructureKey, structure)) return false;
  upkDispose(m_pack);
  m_pack = pack.release();
  return true;
}

CInterfacePtr<IAssetStore> CNativeFileAssetRef::storeOf(const _GUID& store) {
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IAssetStore> answer;
  if (m_manager && m_manager->getModule(store, &module) == kcomSuccess && module) {
    module->QueryInterface(IID_IAssetStore, reinterpret_cast<void**>(&answer));
  }
  return answer;
}

bool CNativeFileAssetRef::addPlatformPart(const _GUID& store, IAssetAccess* fileAccess, unsigned char** pack) {
  const CInterfacePtr<IAssetStore> platform = storeOf(store);
  CInterfacePtr<IAssetRef> ref;
  std::vector<unsigned char> bytes;
  return platform && platform->createAssetRef(fileAccess, &ref) == kcomSuccess && ref &&
         savedRefBytes(ref, kMaxPartSize, &bytes) &&
         upkRecPutPtr(pack, partKey(store), kByteType, bytes.data(), u32(bytes.size()));
}

CInterfacePtr<IAssetRef> CNativeFileAssetRef::platformRef(const _GUID& store) {
  CInterfacePtr<IAssetRef> ref;
  const u32 key = partKey(store);
  unsigned char has = 0;
  u32 type = 0, size = 0;
  if (!m_pack || !upkRecHasKey(m_pack, key, &has) || !has || !upkRecGetItemInfo(m_pack, key, &type, &size)) return ref;
  std::vector<unsigned char> bytes(size_t(size) + 1);
  CInterfacePtr<IDataStream> stream;
  const CInterfacePtr<IAssetStore> platform = storeOf(store);
  if (!upkRecGetPtr(m_pack, key, &type, bytes.data(), &size) || !streamOfBytes(bytes.data(), size, &stream) ||
      !platform || platform->createAssetRefFromStream(stream, &ref) != kcomSuccess) {
    ref = nullptr;
  }
  return ref;
}

tResultCode CNativeFileAssetRef::saveToStream(IDataStream* stream) {
  return m_pack && stream && CPackUtils::writePackToDataStream(m_pack, stream) ? kcomSuccess : kcomFailure;
}

tResultCode CNativeFileAssetRef::loadFromStream(IDataStream* stream) {
  unsigned char** pack = nullptr;
  if (!stream || !CPackUtils::readPackFromDataStream(stream, &pack)) return kcomFailure;
  upkDispose(m_pack);
  m_pack = pack;
  return kcomSuccess;
}

tResultCode CNativeFileAssetRef::getDisplayString(unsigned short** first, unsigned short** second) {
  *first = nullptr;
  *second = nullptr;
  for (const tPlatformPart& part : kParts) {
    const CInterfacePtr<IAssetRef> ref = platformRef(*part.store);
    if (ref && ref->getDisplayString(first, second) == kcomSuccess) return kcomSuccess;
  }
  return kcomFailure;
}

tResultCode CNativeFileAssetRef::getAccess(int mode, IAssetAccess* related, IAssetAccess** out) {
  *out = nullptr;
  if (!m_pack) return kcomFailure;
  CInterfacePtr<IAssetAccess> file;
  for (const tPlatformPart& part : kParts) {
    const CInterfacePtr<IAssetRef> ref = platformRef(*part.store);
    if (ref && ref->getAccess(mode, related, &file) == kcomSuccess && file) break;
    file = nullptr;
  }
  if (!file) return kcomFailure;
  unsigned char has = 0;
  int32 structure = kStructureWithoutItem;
  if (!upkRecHasKey(m_pack, kFolderStructureKey, &has) ||
      (has && !upkRecGetLong(m_pack, kFolderStructureKey, &structure))) {
    return kcomFailure;
  }
  return CNativeFileAssetAccess::newObject(file, structure, m_manager, out) ? kcomSuccess : kcomFailure;
}

// ---- IAssetRef

// Whether two packs name the same file is left to the platform stores.
tResultCode CNativeFileAssetRef::XIAssetRef::isSameAsset(IAssetRef*, tAssetResolvingMode, int*) {
  return kcomNotImplemented;
}
tResultCode CNativeFileAssetRef::XIAssetRef::getAssetStoreCLSID(_GUID* classID) {
  *classID = CLSID_MultiPlatformFileStore;
  return kcomSuccess;
}
tResultCode CNativeFileAssetRef::XIAssetRef::saveToStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CNativeFileAssetRef, IAssetRef);
  return pThis->saveToStream(stream);
}
tResultCode CNativeFileAssetRef::XIAssetRef::loadFromStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CNativeFileAssetRef, IAssetRef);
  return pThis->loadFromStream(stream);
}
tResultCode CNativeFileAssetRef::XIAssetRef::getDisplayString(unsigned short** first, unsigned short** second) {
  ORVAN_METHOD_PROLOGUE(CNativeFileAssetRef, IAssetRef);
  return pThis->getDisplayString(first, second);
}
tResultCode CNativeFileAssetRef::XIAssetRef::getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) {
  ORVAN_METHOD_PROLOGUE(CNativeFileAssetRef, IAssetRef);
  return pThis->getAccess(flags, hint, access);
}

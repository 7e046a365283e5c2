// The slide picture reference (PowerPointSlideAssetRef.h): its pack
// through the base library's record packs and their stream form
// (CPackUtils), resolved through the binary reader's picture lookup by
// UID.

#include "PowerPointSlideAssetRef.h"

#include <new>

#include "CInterfacePtr.h"
#include "CPackUtils.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPowerPointAssetAccess.h"
#include "IPowerPointSlideAssetAccess.h"
#include "IStructStorage.h"
#include "InterfaceQueries.h"
#include "MSPowerPointReader.h"
#include "ModuleIdentity.h"
#include "PowerPointSlideAssetAccess.h"
#include "PptModuleStrings.h"
#include "SSTEntryPoints.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr int kNoSource = 51012;
constexpr unsigned kPictureString = 120;

constexpr u32 kNumberKey = "PPII"_4cc;
constexpr u32 kUIDKey = "PPIG"_4cc;
constexpr u32 kNameKey = "PPIN"_4cc;

// The item under `key` when it has `type` and, when `size` is not 0,
// exactly that size: a mistyped or cut item counts as missing, whatever
// its bytes.
bool hasItem(unsigned char** pack, u32 key, u32 type, u32 size) {
  unsigned char has = 0;
  u32 storedType = 0, storedSize = 0;
  return pack && upkRecHasKey(pack, key, &has) && has && upkRecGetItemInfo(pack, key, &storedType, &storedSize) &&
         storedType == type && (size == 0 || storedSize == size);
}

// The three items of a reference.
struct tPictureItems {
  int32 number = 0;
  _GUID uid{};
  CXString name;
};

bool readItems(unsigned char** pack, tPictureItems* items) {
  return hasItem(pack, kNumberKey, "Long"_4cc, sizeof items->number) &&
         hasItem(pack, kUIDKey, "gUid"_4cc, sizeof items->uid) && hasItem(pack, kNameKey, "UChr"_4cc, 0) &&
         upkRecGetLong(pack, kNumberKey, &items->number) && upkRecGetGUID(pack, kUIDKey, &items->uid) &&
         upkRecGetCXString(pack, kNameKey, &items->name);
}

// The presentation file of the slide `container`, or null.
CInterfacePtr<IAssetAccess> presentationOfSlide(IAssetAccess* container) {
  const CInterfacePtr<IAssetAccessInAsset> inside = partOf<IAssetAccessInAsset>(container, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> host;
  if (!partOf<IPowerPointAssetAccess>(container, IID_IPowerPointAssetAccess) || !inside ||
      inside->getHostAssetAccess(&host) != kcomSuccess) {
    host = nullptr;
  }
  return host;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPowerPointSlideAssetRef, COrvanTarget)
ORVAN_INTERFACE_PART(CPowerPointSlideAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_END_INTERFACE_MAP()

CPowerPointSlideAssetRef::CPowerPointSlideAssetRef() { increaseModuleUsage(__FILE__, __LINE__); }

CPowerPointSlideAssetRef::~CPowerPointSlideAssetRef() {
  upkDispose(m_pack);
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CPowerPointSlideAssetRef::OnFinalRelease() {
  upkDispose(m_pack);
  m_pack = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CPowerPointSlideAssetRef::createInstance(IUnknown* source, IAssetRef** out) {
  *out = nullptr;
  auto* const made = new (std::nothrow) CPowerPointSlideAssetRef();
  if (!made) return uerNoError(kOutOfMemory);
  const bool handed = made->initialize(source) &&
                      made->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out)) == kcomSuccess;
  made->ExternalRelease();
  return handed;
}

int CPowerPointSlideAssetRef::initialize(IUnknown* source) {
  if (partOf<IPowerPointSlideAssetAccess>(source, IID_IPowerPointSlideAssetAccess)) {
    return initializeFromPicture(source);
  }
  const CInterfacePtr<IDataStream> stream = partOf<IDataStream>(source, IID_IDataStream);
  if (stream) return loadFromStream(stream) == kcomSuccess;
  return uerNoError(kNoSource);
}

int CPowerPointSlideAssetRef::initializeFromPicture(IUnknown* picture) {
  const CInterfacePtr<IPowerPointSlideAssetAccess> ids =
      partOf<IPowerPointSlideAssetAccess>(picture, IID_IPowerPointSlideAssetAccess);
  const CInterfacePtr<IAssetAccess2> named = partOf<IAssetAccess2>(picture, IID_IAssetAccess2);
  unsigned short* name = nullptr;
  unsigned number = 0;
  _GUID uid{};
  unsigned char** pack = nullptr;
  const bool made = named && named->getAssetOriginalName(&name) == kcomSuccess && name &&
                    ids->getImageIDs(&number, &uid) == kcomSuccess && upkNewRec(&pack) &&
                    upkRecPutLong(pack, kNumberKey, int32(number)) && upkRecPutUString(pack, kNameKey, name) &&
                    upkRecPutGUID(pack, kUIDKey, uid);
  uStringDispose(name);
  if (!made) {
    upkDispose(pack);
    return 0;
  }
  upkDispose(m_pack);
  m_pack = pack;
  return 1;
}

// ---- Stored bytes

tResultCode CPowerPointSlideAssetRef::saveToStream(IDataStream* stream) {
  return m_pack && stream && CPackUtils::writePackToDataStream(m_pack, stream) ? kcomSuccess : kcomFailure;
}

tResultCode CPowerPointSlideAssetRef::loadFromStream(IDataStream* stream) {
  const auto isReference = [](unsigned char** pack) {
    u32 type = 0;
    tPictureItems items;
    return upkGetType(pack, &type) && type == "reco"_4cc && readItems(pack, &items);
  };
  return stream && CPackUtils::replacePackFromDataStream(stream, isReference, &m_pack) ? kcomSuccess : kcomFailure;
}

// ---- Showing

tResultCode CPowerPointSlideAssetRef::getDisplayString(unsigned short** type, unsigned short** name) {
  *type = *name = nullptr;
  if (!(CXString("PowerPoint ") + pptModuleString(kPictureString)).getNewUString(type)) return kcomFailure;
  CXString stored;
  return hasItem(m_pack, kNameKey, "UChr"_4cc, 0) && upkRecGetCXString(m_pack, kNameKey, &stored) &&
                 stored.getNewUString(name)
             ? kcomSuccess
             : kcomFailure;
}

// ---- Resolving

tResultCode CPowerPointSlideAssetRef::getAccess(IAssetAccess* container, IAssetAccess** access) {
  *access = nullptr;
  tPictureItems items;
  if (!container || !readItems(m_pack, &items)) return kcomFailure;
  const CInterfacePtr<IAssetAccess> presentation = presentationOfSlide(container);
  CInterfacePtr<IStructStorage> storage;
  CMSPowerPointReader reader;
  CInterfacePtr<IDataStream> data;
  unsigned kind = 0;
  if (!presentation || sstOpenStorage(presentation, nullptr, 0, nullptr, 0, &storage) != kcomSuccess || !storage ||
      !reader.initialize(storage) || !reader.getPictureStream(items.uid, &kind, &data) || !data) {
    return kcomFailure;
  }
  return CPowerPointSlideAssetAccess::createInstance(container, data, kind, items.uid, unsigned(items.number),
                                                     items.name, access)
             ? kcomSuccess
             : kcomFailure;
}

// ---- The interface part hands every call to the class.

ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointSlideAssetRef, IAssetRef)

#define SLIDE_PICTURE_REF_CALL(call)                          \
  ORVAN_METHOD_PROLOGUE(CPowerPointSlideAssetRef, IAssetRef); \
  return pThis->call

// References of this store are not compared with each other.
tResultCode CPowerPointSlideAssetRef::XIAssetRef::isSameAsset(IAssetRef*, tAssetResolvingMode, int*) {
  return kcomNotImplemented;
}
tResultCode CPowerPointSlideAssetRef::XIAssetRef::getAssetStoreCLSID(_GUID* classID) {
  *classID = CLSID_PowerPointSlideAssetStore;
  return kcomSuccess;
}
tResultCode CPowerPointSlideAssetRef::XIAssetRef::saveToStream(IDataStream* stream) {
  SLIDE_PICTURE_REF_CALL(saveToStream(stream));
}
tResultCode CPowerPointSlideAssetRef::XIAssetRef::loadFromStream(IDataStream* stream) {
  SLIDE_PICTURE_REF_CALL(loadFromStream(stream));
}
tResultCode CPowerPointSlideAssetRef::XIAssetRef::getDisplayString(unsigned short** type, unsigned short** name) {
  SLIDE_PICTURE_REF_CALL(getDisplayString(type, name));
}
tResultCode CPowerPointSlideAssetRef::XIAssetRef::getAccess(int, IAssetAccess* container, IAssetAccess** access) {
  SLIDE_PICTURE_REF_CALL(getAccess(container, access));
}

#undef SLIDE_PICTURE_REF_CALL

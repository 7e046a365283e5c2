// CSCORMAssetRef (ScormAssetRef.h): the reference pack through the base
// library's packs and their stream form (CPackUtils).

#include "ScormAssetRef.h"

#include <new>

#include "CPackUtils.h"
#include "FourCharCode.h"
#include "IDataStream.h"
#include "ISCORMAssetAccess.h"
#include "InterfaceQueries.h"
#include "ModuleAssetTypes.h"
#include "ModuleIdentity.h"
#include "ScormAssetAccess.h"
#include "ScormModuleStrings.h"
#include "uStringUtils.h"
#include "upkPack.h"

namespace {

constexpr u32 kPathKey = "SCPT"_4cc;
constexpr u32 kIdentifierKey = "SCID"_4cc;
constexpr u32 kTypeKey = "SCTP"_4cc;

bool hasKey(unsigned char** pack, u32 key) {
  unsigned char has = 0;
  return pack && upkRecHasKey(pack, key, &has) && has;
}

bool isReference(unsigned char** pack) {
  return hasKey(pack, kPathKey) && hasKey(pack, kIdentifierKey) && hasKey(pack, kTypeKey);
}

bool storedText(unsigned char** pack, u32 key, CXString* text) {
  return hasKey(pack, key) && upkRecGetCXString(pack, key, text);
}

}  // namespace

_GUID scormAssetTypeOf(tSCORMType kind) {
  if (kind == scormTypeFile || kind == scormTypePage) return guidAssetTypePage;
  if (kind == scormTypeImage) return guidAssetTypeEmbeddedMedia;
  return NULL_GUID;
}

ORVAN_BEGIN_INTERFACE_MAP(CSCORMAssetRef, COrvanTarget)
ORVAN_INTERFACE_PART(CSCORMAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_INTERFACE_PART(CSCORMAssetRef, IID_IAssetRef4, IAssetRef4)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CSCORMAssetRef, IAssetRef)
ORVAN_IMPLEMENT_IUNKNOWN(CSCORMAssetRef, IAssetRef4)

CSCORMAssetRef::CSCORMAssetRef() { increaseModuleUsage(__FILE__, __LINE__); }

CSCORMAssetRef::~CSCORMAssetRef() { decreaseModuleUsage(__FILE__, __LINE__); }

void CSCORMAssetRef::OnFinalRelease() {
  upkDispose(m_pack);
  m_pack = nullptr;
  m_archive = nullptr;
  COrvanTarget::OnFinalRelease();
}

// ---- Making a reference

template <class Init>
int CSCORMAssetRef::create(const Init& init, IAssetRef** out) {
  if (!out) return 0;
  *out = nullptr;
  CSCORMAssetRef* const ref = new (std::nothrow) CSCORMAssetRef;
  if (!ref) return scormOutOfMemory();
  const bool made =
      init(ref) && ref->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out)) == kcomSuccess;
  ref->ExternalRelease();
  return made ? 1 : 0;
}

int CSCORMAssetRef::createInstance(IUnknown* source, IArchiveAssetStore* archive, IAssetRef** out) {
  return create([&](CSCORMAssetRef* ref) { return ref->initialize(source, archive); }, out);
}

int CSCORMAssetRef::createInstance(IDataStream* stream, IArchiveAssetStore* archive, IAssetRef** out) {
  return create([&](CSCORMAssetRef* ref) { return ref->initialize(stream, archive); }, out);
}

int CSCORMAssetRef::initialize(IUnknown* source, IArchiveAssetStore* archive) {
  if (!source || !archive) return 0;
  if (partOf<ISCORMAssetAccess>(source, IID_ISCORMAssetAccess)) {
    return initializeFromItem(source) && keepArchive(archive);
  }
  const CInterfacePtr<IDataStream> stream = partOf<IDataStream>(source, IID_IDataStream);
  return stream && initialize(static_cast<IDataStream*>(stream), archive);
}

int CSCORMAssetRef::initialize(IDataStream* stream, IArchiveAssetStore* archive) {
  return stream && archive && loadFromStream(stream) == kcomSuccess && keepArchive(archive);
}

int CSCORMAssetRef::keepArchive(IArchiveAssetStore* archive) {
  m_archive = partOf<IArchiveAssetStore>(archive, IID_IArchiveAssetStore);
  return m_archive ? 1 : 0;
}

int CSCORMAssetRef::initializeFromItem(IUnknown* source) {
  const CInterfacePtr<ISCORMAssetAccess> item = partOf<ISCORMAssetAccess>(source, IID_ISCORMAssetAccess);
  tSCORMType kind = scormTypeNone;
  CXString identifier, path;
  if (!item || !partOf<IAssetAccess>(source, IID_IAssetAccess) || !partOf<IAssetAccess2>(source, IID_IAssetAccess2) ||
      item->getType(&kind) != kcomSuccess || item->getIdentifier(&identifier) != kcomSuccess ||
      !takeText([&](unsigned short** out) { return item->getLocalPath(out); }, &path)) {
    return 0;
  }
  unsigned char** pack = nullptr;
  if (!upkNewRec(&pack) || !upkRecPutUString(pack, kPathKey, path.getUCharPtrReadOnlyTerminated()) ||
      !upkRecPutUString(pack, kIdentifierKey, identifier.getUCharPtrReadOnlyTerminated()) ||
      !upkRecPutLong(pack, kTypeKey, kind)) {
    upkDispose(pack);
    return 0;
  }
  upkDispose(m_pack);
  m_pack = pack;
  return 1;
}

// ---- Stored form

tResultCode CSCORMAssetRef::saveToStream(IDataStream* stream) {
  return m_pack && stream && CPackUtils::writePackToDataStream(m_pack, stream) ? kcomSuccess : kcomFailure;
}

tResultCode CSCORMAssetRef::loadFromStream(IDataStream* stream) {
  return CPackUtils::replacePackFromDataStream(stream, isReference, &m_pack) ? kcomSuccess : kcomFailure;
}

tSCORMType CSCORMAssetRef::storedType() const {
  int32 kind = scormTypeNone;
  if (!hasKey(m_pack, kTypeKey) || !upkRecGetLong(m_pack, kTypeKey, &kind)) return scormTypeNone;
  return kind;
}

tResultCode CSCORMAssetRef::getDisplayString(unsigned short** first, unsigned short** second) {
  if (!first || !second) return kcomFailure;
  *first = nullptr;
  *second = nullptr;
  CXString shown;
  if (!storedText(m_pack, kPathKey, &shown)) return kcomFailure;
  if (shown.isEmpty() && !storedText(m_pack, kIdentifierKey, &shown)) return kcomFailure;
  unsigned short* label = nullptr;
  if (!scormPackageLabel().getNewUString(&label)) return kcomFailure;
  if (!shown.getNewUString(second)) {
    uStringDispose(label);
    *second = nullptr;
    return kcomFailure;
  }
  *first = label;
  return kcomSuccess;
}

tResultCode CSCORMAssetRef::getAssetType(_GUID* type) {
  if (!type) return kcomFailure;
  *type = scormAssetTypeOf(storedType());
  return kcomSuccess;
}

// ---- Resolving

tResultCode CSCORMAssetRef::getAccess(IAssetAccess* host, IAssetAccess** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  CSCORMInfo info;
  if (!m_pack || !m_archive || !storedText(m_pack, kPathKey, &info.path)) return kcomFailure;
  // The identifier names an item without a path (a resource): without it,
  // the item would come back unnamed and its next reference lose it.
  storedText(m_pack, kIdentifierKey, &info.identifier);
  info.type = storedType();
  return CSCORMAssetAccess::createInstance(host, info, m_archive, out) ? kcomSuccess : kcomFailure;
}

// ---- The interface parts

tResultCode CSCORMAssetRef::XIAssetRef::isSameAsset(IAssetRef*, tAssetResolvingMode, int*) {
  return kcomNotImplemented;
}
tResultCode CSCORMAssetRef::XIAssetRef::getAssetStoreCLSID(_GUID* classID) {
  if (!classID) return kcomFailure;
  *classID = CLSID_SCORMAssetStore;
  return kcomSuccess;
}
tResultCode CSCORMAssetRef::XIAssetRef::saveToStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CSCORMAssetRef, IAssetRef);
  return pThis->saveToStream(stream);
}
tResultCode CSCORMAssetRef::XIAssetRef::loadFromStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CSCORMAssetRef, IAssetRef);
  return pThis->loadFromStream(stream);
}
tResultCode CSCORMAssetRef::XIAssetRef::getDisplayString(unsigned short** first, unsigned short** second) {
  ORVAN_METHOD_PROLOGUE(CSCORMAssetRef, IAssetRef);
  return pThis->getDisplayString(first, second);
}
tResultCode CSCORMAssetRef::XIAssetRef::getAccess(int, IAssetAccess* hint, IAssetAccess** access) {
  ORVAN_METHOD_PROLOGUE(CSCORMAssetRef, IAssetRef);
  return pThis->getAccess(hint, access);
}
tResultCode CSCORMAssetRef::XIAssetRef4::getAssetType(_GUID* type) {
  ORVAN_METHOD_PROLOGUE(CSCORMAssetRef, IAssetRef4);
  return pThis->getAssetType(type);
}

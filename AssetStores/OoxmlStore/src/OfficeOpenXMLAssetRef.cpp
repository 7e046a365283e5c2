// The page and media references (OfficeOpenXMLAssetRef.h): their packs
// through the base library's packs and stream form (CPackUtils), resolved
// by reading the document through the ZIP store.

#include "OfficeOpenXMLAssetRef.h"

#include <iterator>
#include <new>
#include <string>

#include "CPackUtils.h"
#include "FourCharCode.h"
#include "IOfficeOpenXMLMediaAssetAccess.h"
#include "IOfficeOpenXMLPageAssetAccess.h"
#include "InterfaceQueries.h"
#include "ModuleAssetTypes.h"
#include "ModuleIdentity.h"
#include "OfficeOpenXMLAssetStore.h"
#include "OfficeOpenXMLDocumentRead.h"
#include "OfficeOpenXMLMediaAssetAccess.h"
#include "OfficeOpenXMLPackage.h"
#include "OfficeOpenXMLPageAssetAccess.h"
#include "OoxmlModuleStrings.h"
#include "uStringUtils.h"
#include "upkPack.h"

namespace {

constexpr u32 kPageIndexKey = "OXPI"_4cc;
constexpr u32 kIdKey = "OXID"_4cc;
constexpr u32 kFormatKey = "OXFM"_4cc;
constexpr u32 kMemberPathKey = "OXUP"_4cc;
constexpr u32 kOriginalNameKey = "OXON"_4cc;
constexpr u32 kMediaTypeKey = "OXMT"_4cc;
constexpr u32 kLongType = "Long"_4cc;
constexpr u32 kTextType = "UChr"_4cc;
constexpr unsigned kSheetWordString = 157;
constexpr unsigned kSlideWordString = 152;
constexpr unsigned kPageWordString = 509;
constexpr int kWholeText = -1;

tResultCode handOutPair(const CXString& first, const CXString& second, unsigned short** kind, unsigned short** detail) {
  if (!kind || !detail) return kcomFailure;
  *kind = nullptr;
  *detail = nullptr;
  if (first.getNewUString(kind) && second.getNewUString(detail)) return kcomSuccess;
  uStringDispose(*kind);
  uStringDispose(*detail);
  *kind = nullptr;
  *detail = nullptr;
  return kcomFailure;
}

unsigned pageWordString(int kind) {
  if (kind == kOXMLKindSheet) return kSheetWordString;
  if (kind == kOXMLKindSlide) return kSlideWordString;
  return kPageWordString;
}

}  // namespace

// ---- What both share

COfficeOpenXMLAssetRef::COfficeOpenXMLAssetRef() { increaseModuleUsage(__FILE__, __LINE__); }

COfficeOpenXMLAssetRef::~COfficeOpenXMLAssetRef() { decreaseModuleUsage(__FILE__, __LINE__); }

void COfficeOpenXMLAssetRef::OnFinalRelease() {
  upkDispose(m_pack);
  m_pack = nullptr;
  m_zip = nullptr;
  COrvanTarget::OnFinalRelease();
}

bool COfficeOpenXMLAssetRef::isValidPack(unsigned char** pack) const {
  unsigned count = 0;
  const tPackKey* const keys = packKeys(&count);
  for (unsigned i = 0; i < count; ++i) {
    unsigned char has = 0;
    u32 type = 0;
    if (!upkRecHasKey(pack, keys[i].key, &has)) return false;
    if (!has && keys[i].required) return false;
    if (has && (!upkRecGetItemInfo(pack, keys[i].key, &type, nullptr) || type != keys[i].type)) return false;
  }
  return true;
}

int COfficeOpenXMLAssetRef::takePack(unsigned char** pack, bool made) {
  if (!made || !isValidPack(pack)) {
    upkDispose(pack);
    return 0;
  }
  upkDispose(m_pack);
  m_pack = pack;
  return 1;
}

bool COfficeOpenXMLAssetRef::hasKey(u32 key) const {
  unsigned char has = 0;
  return m_pack && upkRecHasKey(m_pack, key, &has) && has;
}

int COfficeOpenXMLAssetRef::getLong(u32 key, int32* value) const {
  return hasKey(key) && upkRecGetLong(m_pack, key, value) ? 1 : 0;
}

int COfficeOpenXMLAssetRef::getText(u32 key, CXString* text) const {
  return hasKey(key) && upkRecGetCXString(m_pack, key, text) ? 1 : 0;
}

int COfficeOpenXMLAssetRef::handOut(COfficeOpenXMLAssetRef* ref, bool ready, IAssetRef** out) {
  const bool made = ready && ref->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out)) == kcomSuccess;
  ref->ExternalRelease();
  return made ? 1 : 0;
}

tResultCode COfficeOpenXMLAssetRef::saveToStream(IDataStream* stream) {
  return m_pack && stream && CPackUtils::writePackToDataStream(m_pack, stream) ? kcomSuccess : kcomFailure;
}

tResultCode COfficeOpenXMLAssetRef::loadFromStream(IDataStream* stream) {
  return CPackUtils::replacePackFromDataStream(
             stream, [this](unsigned char** pack) { return isValidPack(pack); }, &m_pack)
             ? kcomSuccess
             : kcomFailure;
}

// ---- The page reference

ORVAN_BEGIN_INTERFACE_MAP(COfficeOpenXMLPageAssetRef, COrvanTarget)
ORVAN_INTERFACE_PART(COfficeOpenXMLPageAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_INTERFACE_PART(COfficeOpenXMLPageAssetRef, IID_IAssetRef4, IAssetRef4)
ORVAN_END_INTERFACE_MAP()

template <class Init>
int COfficeOpenXMLPageAssetRef::create(IAssetStoreMgr* manager, IArchiveAssetStore* zip, const Init& init,
                                       IAssetRef** ref) {
  if (!ref) return 0;
  *ref = nullptr;
  COfficeOpenXMLPageAssetRef* const made = new (std::nothrow) COfficeOpenXMLPageAssetRef;
  if (!made) {
    ooxmlOutOfMemory();
    return 0;
  }
  made->m_manager = manager;
  made->m_zip = zip;
  return handOut(made, init(made), ref);
}

int COfficeOpenXMLPageAssetRef::createInstance(IAssetStoreMgr* manager, IArchiveAssetStore* zip, IUnknown* source,
                                               IAssetRef** ref) {
  const CInterfacePtr<IDataStream> stream = partOf<IDataStream>(source, IID_IDataStream);
  if (stream) return createInstance(manager, zip, static_cast<IDataStream*>(stream), ref);
  return create(manager, zip, [&](COfficeOpenXMLPageAssetRef* made) { return made->initializeFromPage(source); },
                ref);
}

int COfficeOpenXMLPageAssetRef::createInstance(IAssetStoreMgr* manager, IArchiveAssetStore* zip, IDataStream* stream,
                                               IAssetRef** ref) {
  return create(
      manager, zip, [&](COfficeOpenXMLPageAssetRef* made) { return made->loadFromStream(stream) == kcomSuccess; }, ref);
}

void COfficeOpenXMLPageAssetRef::OnFinalRelease() {
  m_manager = nullptr;
  COfficeOpenXMLAssetRef::OnFinalRelease();
}

const COfficeOpenXMLAssetRef::tPackKey* COfficeOpenXMLPageAssetRef::packKeys(unsigned* count) const {
  static const tPackKey kKeys[] = {
      {kPageIndexKey, kLongType, true}, {kIdKey, kLongType, false}, {kFormatKey, kLongType, false}};
  *count = unsigned(std::size(kKeys));
  return kKeys;
}

int COfficeOpenXMLPageAssetRef::initializeFromPage(IUnknown* source) {
  const CInterfacePtr<IOfficeOpenXMLPageAssetAccess> page =
      partOf<IOfficeOpenXMLPageAssetAccess>(source, IID_IOfficeOpenXMLPageAssetAccess);
  unsigned index = 0, id = 0;
  int kind = 0;
  unsigned char** pack = nullptr;
  const bool made = page && partOf<IAssetAccess>(source, IID_IAssetAccess) &&
                    partOf<IAssetAccess2>(source, IID_IAssetAccess2) && page->getIndex(&index) == kcomSuccess &&
                    page->getPageId(&id) == kcomSuccess && page->getFormat(&kind) == kcomSuccess &&
                    upkNewRec(&pack) && upkRecPutLong(pack, kPageIndexKey, int32(index)) &&
                    upkRecPutLong(pack, kIdKey, int32(id)) && upkRecPutLong(pack, kFormatKey, kind);
  return takePack(pack, made);
}

tResultCode COfficeOpenXMLPageAssetRef::getDisplayString(unsigned short** kind, unsigned short** detail) {
  int32 index = 0, format = kOXMLKindUnknown;
  CXString page;
  if (!getLong(kPageIndexKey, &index)) return kcomFailure;
  getLong(kFormatKey, &format);
  if (page.Format(CXString("%s %d"), ooxmlModuleString(pageWordString(format)), int(index) + 1) < 0) {
    return kcomFailure;
  }
  return handOutPair(ooxmlKindName(format), page, kind, detail);
}

tResultCode COfficeOpenXMLPageAssetRef::getAccess(IAssetAccess* host, IAssetAccess** access) {
  if (!access) return kcomFailure;
  *access = nullptr;
  int32 index = 0, id = 0, format = kOXMLKindUnknown;
  COpenXMLProperties properties;
  if (!getLong(kPageIndexKey, &index) || !readOfficeOpenXMLDocument(m_zip, host, kWholeText, &properties, nullptr)) {
    return kcomFailure;
  }
  getLong(kFormatKey, &format);
  unsigned position = unsigned(index);
  // XPS pages carry no id of their own: they are found by index.
  if (format != kOXMLKindXPSPage && getLong(kIdKey, &id) && !getPageIndexByID(&properties, id, &position)) {
    return kcomFailure;
  }
  return COfficeOpenXMLPageAssetAccess::createInstance(m_manager, host, position, properties, access) ? kcomSuccess
                                                                                                      : kcomFailure;
}

_GUID COfficeOpenXMLPageAssetRef::storeClassID() const { return CLSID_OfficeOpenXMLPageAssetStore; }
_GUID COfficeOpenXMLPageAssetRef::assetType() const { return guidAssetTypePage; }

// ---- The media reference

ORVAN_BEGIN_INTERFACE_MAP(COfficeOpenXMLMediaAssetRef, COrvanTarget)
ORVAN_INTERFACE_PART(COfficeOpenXMLMediaAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_INTERFACE_PART(COfficeOpenXMLMediaAssetRef, IID_IAssetRef4, IAssetRef4)
ORVAN_END_INTERFACE_MAP()

template <class Init>
int COfficeOpenXMLMediaAssetRef::create(IArchiveAssetStore* zip, const Init& init, IAssetRef** ref) {
  if (!ref) return 0;
  *ref = nullptr;
  COfficeOpenXMLMediaAssetRef* const made = new (std::nothrow) COfficeOpenXMLMediaAssetRef;
  if (!made) {
    ooxmlOutOfMemory();
    return 0;
  }
  made->m_zip = zip;
  return handOut(made, init(made), ref);
}

int COfficeOpenXMLMediaAssetRef::createInstance(IArchiveAssetStore* zip, IUnknown* source, IAssetRef** ref) {
  const CInterfacePtr<IDataStream> stream = partOf<IDataStream>(source, IID_IDataStream);
  if (stream) return createInstance(zip, static_cast<IDataStream*>(stream), ref);
  return create(zip, [&](COfficeOpenXMLMediaAssetRef* made) { return made->initializeFromMedia(source); }, ref);
}

int COfficeOpenXMLMediaAssetRef::createInstance(IArchiveAssetStore* zip, IDataStream* stream, IAssetRef** ref) {
  return create(zip, [&](COfficeOpenXMLMediaAssetRef* made) { return made->loadFromStream(stream) == kcomSuccess; },
                ref);
}

const COfficeOpenXMLAssetRef::tPackKey* COfficeOpenXMLMediaAssetRef::packKeys(unsigned* count) const {
  static const tPackKey kKeys[] = {{kMemberPathKey, kTextType, true},
                                   {kOriginalNameKey, kTextType, true},
                                   {kIdKey, kLongType, true},
                                   {kMediaTypeKey, kLongType, true},
                                   {kFormatKey, kLongType, false}};
  *count = unsigned(std::size(kKeys));
  return kKeys;
}

int COfficeOpenXMLMediaAssetRef::initializeFromMedia(IUnknown* source) {
  const CInterfacePtr<IOfficeOpenXMLMediaAssetAccess> media =
      partOf<IOfficeOpenXMLMediaAssetAccess>(source, IID_IOfficeOpenXMLMediaAssetAccess);
  const CInterfacePtr<IAssetAccess> access = partOf<IAssetAccess>(source, IID_IAssetAccess);
  const CInterfacePtr<IAssetAccess2> named = partOf<IAssetAccess2>(source, IID_IAssetAccess2);
  CXString path, name;
  unsigned index = 0;
  tOXMLMediaType type = kOXMLMediaLinked;
  int format = 0;
  unsigned char** pack = nullptr;
  const bool made =
      media && access && named && takeText([&](unsigned short** out) { return access->getNameInContainer(out); }, &path) &&
      takeText([&](unsigned short** out) { return named->getAssetOriginalName(out); }, &name) &&
      media->getIndex(&index) == kcomSuccess && media->getMediaType(&type) == kcomSuccess &&
      media->getHostFormat(&format) == kcomSuccess && upkNewRec(&pack) &&
      upkRecPutCXString(pack, kMemberPathKey, path) && upkRecPutCXString(pack, kOriginalNameKey, name) &&
      upkRecPutLong(pack, kIdKey, int32(index)) && upkRecPutLong(pack, kMediaTypeKey, int32(type)) &&
      upkRecPutLong(pack, kFormatKey, format);
  return takePack(pack, made);
}

tResultCode COfficeOpenXMLMediaAssetRef::getDisplayString(unsigned short** kind, unsigned short** detail) {
  int32 format = kOXMLKindUnknown, type = kOXMLMediaLinked;
  CXString path;
  if (!getText(kMemberPathKey, &path) || !getLong(kMediaTypeKey, &type)) return kcomFailure;
  getLong(kFormatKey, &format);
  return handOutPair(ooxmlKindName(format) + " " + ooxmlMediaWord(tOXMLMediaType(type)), path, kind, detail);
}

tResultCode COfficeOpenXMLMediaAssetRef::getAccess(IAssetAccess* host, IAssetAccess** access) {
  if (!access) return kcomFailure;
  *access = nullptr;
  CInterfacePtr<IAssetAccess> document = partOf<IAssetAccess>(host, IID_IAssetAccess);
  if (partOf<IOfficeOpenXMLPageAssetAccess>(host, IID_IOfficeOpenXMLPageAssetAccess)) {
    document = nullptr;
    if (host->getContainer(&document) != kcomSuccess) return kcomFailure;
  }
  int32 format = kOXMLKindUnknown, index = 0, type = 0;
  CXString path, name;
  CInterfacePtr<IAssetAccess> package, member;
  getLong(kFormatKey, &format);
  if (!document || !getText(kMemberPathKey, &path) || !getText(kOriginalNameKey, &name) || !getLong(kIdKey, &index) ||
      !getLong(kMediaTypeKey, &type) || !openOfficeOpenXMLPackage(m_zip, document, &package) ||
      !findPackageMember(package, path, &member)) {
    return kcomFailure;
  }
  return COfficeOpenXMLMediaAssetAccess::createInstance(member, host, format, path.getUCharPtrReadOnlyTerminated(),
                                                        name, unsigned(index), tOXMLMediaType(type), access)
             ? kcomSuccess
             : kcomFailure;
}

_GUID COfficeOpenXMLMediaAssetRef::storeClassID() const { return CLSID_OfficeOpenXMLMediaAssetStore; }

_GUID COfficeOpenXMLMediaAssetRef::assetType() const {
  int32 type = kOXMLMediaLinked;
  return getLong(kMediaTypeKey, &type) && type == kOXMLMediaImage ? guidAssetTypeEmbeddedMedia : NULL_GUID;
}

// ---- The interface parts

ORVAN_IMPLEMENT_IUNKNOWN(COfficeOpenXMLAssetRef, IAssetRef)
ORVAN_IMPLEMENT_IUNKNOWN(COfficeOpenXMLAssetRef, IAssetRef4)

tResultCode COfficeOpenXMLAssetRef::XIAssetRef::isSameAsset(IAssetRef*, tAssetResolvingMode, int*) {
  return kcomNotImplemented;
}
tResultCode COfficeOpenXMLAssetRef::XIAssetRef::getAssetStoreCLSID(_GUID* classID) {
  ORVAN_METHOD_PROLOGUE(COfficeOpenXMLAssetRef, IAssetRef);
  if (!classID) return kcomFailure;
  *classID = pThis->storeClassID();
  return kcomSuccess;
}
tResultCode COfficeOpenXMLAssetRef::XIAssetRef::saveToStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(COfficeOpenXMLAssetRef, IAssetRef);
  return pThis->saveToStream(stream);
}
tResultCode COfficeOpenXMLAssetRef::XIAssetRef::loadFromStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(COfficeOpenXMLAssetRef, IAssetRef);
  return pThis->loadFromStream(stream);
}
tResultCode COfficeOpenXMLAssetRef::XIAssetRef::getDisplayString(unsigned short** first, unsigned short** second) {
  ORVAN_METHOD_PROLOGUE(COfficeOpenXMLAssetRef, IAssetRef);
  return pThis->getDisplayString(first, second);
}
tResultCode COfficeOpenXMLAssetRef::XIAssetRef::getAccess(int, IAssetAccess* hint, IAssetAccess** access) {
  ORVAN_METHOD_PROLOGUE(COfficeOpenXMLAssetRef, IAssetRef);
  return pThis->getAccess(hint, access);
}
tResultCode COfficeOpenXMLAssetRef::XIAssetRef4::getAssetType(_GUID* type) {
  ORVAN_METHOD_PROLOGUE(COfficeOpenXMLAssetRef, IAssetRef4);
  if (!type) return kcomFailure;
  *type = pThis->assetType();
  return kcomSuccess;
}

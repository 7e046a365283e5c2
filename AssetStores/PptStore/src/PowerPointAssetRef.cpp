// The slide reference (PowerPointAssetRef.h): its pack through the base
// library's record packs and their stream form (CPackUtils), resolved
// through the binary reader's slide list and the slide access.

#include "PowerPointAssetRef.h"

#include "CPackUtils.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IStructStorage.h"
#include "MSPowerPointReader.h"
#include "ModuleIdentity.h"
#include "PowerPointAssetAccess.h"
#include "PowerPointDocument.h"
#include "PptModuleStrings.h"
#include "SSTEntryPoints.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

constexpr int kBadUse = 7;
constexpr int kSaveFailed = 19;
constexpr int kLoadFailed = 20;
constexpr int kNoReference = 51012;
constexpr unsigned kPresentationsString = 103;
constexpr unsigned kSlideString = 116;

constexpr u32 kSlideIdKey = "SlID"_4cc;
constexpr u32 kSlideIndexKey = "SlIX"_4cc;
constexpr u32 kLongType = "Long"_4cc;

tResultCode failWith(int error) {
  uerNoError(error);
  return kcomFailure;
}

// A "Long" item under `key`, taken signed and widened; an item of another
// type or size does not count, whatever its bytes.
int getLong(unsigned char** pack, u32 key, long long* value) {
  unsigned char has = 0;
  u32 type = 0, size = 0;
  int32 stored = 0;
  if (!pack || !upkRecHasKey(pack, key, &has) || !has || !upkRecGetItemInfo(pack, key, &type, &size) ||
      type != kLongType || size != sizeof stored || !upkRecGetLong(pack, key, &stored)) {
    return 0;
  }
  *value = stored;
  return 1;
}

// Stores the low 32 bits of `value` in place of any item under `key`.
int setLong(unsigned char** pack, u32 key, long long value) {
  return upkRecDeleteItem(pack, key) && upkRecPutLong(pack, key, int32(u32(u64(value))));
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPowerPointAssetRef, COrvanTarget)
ORVAN_INTERFACE_PART(CPowerPointAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_INTERFACE_PART(CPowerPointAssetRef, IID_IPowerPointAssetRef, IPowerPointAssetRef)
ORVAN_END_INTERFACE_MAP()

CPowerPointAssetRef::CPowerPointAssetRef() { increaseModuleUsage(__FILE__, __LINE__); }

CPowerPointAssetRef::~CPowerPointAssetRef() {
  upkDispose(m_pack);
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CPowerPointAssetRef::initialize(IOptions* options, IAssetStoreMgr* manager) {
  m_options = options;
  m_manager = manager;
}

void CPowerPointAssetRef::OnFinalRelease() {
  m_options = nullptr;
  m_manager = nullptr;
  upkDispose(m_pack);
  m_pack = nullptr;
  COrvanTarget::OnFinalRelease();
}

// ---- The slide

tResultCode CPowerPointAssetRef::getSlide(CSlide* slide) {
  long long id = 0, index = 0;
  if (!getLong(m_pack, kSlideIdKey, &id)) return kcomFailure;
  if (!getLong(m_pack, kSlideIndexKey, &index)) return kcomFailure;
  *slide = CSlide(id, index);
  return kcomSuccess;
}

tResultCode CPowerPointAssetRef::setSlide(const CSlide& slide) {
  upkDispose(m_pack);
  m_pack = nullptr;
  if (!upkNewRec(&m_pack)) return kcomFailure;
  return setLong(m_pack, kSlideIdKey, slide.slideID) && setLong(m_pack, kSlideIndexKey, slide.slideIndex)
             ? kcomSuccess
             : kcomFailure;
}

// ---- Stored bytes

// The reference's own error names what failed for the caller; the
// stream's and the pack check's are left out.
tResultCode CPowerPointAssetRef::saveToStream(IDataStream* stream) {
  bool saved = false;
  {
    CuerSilentScope silent;
    saved = m_pack && stream && CPackUtils::writePackToDataStream(m_pack, stream);
  }
  return saved ? kcomSuccess : failWith(kSaveFailed);
}

tResultCode CPowerPointAssetRef::loadFromStream(IDataStream* stream) {
  const auto isRecord = [](unsigned char** pack) {
    u32 type = 0;
    return upkGetType(pack, &type) && type == "reco"_4cc;
  };
  bool loaded = false;
  {
    CuerSilentScope silent;
    loaded = CPackUtils::replacePackFromDataStream(stream, isRecord, &m_pack);
  }
  return loaded ? kcomSuccess : failWith(kLoadFailed);
}

// ---- Showing

tResultCode CPowerPointAssetRef::getDisplayString(unsigned short** first, unsigned short** second) {
  *first = *second = nullptr;
  if (!m_pack) return failWith(kNoReference);
  if (!pptModuleString(kPresentationsString).getNewUString(first)) return kcomFailure;
  long long index = 0;
  CXString item;
  if (getLong(m_pack, kSlideIndexKey, &index) &&
      item.Format(CXString("%s %d"), pptModuleString(kSlideString), int(index)) >= 0 && item.getNewUString(second)) {
    return kcomSuccess;
  }
  uStringDispose(*first);
  *first = nullptr;
  return kcomFailure;
}

// ---- Resolving

int CPowerPointAssetRef::findSlideIndex(IAssetAccess* host, long slideId, long* index) {
  CInterfacePtr<IStructStorage> storage;
  CMSPowerPointReader reader;
  return host && sstOpenStorage(host, nullptr, 0, nullptr, 0, &storage) == kcomSuccess && storage &&
         reader.initialize(storage) && reader.getSlideIndex(slideId, index);
}

tResultCode CPowerPointAssetRef::getAccess(IAssetAccess* host, IAssetAccess** access) {
  long long id = 0, index = 0;
  // Only the whole presentation (-1) and existing slides are ever
  // referenced; an ID below -1 would resolve to a slide still to be added,
  // which a later copy would fill.
  bool usable = getLong(m_pack, kSlideIdKey, &id) && getLong(m_pack, kSlideIndexKey, &index) && id >= -1 && id != 0;
  if (usable && id >= 1) {
    long found = 0;
    usable = findSlideIndex(host, long(id), &found);
    index = found;
  }
  if (!usable || !host) return failWith(kBadUse);
  CPowerPointDocument* document = nullptr;
  if (!CPowerPointDocument::newObject(host, nullptr, m_manager, &document)) return kcomFailure;
  const tResultCode made =
      CPowerPointAssetAccess::createAssetAccessFromSlide(m_options, m_manager, CSlide(id, index), document, access);
  document->Release();
  return made;
}

// ---- The interface parts hand every call to the class.

ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointAssetRef, IAssetRef)
ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointAssetRef, IPowerPointAssetRef)

#define PPT_REF_CALL(Part, call)                    \
  ORVAN_METHOD_PROLOGUE(CPowerPointAssetRef, Part); \
  return pThis->call

// References of this store are not compared with each other.
tResultCode CPowerPointAssetRef::XIAssetRef::isSameAsset(IAssetRef*, tAssetResolvingMode, int*) {
  return kcomNotImplemented;
}
tResultCode CPowerPointAssetRef::XIAssetRef::getAssetStoreCLSID(_GUID* classID) {
  *classID = CLSID_PptStore;
  return kcomSuccess;
}
tResultCode CPowerPointAssetRef::XIAssetRef::saveToStream(IDataStream* stream) {
  PPT_REF_CALL(IAssetRef, saveToStream(stream));
}
tResultCode CPowerPointAssetRef::XIAssetRef::loadFromStream(IDataStream* stream) {
  PPT_REF_CALL(IAssetRef, loadFromStream(stream));
}
tResultCode CPowerPointAssetRef::XIAssetRef::getDisplayString(unsigned short** first, unsigned short** second) {
  PPT_REF_CALL(IAssetRef, getDisplayString(first, second));
}
tResultCode CPowerPointAssetRef::XIAssetRef::getAccess(int, IAssetAccess* hint, IAssetAccess** access) {
  PPT_REF_CALL(IAssetRef, getAccess(hint, access));
}
tResultCode CPowerPointAssetRef::XIPowerPointAssetRef::getSlide(CSlide* slide) {
  PPT_REF_CALL(IPowerPointAssetRef, getSlide(slide));
}
tResultCode CPowerPointAssetRef::XIPowerPointAssetRef::setSlide(CSlide slide) {
  PPT_REF_CALL(IPowerPointAssetRef, setSlide(slide));
}

#undef PPT_REF_CALL

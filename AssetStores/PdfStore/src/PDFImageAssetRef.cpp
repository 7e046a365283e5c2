// CPDFImageAssetRef (PDFImageAssetRef.h): the reference record of an image,
// kept through the base library's packs and their stream form
// (CPackUtils), resolved through a reader opened on the image's document.

#include "PDFImageAssetRef.h"

#include <new>

#include "CInterfacePtr.h"
#include "CPackUtils.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "ModuleAssetTypes.h"
#include "ModuleIdentity.h"
#include "PDFImageAssetAccess.h"
#include "PDFReader.h"
#include "PdfReferenceMaking.h"
#include "PdfStore.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr unsigned kReferenceLabelString = 105;
constexpr unsigned kImageNameString = 509;

constexpr u32 kHostDocumentKey = "HIID"_4cc;
constexpr u32 kOwnDataKey = "IOID"_4cc;
constexpr u32 kLongType = "Long"_4cc;
constexpr u32 kInt64Type = "Lo64"_4cc;

tResultCode resultOf(bool ok) { return ok ? kcomSuccess : kcomFailure; }

bool recordHas(unsigned char** record, u32 key) {
  unsigned char has = 0;
  return upkRecHasKey(record, key, &has) && has;
}

// The identity under `key`, in either stored form.
bool identityUnder(unsigned char** record, u32 key, unsigned long long* identity) {
  u32 type = 0, size = 0;
  if (!recordHas(record, key) || !upkRecGetItemInfo(record, key, &type, &size)) return false;
  if (type == kInt64Type && size == sizeof(int64)) {
    int64 value = 0;
    if (!upkRecGetInt64(record, key, &value)) return false;
    *identity = u64(value);
    return true;
  }
  if (type == kLongType && size == sizeof(int32)) {
    int32 value = 0;
    if (!upkRecGetLong(record, key, &value)) return false;
    *identity = (u64(u32(value >> 16)) << 32) | (u32(value) & 0xFFFF);
    return true;
  }
  return false;
}

// The identity and the key it was found under; 'IOID' wins.
bool recordedIdentity(unsigned char** record, unsigned long long* identity, u32* key) {
  for (const u32 candidate : {kOwnDataKey, kHostDocumentKey}) {
    if (identityUnder(record, candidate, identity)) {
      *key = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPDFImageAssetRef, COrvanTarget)
ORVAN_INTERFACE_PART(CPDFImageAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_INTERFACE_PART(CPDFImageAssetRef, IID_IAssetRef4, IAssetRef4)
ORVAN_END_INTERFACE_MAP()

CPDFImageAssetRef::CPDFImageAssetRef() { increaseModuleUsage(__FILE__, __LINE__); }

CPDFImageAssetRef::~CPDFImageAssetRef() {
  upkDispose(m_record);
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CPDFImageAssetRef::OnFinalRelease() {
  upkDispose(m_record);
  m_record = nullptr;
  COrvanTarget::OnFinalRelease();
}

bool CPDFImageAssetRef::createInstance(IUnknown* source, IAssetRef** out) {
  return makeReference<CPDFImageAssetRef>(source, out);
}

tResultCode CPDFImageAssetRef::recordAccess(IUnknown* source) {
  CInterfacePtr<IPDFImageAssetAccess2> image;
  if (source->QueryInterface(IID_IPDFImageAssetAccess2, reinterpret_cast<void**>(&image)) != kcomSuccess)
    return kcomNoInterface;
  unsigned long long identity = 0;
  int onPage = 0;
  unsigned char** record = nullptr;
  if (image->getImageObjID(&identity, &onPage) != kcomSuccess || !upkNewRec(&record) ||
      !upkRecPutInt64(record, onPage ? kOwnDataKey : kHostDocumentKey, int64(identity))) {
    upkDispose(record);
    return kcomFailure;
  }
  m_record = record;
  return kcomSuccess;
}

// ---- Stored bytes

tResultCode CPDFImageAssetRef::getAssetStoreCLSID(_GUID* classID) {
  *classID = CLSID_PDFImageAssetStore;
  return kcomSuccess;
}

tResultCode CPDFImageAssetRef::saveToStream(IDataStream* stream) {
  return resultOf(m_record && stream && CPackUtils::writePackToDataStream(m_record, stream));
}

tResultCode CPDFImageAssetRef::loadFromStream(IDataStream* stream) {
  const auto accepted = [](unsigned char** record) {
    u32 type = 0;
    return upkGetType(record, &type) && type == "reco"_4cc &&
           (recordHas(record, kOwnDataKey) || recordHas(record, kHostDocumentKey));
  };
  return resultOf(CPackUtils::replacePackFromDataStream(stream, accepted, &m_record));
}

// ---- Showing

tResultCode CPDFImageAssetRef::getDisplayString(unsigned short** storeText, unsigned short** itemText) {
  *storeText = *itemText = nullptr;
  unsigned long long identity = 0;
  u32 key = 0;
  if (!m_record || !recordedIdentity(m_record, &identity, &key)) return kcomFailure;
  CXString label;
  label.loadRsrc(getModuleRsrcFile(), kReferenceLabelString, 0);
  if (!label.getNewUString(storeText)) return kcomFailure;
  CXString format, item;
  format.loadRsrc(getModuleRsrcFile(), kImageNameString, 0);
  if (!item.Format(format, CPDFImageAssetAccess::imageKeyOf(identity)) || !item.getNewUString(itemText)) {
    uStringDispose(*storeText);
    *storeText = nullptr;
    return kcomFailure;
  }
  return kcomSuccess;
}

tResultCode CPDFImageAssetRef::getAssetType(_GUID* type) {
  *type = guidAssetTypeEmbeddedMedia;
  return kcomSuccess;
}

// ---- Resolving

tResultCode CPDFImageAssetRef::getAccess(IAssetAccess* container, IAssetAccess** access) {
  *access = nullptr;
  if (!container || !m_record) return kcomFailure;
  CInterfacePtr<IPDFAssetAccess> page;
  const bool isPage = container->QueryInterface(IID_IPDFAssetAccess, reinterpret_cast<void**>(&page)) == kcomSuccess;
  unsigned headerOffset = 0;
  if (!isPage && !CPDFDoc::isPDFAsset(container, 0, &headerOffset)) return kcomFailure;
  unsigned long long identity = 0;
  u32 key = 0;
  if (!recordedIdentity(m_record, &identity, &key)) return kcomFailure;
  // An 'HIID' identity counts in the document the page was taken from; an
  // 'IOID' one, or any identity in a PDF file, in the container's own data.
  CInterfacePtr<IAssetAccess> document(container);
  if (isPage && key == kHostDocumentKey) {
    CInterfacePtr<IAssetAccessInAsset> inAsset;
    document = nullptr;
    if (container->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)) != kcomSuccess ||
        inAsset->getHostAssetAccess(&document) != kcomSuccess || !document)
      return kcomFailure;
  }
  CPDFReader* const reader = new (std::nothrow) CPDFReader;
  if (!reader) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  const bool made =
      reader->initialize(document, 0) == 1 && CPDFImageAssetAccess::createInstance(container, reader, identity, access);
  reader->ExternalRelease();
  return resultOf(made && *access);
}

// ---- The interface parts hand every call to the class.

ORVAN_IMPLEMENT_IUNKNOWN(CPDFImageAssetRef, IAssetRef)
ORVAN_IMPLEMENT_IUNKNOWN(CPDFImageAssetRef, IAssetRef4)

#define PDF_IMAGE_REF_CALL(Part, call)            \
  ORVAN_METHOD_PROLOGUE(CPDFImageAssetRef, Part); \
  return pThis->call

// References of this store are not compared with each other.
tResultCode CPDFImageAssetRef::XIAssetRef::isSameAsset(IAssetRef*, tAssetResolvingMode, int* same) {
  if (same) *same = 0;
  return kcomNotImplemented;
}
tResultCode CPDFImageAssetRef::XIAssetRef::getAssetStoreCLSID(_GUID* classID) {
  PDF_IMAGE_REF_CALL(IAssetRef, getAssetStoreCLSID(classID));
}
tResultCode CPDFImageAssetRef::XIAssetRef::saveToStream(IDataStream* stream) {
  PDF_IMAGE_REF_CALL(IAssetRef, saveToStream(stream));
}
tResultCode CPDFImageAssetRef::XIAssetRef::loadFromStream(IDataStream* stream) {
  PDF_IMAGE_REF_CALL(IAssetRef, loadFromStream(stream));
}
tResultCode CPDFImageAssetRef::XIAssetRef::getDisplayString(unsigned short** first, unsigned short** second) {
  PDF_IMAGE_REF_CALL(IAssetRef, getDisplayString(first, second));
}
tResultCode CPDFImageAssetRef::XIAssetRef::getAccess(int, IAssetAccess* hint, IAssetAccess** access) {
  PDF_IMAGE_REF_CALL(IAssetRef, getAccess(hint, access));
}
tResultCode CPDFImageAssetRef::XIAssetRef4::getAssetType(_GUID* type) {
  PDF_IMAGE_REF_CALL(IAssetRef4, getAssetType(type));
}

#undef PDF_IMAGE_REF_CALL

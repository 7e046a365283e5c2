// CPDFAssetRef (PDFAssetRef.h): the reference record of a page or member,
// kept through the base library's packs and their stream form
// (CPackUtils), resolved through a writer (pages) or a reader (members)
// opened on the host.

#include "PDFAssetRef.h"

#include <new>

#include "CInterfacePtr.h"
#include "CPackUtils.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPDFDocumentAssetAccess.h"
#include "ModuleAssetTypes.h"
#include "ModuleIdentity.h"
#include "PDFAssetAccess.h"
#include "PDFDocAssetAccess.h"
#include "PDFReader.h"
#include "PDFWriter.h"
#include "PdfReferenceMaking.h"
#include "PdfStore.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

// Turns a page or member access into a small record that can be stored, shown and later resolved
// against a host PDF. recordAccess or loadFromStream fills m_record, and the other operations read
// it; for showing and resolving, the presence of the page number key decides which of the two
// forms is meant. Resolving opens a new document on the host each time. Without a record, saving,
// showing and resolving fail.
constexpr int kOutOfMemory = 1000;
constexpr unsigned kStoreNameString = 103;
constexpr unsigned kPageDisplayString = 508;

// These keys and types are part of the stored bytes: changing one makes references saved earlier
// unreadable.
constexpr u32 kPageNumberKey = "PNum"_4cc;
constexpr u32 kPageObjectKey = "POID"_4cc;
constexpr u32 kMemberObjectKey = "DOID"_4cc;
constexpr u32 kMemberNameKey = "DNam"_4cc;
constexpr u32 kLongType = "Long"_4cc;
constexpr u32 kInt64Type = "Lo64"_4cc;

tResultCode resultOf(bool ok) { return ok ? kcomSuccess : kcomFailure; }

bool recordHas(unsigned char** record, u32 key) {
  unsigned char has = 0;
  return upkRecHasKey(record, key, &has) && has;
}

// One of the two forms: a page with its object, or a member with its
// stream and name.
bool isValidRecord(unsigned char** record) {
  // The page number key alone settles the form: a record with it but without the page object is
  // refused even if both member keys are present. Only presence is tested, not the items' types.
  if (recordHas(record, kPageNumberKey)) return recordHas(record, kPageObjectKey);
  return recordHas(record, kMemberObjectKey) && recordHas(record, kMemberNameKey);
}

unsigned char** pageRecord(IPDFAssetAccess* page, IPDFAssetAccess2* page2) {
  unsigned number = 0;
  unsigned long long identity = 0;
  unsigned char** record = nullptr;
  // The record is made only after the access has answered both questions, and is handed out only
  // with both items in it; a half-filled one goes to upkDispose below.
  if (page->getPage(&number) == kcomSuccess && page2->getPageObjID(&identity) == kcomSuccess && upkNewRec(&record) &&
      upkRecPutLong(record, kPageNumberKey, int32(number)) && upkRecPutInt64(record, kPageObjectKey, int64(identity)))
    return record;
  upkDispose(record);
  return nullptr;
}

unsigned char** memberRecord(IPDFDocumentAssetAccess* member, IAssetAccess* access) {
  unsigned long long identity = 0;
  CXString name;
  unsigned short* units = nullptr;
  const bool named = access->getNameInContainer(&units) == kcomSuccess && units;
  if (named) name = CXString(units);
  uStringDispose(units);
  unsigned char** record = nullptr;
  if (named && member->getDocumentObjID(&identity) == kcomSuccess && upkNewRec(&record) &&
      upkRecPutInt64(record, kMemberObjectKey, int64(identity)) && upkRecPutCXString(record, kMemberNameKey, name))
    return record;
  upkDispose(record);
  return nullptr;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPDFAssetRef, COrvanTarget)
ORVAN_INTERFACE_PART(CPDFAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_INTERFACE_PART(CPDFAssetRef, IID_IAssetRef4, IAssetRef4)
ORVAN_END_INTERFACE_MAP()

CPDFAssetRef::CPDFAssetRef() { increaseModuleUsage(__FILE__, __LINE__); }

CPDFAssetRef::~CPDFAssetRef() {
  upkDispose(m_record);
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CPDFAssetRef::OnFinalRelease() {
  upkDispose(m_record);
  // The destructor disposes m_record as well; the null keeps it from disposing the same pack
  // twice.
  m_record = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CPDFAssetRef::createInstance(IUnknown* source, IAssetRef** out) {
  return resultOf(makeReference<CPDFAssetRef>(source, out));
}

tResultCode CPDFAssetRef::recordAccess(IUnknown* source) {
  CInterfacePtr<IPDFAssetAccess> page;
  CInterfacePtr<IPDFAssetAccess2> page2;
  // Once both page interfaces are there, a failure to make the record is the final answer, and the
  // member form is not tried. kcomNoInterface is left for a source that is neither, which a caller
  // can thus tell from a failed record.
  if (source->QueryInterface(IID_IPDFAssetAccess, reinterpret_cast<void**>(&page)) == kcomSuccess &&
      source->QueryInterface(IID_IPDFAssetAccess2, reinterpret_cast<void**>(&page2)) == kcomSuccess) {
    m_record = pageRecord(page, page2);
    return resultOf(m_record != nullptr);
  }
  CInterfacePtr<IPDFDocumentAssetAccess> member;
  CInterfacePtr<IAssetAccess> access;
  if (source->QueryInterface(IID_IPDFDocumentAssetAccess, reinterpret_cast<void**>(&member)) == kcomSuccess &&
      source->QueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(&access)) == kcomSuccess) {
    m_record = memberRecord(member, access);
    return resultOf(m_record != nullptr);
  }
  return kcomNoInterface;
}

bool CPDFAssetRef::hasKey(u32 key) { return recordHas(m_record, key); }

// ---- Stored bytes

tResultCode CPDFAssetRef::getAssetStoreCLSID(_GUID* classID) {
  *classID = CLSID_PdfStore;
  return kcomSuccess;
}

tResultCode CPDFAssetRef::saveToStream(IDataStream* stream) {
  return resultOf(m_record && stream && CPackUtils::writePackToDataStream(m_record, stream));
}

tResultCode CPDFAssetRef::loadFromStream(IDataStream* stream) {
  const auto accepted = [](unsigned char** record) {
    u32 type = 0;
    // The type is tested first, so the key lookups run on record packs alone. A page object of an
    // unknown type or size still passes here and fails later in pageIdentity.
    return upkGetType(record, &type) && type == "reco"_4cc && isValidRecord(record);
  };
  return resultOf(CPackUtils::replacePackFromDataStream(stream, accepted, &m_record));
}

// ---- Showing

tResultCode CPDFAssetRef::getDisplayString(unsigned short** storeText, unsigned short** itemText) {
  *storeText = *itemText = nullptr;
  if (!m_record) return kcomFailure;
  CXString item;
  if (hasKey(kPageNumberKey)) {
    int32 number = 0;
    CXString format;
    format.loadRsrc(getModuleRsrcFile(), kPageDisplayString, 0);
    // This is the stored number, so for a page moved since then it can differ from the number of
    // the access that getAccess makes.
    if (!upkRecGetLong(m_record, kPageNumberKey, &number) || !item.Format(format, int(number))) return kcomFailure;
  } else if (!hasKey(kMemberNameKey) || !upkRecGetCXString(m_record, kMemberNameKey, &item)) {
    return kcomFailure;
  }
  if (!item.getNewUString(itemText)) return kcomFailure;
  CXString store;
  store.loadRsrc(getModuleRsrcFile(), kStoreNameString, 0);
  if (!store.getNewUString(storeText)) {
    // The caller gets both strings or none, so the item text already made is given back here.
    uStringDispose(*itemText);
    *itemText = nullptr;
    return kcomFailure;
  }
  return kcomSuccess;
}

// An empty reference is no failure: it answers NULL_GUID with kcomSuccess.
tResultCode CPDFAssetRef::getAssetType(_GUID* type) {
  *type = m_record && hasKey(kPageObjectKey) ? guidAssetTypePage : NULL_GUID;
  return kcomSuccess;
}

// ---- Resolving

tResultCode CPDFAssetRef::getAccess(IAssetAccess* host, IAssetAccess** access) {
  *access = nullptr;
  if (!m_record || !host) return kcomFailure;
  CInterfacePtr<IPDFAssetAccess> page;
  unsigned headerOffset = 0;
  // Success of this query is the refusal: a host that is itself a page access is turned away
  // before its data is looked at, although that data is a PDF too.
  if (host->QueryInterface(IID_IPDFAssetAccess, reinterpret_cast<void**>(&page)) == kcomSuccess ||
      !CPDFDoc::isPDFAsset(host, 0, &headerOffset))
    return kcomFailure;
  return hasKey(kPageNumberKey) ? resolvePage(host, access) : resolveMember(host, access);
}

bool CPDFAssetRef::pageIdentity(unsigned long long* identity) {
  u32 type = 0, size = 0;
  if (!upkRecGetItemInfo(m_record, kPageObjectKey, &type, &size)) return false;
  // Type and size must both fit before the value is read. This form already is the identity, and
  // the conversion from int64 keeps its bits.
  if (type == kInt64Type && size == sizeof(int64)) {
    int64 value = 0;
    if (!upkRecGetInt64(m_record, kPageObjectKey, &value)) return false;
    *identity = u64(value);
    return true;
  }
  if (type == kLongType && size == sizeof(int32)) {
    int32 key = 0;
    if (!upkRecGetLong(m_record, kPageObjectKey, &key)) return false;
    // Made unsigned before the shift, so that object numbers from 0x8000 up are not sign-extended:
    // the key 0x90000003 gives object 0x9000 and generation 3, the identity 0x0000900000000003.
    const u32 bits = u32(key);
    *identity = (u64(bits >> 16) << 32) | (bits & 0xFFFF);
    return true;
  }
  return false;
}

tResultCode CPDFAssetRef::resolvePage(IAssetAccess* host, IAssetAccess** access) {
  int32 storedNumber = 0;
  unsigned long long identity = 0;
  if (!upkRecGetLong(m_record, kPageNumberKey, &storedNumber) || !pageIdentity(&identity)) return kcomFailure;
  CPDFWriter* const document = new (std::nothrow) CPDFWriter;
  if (!document) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  // Found by its object wherever it now stands, never by the stored
  // number: a page gone from the host does not resolve to another one.
  unsigned number = 0;
  // A page stored as number 3 that now stands fifth is handed out as page 5, its identity
  // unchanged. An old page key has already been expanded by pageIdentity.
  const bool found = document->initialize(host, 0) == 1 && document->getPageIndexFromObjectID(identity, &number);
  const tResultCode result =
      found ? CPDFAssetAccess::createInstance(document, number, identity, access) : tResultCode(kcomFailure);
  // Released on success and failure alike: an access that was made holds its own reference.
  document->ExternalRelease();
  return resultOf(result == kcomSuccess && *access);
}

tResultCode CPDFAssetRef::resolveMember(IAssetAccess* host, IAssetAccess** access) {
  int64 identity = 0;
  CXString name;
  if (!upkRecGetInt64(m_record, kMemberObjectKey, &identity) || !upkRecGetCXString(m_record, kMemberNameKey, &name))
    return kcomFailure;
  CPDFReader* const reader = new (std::nothrow) CPDFReader;
  if (!reader) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  // This createInstance answers true for success, while the page's answers a result code that is 0
  // for success, so the two tests cannot be exchanged. The member is addressed by its stream's
  // identity; the stored name is passed along with it.
  const bool made = reader->initialize(host, 0) == 1 &&
                    CPDFDocAssetAccess::createInstance(reader, static_cast<unsigned long long>(identity), name, access);
  reader->ExternalRelease();
  return resultOf(made && *access);
}

// ---- The interface parts hand every call to the class.

ORVAN_IMPLEMENT_IUNKNOWN(CPDFAssetRef, IAssetRef)
ORVAN_IMPLEMENT_IUNKNOWN(CPDFAssetRef, IAssetRef4)

#define PDF_REF_CALL(Part, call)             \
  ORVAN_METHOD_PROLOGUE(CPDFAssetRef, Part); \
  return pThis->call

// References of this store are not compared with each other.
tResultCode CPDFAssetRef::XIAssetRef::isSameAsset(IAssetRef*, tAssetResolvingMode, int* same) {
  // Written before the refusal, so that a caller who looks only at the flag reads "not the same";
  // same may be null.
  if (same) *same = 0;
  return kcomNotImplemented;
}
tResultCode CPDFAssetRef::XIAssetRef::getAssetStoreCLSID(_GUID* classID) {
  // PDF_REF_CALL expands to a prologue and a return statement, so it has to be the entire body of
  // a part's method.
  PDF_REF_CALL(IAssetRef, getAssetStoreCLSID(classID));
}
tResultCode CPDFAssetRef::XIAssetRef::saveToStream(IDataStream* stream) { PDF_REF_CALL(IAssetRef, saveToStream(stream)); }
tResultCode CPDFAssetRef::XIAssetRef::loadFromStream(IDataStream* stream) {
  PDF_REF_CALL(IAssetRef, loadFromStream(stream));
}
tResultCode CPDFAssetRef::XIAssetRef::getDisplayString(unsigned short** first, unsigned short** second) {
  PDF_REF_CALL(IAssetRef, getDisplayString(first, second));
}
tResultCode CPDFAssetRef::XIAssetRef::getAccess(int, IAssetAccess* hint, IAssetAccess** access) {
  PDF_REF_CALL(IAssetRef, getAccess(hint, access));
}
tResultCode CPDFAssetRef::XIAssetRef4::getAssetType(_GUID* type) { PDF_REF_CALL(IAssetRef4, getAssetType(type)); }

#undef PDF_REF_CALL

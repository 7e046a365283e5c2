// CPDFDocAssetAccess (PDFDocAssetAccess.h): a member of a PDF collection as
// an asset, and the document's access form of its embedded-document list.
// Relies on the document reader for the member's stream and parameters and
// on the components factory for the temporary file and its windows.

#include "PDFDocAssetAccess.h"

#include <new>

#include "CCthLockGuard.h"
#include "ModuleIdentity.h"
#include "PDFDoc.h"
#include "PDFUtils.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

namespace {

tResultCode handOut(const CXString& text, unsigned short** out) {
  return text.getNewUString(out) ? kcomSuccess : kcomFailure;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPDFDocAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(CPDFDocAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CPDFDocAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_INTERFACE_PART(CPDFDocAssetAccess, IID_IPDFDocumentAssetAccess, IPDFDocumentAssetAccess)
ORVAN_END_INTERFACE_MAP()

CPDFDocAssetAccess::CPDFDocAssetAccess() { increaseModuleUsage(__FILE__, __LINE__); }

CPDFDocAssetAccess::~CPDFDocAssetAccess() {
  m_dataStream = nullptr;
  if (m_doc) m_doc->ExternalRelease();
  decreaseModuleUsage(__FILE__, __LINE__);
}

int CPDFDocAssetAccess::createInstance(CPDFDoc* doc, const unsigned long long& id, const CXString& name,
                                       IAssetAccess** out) {
  *out = nullptr;
  if (!doc) return 0;
  CPDFDocAssetAccess* const access = new (std::nothrow) CPDFDocAssetAccess;
  if (!access) return 0;
  const bool made = access->initialize(doc, id, name) &&
                    access->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out)) == kcomSuccess;
  access->ExternalRelease();
  return made ? 1 : 0;
}

int CPDFDocAssetAccess::createInstance(CPDFDoc* doc, unsigned index, IAssetAccess** out) {
  *out = nullptr;
  CPDFDocEntry entry;
  if (!doc || !doc->getIndPDFDocument(index, &entry)) return 0;
  return createInstance(doc, entry.m_streamObjID, entry.getName(true), out);
}

int CPDFDocAssetAccess::initialize(CPDFDoc* doc, const unsigned long long& id, const CXString& name) {
  if (!doc) return 0;
  CEmbeddedFileParams params;
  if (doc->readEmbeddedFileParamsDict(id, &params)) {
    CPDFUtils::dateStringToDate(params.m_creationDate, &m_creationDate);
    CPDFUtils::dateStringToDate(params.m_modDate, &m_modificationDate);
  }
  doc->ExternalAddRef();
  m_doc = doc;
  m_objectID = id;
  m_name = name;
  return 1;
}

// ---- Names

tResultCode CPDFDocAssetAccess::getNameInContainer(unsigned short** name) { return handOut(m_name, name); }

tResultCode CPDFDocAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  *type = *creator = nullptr;
  const tResultCode typeResult = handOut(CXString("PDF "), type);
  if (typeResult != kcomSuccess) return typeResult;
  const tResultCode creatorResult = handOut(CXString("CARO"), creator);
  if (creatorResult != kcomSuccess) {
    uStringDispose(*type);
    *type = nullptr;
  }
  return creatorResult;
}

tResultCode CPDFDocAssetAccess::getFileNameExtension(unsigned short** extension) {
  const u32 length = m_name.length();
  u32 dot = length;
  for (u32 i = length; i > 0; --i) {
    if (m_name.charAt(i - 1) == '.') {
      dot = i - 1;
      break;
    }
  }
  return handOut(dot == length ? CXString() : m_name.substring(dot + 1, length - dot - 1), extension);
}

// ---- Data

tResultCode CPDFDocAssetAccess::getDataStream(int mode, IDataStream** stream) {
  *stream = nullptr;
  if (mode != 0 || !m_doc) return kcomFailure;
  CCthLockGuard<CCthSimpleLock> guard(m_dataLock);
  if (!guard.locked() || (!m_dataStream && makeDataStream() != kcomSuccess)) return kcomFailure;
  // Every caller gets a position of its own over the same decoded bytes.
  u64 size = 0;
  if (m_dataStream->getSize(&size) != kcomSuccess || createSubStreamInstance(m_dataStream, 0, size, stream) != kcomSuccess)
    return kcomFailure;
  return kcomSuccess;
}

tResultCode CPDFDocAssetAccess::makeDataStream() {
  CPDFStream decoded;
  if (!m_doc->readStream(m_objectID, &decoded)) return kcomFailure;
  CInterfacePtr<IDataStream> cache;
  if (createTempFileStreamInstance(&cache) != kcomSuccess) return kcomFailure;
  const u32 size = decoded.getSize();
  const unsigned char* bytes = size ? decoded.getDataPtr() : nullptr;
  const bool written = cache->setPos(0) == kcomSuccess && (!size || cache->write(bytes, size) == kcomSuccess);
  if (size) decoded.releaseDataPtr();
  // A half-written member is never handed out; its temporary file goes
  // with the stream.
  if (!written) return kcomFailure;
  m_dataStream = cache;
  return kcomSuccess;
}

// ---- Identity and dates

tResultCode CPDFDocAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  *same = 0;
  CInterfacePtr<IPDFDocumentAssetAccess> member;
  if (!other || other->QueryInterface(IID_IPDFDocumentAssetAccess, reinterpret_cast<void**>(&member)) != kcomSuccess)
    return kcomSuccess;
  unsigned long long otherID = 0;
  if (member->getDocumentObjID(&otherID) != kcomSuccess) return kcomFailure;
  if (otherID != m_objectID) return kcomSuccess;
  CInterfacePtr<IAssetAccessInAsset> inAsset;
  CInterfacePtr<IAssetAccess> otherHost, host;
  if (other->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)) != kcomSuccess ||
      inAsset->getHostAssetAccess(&otherHost) != kcomSuccess || getHostAssetAccess(&host) != kcomSuccess)
    return kcomFailure;
  return host->isSameAsset(otherHost, same) == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode CPDFDocAssetAccess::getAssetDates(unsigned* created, unsigned* modified) {
  if (m_creationDate && m_modificationDate) {
    if (created) *created = m_creationDate;
    if (modified) *modified = m_modificationDate;
    return kcomSuccess;
  }
  CInterfacePtr<IAssetAccess> host;
  if (getHostAssetAccess(&host) != kcomSuccess || host->getAssetDates(created, modified) != kcomSuccess)
    return kcomFailure;
  return kcomSuccess;
}

tResultCode CPDFDocAssetAccess::getHostAssetAccess(IAssetAccess** host) {
  *host = nullptr;
  return m_doc && m_doc->getAssetAccess(host) && *host ? kcomSuccess : kcomFailure;
}

tResultCode CPDFDocAssetAccess::getDocumentObjID(unsigned long long* id) {
  *id = m_objectID;
  return kcomSuccess;
}

// ---- The interface parts hand every call to the class.

#define PDF_MEMBER_CALL(Part, call)                \
  ORVAN_METHOD_PROLOGUE(CPDFDocAssetAccess, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CPDFDocAssetAccess, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CPDFDocAssetAccess, IAssetAccessInAsset)
ORVAN_IMPLEMENT_IUNKNOWN(CPDFDocAssetAccess, IPDFDocumentAssetAccess)

tResultCode CPDFDocAssetAccess::XIAssetAccess::getNameInContainer(unsigned short** name) {
  PDF_MEMBER_CALL(IAssetAccess, getNameInContainer(name));
}
tResultCode CPDFDocAssetAccess::XIAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  PDF_MEMBER_CALL(IAssetAccess, getMacFileInfo(type, creator));
}
tResultCode CPDFDocAssetAccess::XIAssetAccess::getFileNameExtension(unsigned short** extension) {
  PDF_MEMBER_CALL(IAssetAccess, getFileNameExtension(extension));
}
int CPDFDocAssetAccess::XIAssetAccess::hasDataStream() { return 0; }
tResultCode CPDFDocAssetAccess::XIAssetAccess::getDataStream(int mode, IDataStream** stream) {
  PDF_MEMBER_CALL(IAssetAccess, getDataStream(mode, stream));
}
tResultCode CPDFDocAssetAccess::XIAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  PDF_MEMBER_CALL(IAssetAccess, isSameAsset(other, same));
}
tResultCode CPDFDocAssetAccess::XIAssetAccess::getAssetDates(unsigned int* created, unsigned int* modified) {
  PDF_MEMBER_CALL(IAssetAccess, getAssetDates(created, modified));
}
tResultCode CPDFDocAssetAccess::XIAssetAccessInAsset::getHostAssetAccess(IAssetAccess** host) {
  PDF_MEMBER_CALL(IAssetAccessInAsset, getHostAssetAccess(host));
}
tResultCode CPDFDocAssetAccess::XIPDFDocumentAssetAccess::getDocumentObjID(unsigned long long* id) {
  PDF_MEMBER_CALL(IPDFDocumentAssetAccess, getDocumentObjID(id));
}

// A member is read only, and neither a container nor a place to make
// assets in.
tResultCode CPDFDocAssetAccess::XIAssetAccess::deleteAsset() { return kcomNotImplemented; }
tResultCode CPDFDocAssetAccess::XIAssetAccess::getContainer(IAssetAccess**) { return kcomNotImplemented; }
tResultCode CPDFDocAssetAccess::XIAssetAccess::openAssetParser(IAssetParser**) { return kcomNotImplemented; }
tResultCode CPDFDocAssetAccess::XIAssetAccess::createRelatedAsset(_GUID, int, IAssetAccess*, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CPDFDocAssetAccess::XIAssetAccess::copyFrom(IAssetAccess*) { return kcomNotImplemented; }
tResultCode CPDFDocAssetAccess::XIAssetAccess::getRsrcStream(int, IDataStream**) { return kcomNotImplemented; }
tResultCode CPDFDocAssetAccess::XIAssetAccess::showInContainer() { return kcomNotImplemented; }
tResultCode CPDFDocAssetAccess::XIAssetAccess::findRelatedAssetByName(_GUID, unsigned short*, IAssetAccess*,
                                                                      IAssetAccess**) {
  return kcomNotImplemented;
}

#undef PDF_MEMBER_CALL

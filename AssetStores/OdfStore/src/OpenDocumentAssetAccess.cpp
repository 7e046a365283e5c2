// COpenDocumentAssetAccess (OpenDocumentAssetAccess.h): a picture's names
// from its ZIP entry and the document's objects; the file itself is the
// entry's.

#include "OpenDocumentAssetAccess.h"

#include <new>

#include "ModuleIdentity.h"
#include "InterfaceQueries.h"
#include "OdfModuleStrings.h"
#include "OpenDocumentObjects.h"
#include "OpenDocumentUtils.h"
#include "uStringUtils.h"

namespace {

constexpr unsigned kUnnamedPictureString = 150;

tResultCode handOut(const CXString& text, unsigned short** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  return text.getNewUString(out) ? kcomSuccess : kcomFailure;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(COpenDocumentAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(COpenDocumentAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(COpenDocumentAssetAccess, IID_IAssetAccess2, IAssetAccess2)
ORVAN_INTERFACE_PART(COpenDocumentAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_INTERFACE_PART(COpenDocumentAssetAccess, IID_IOpenDocumentAssetAccess, IOpenDocumentAssetAccess)
ORVAN_END_INTERFACE_MAP()

COpenDocumentAssetAccess::COpenDocumentAssetAccess() { increaseModuleUsage(__FILE__, __LINE__); }

COpenDocumentAssetAccess::~COpenDocumentAssetAccess() { decreaseModuleUsage(__FILE__, __LINE__); }

void COpenDocumentAssetAccess::OnFinalRelease() {
  m_entry = nullptr;
  m_zipEntry = nullptr;
  COrvanTarget::OnFinalRelease();
}

// ---- Making an access

template <class Init>
int COpenDocumentAssetAccess::create(const Init& init, IAssetAccess** out) {
  if (!out) return 0;
  *out = nullptr;
  COpenDocumentAssetAccess* const access = new (std::nothrow) COpenDocumentAssetAccess;
  if (!access) {
    odfOutOfMemory();
    return 0;
  }
  const bool made = init(access) &&
                    access->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out)) == kcomSuccess;
  access->ExternalRelease();
  return made ? 1 : 0;
}

int COpenDocumentAssetAccess::createOpenDocumentAssetAccess(IAssetAccess* entry, const unsigned short* name,
                                                            unsigned objectID, IAssetAccess** out) {
  return create([&](COpenDocumentAssetAccess* access) { return access->initialize(entry, name, objectID); }, out);
}

int COpenDocumentAssetAccess::createOpenDocumentAssetAccess(IAssetAccess* entry, const CODFObjectList& objects,
                                                            unsigned objectID, IAssetAccess** out) {
  return create([&](COpenDocumentAssetAccess* access) { return access->initialize(entry, objects, objectID); },
                out);
}

int COpenDocumentAssetAccess::takeEntry(IAssetAccess* entry) {
  m_entry = nullptr;
  m_zipEntry = nullptr;
  if (!entry || entry->QueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(&m_entry)) != kcomSuccess ||
      entry->QueryInterface(IID_IZipAssetAccess, reinterpret_cast<void**>(&m_zipEntry)) != kcomSuccess) {
    m_entry = nullptr;
    m_zipEntry = nullptr;
    return 0;
  }
  return 1;
}

int COpenDocumentAssetAccess::initialize(IAssetAccess* entry, const CODFObjectList& objects, unsigned objectID) {
  m_objectID = objectID;
  m_updated = 1;
  return takeEntry(entry) && setNames(objects);
}

int COpenDocumentAssetAccess::initialize(IAssetAccess* entry, const unsigned short* name, unsigned objectID) {
  if (!takeEntry(entry)) return 0;
  const int named = takeText([&](unsigned short** out) { return m_entry->getNameInContainer(out); },
                             &m_nameInContainer);
  m_nameInDocument = name ? CXString(name) : CXString();
  m_objectID = objectID;
  m_updated = 0;
  return named;
}

int COpenDocumentAssetAccess::setNames(const CODFObjectList& objects) {
  if (!m_entry) return 0;
  CXString path;
  if (!takeText([&](unsigned short** out) { return m_entry->getNameInContainer(out); }, &m_nameInContainer) ||
      !takeText([&](unsigned short** out) { return m_zipEntry->getPathname(out); }, &path)) {
    return 0;
  }
  CXString name;
  if (getObjectName(objects, path, &name)) m_nameInDocument = name;
  return 1;
}

// ---- Names

tResultCode COpenDocumentAssetAccess::getNameInContainer(unsigned short** name) {
  return handOut(m_nameInContainer, name);
}

tResultCode COpenDocumentAssetAccess::getAssetOriginalName(unsigned short** name) {
  if (!m_nameInDocument.isEmpty()) return handOut(m_nameInDocument, name);
  CXString numbered;
  if (numbered.Format(odfModuleString(kUnnamedPictureString), int(m_objectID + 1)) < 0) return kcomFailure;
  return handOut(numbered, name);
}

tResultCode COpenDocumentAssetAccess::getNameInDocument(unsigned short** name) {
  return handOut(m_nameInDocument, name);
}

tResultCode COpenDocumentAssetAccess::getObjectID(unsigned* id) {
  if (!id) return kcomFailure;
  *id = m_objectID;
  return kcomSuccess;
}

tResultCode COpenDocumentAssetAccess::getHostName(unsigned short** name) {
  if (!name) return kcomFailure;
  *name = nullptr;
  CInterfacePtr<IAssetAccess> host;
  if (getHostAssetAccess(&host) != kcomSuccess || !host) return kcomFailure;
  return host->getNameInContainer(name);
}

// ---- The package

tResultCode COpenDocumentAssetAccess::getHostAssetAccess(IAssetAccess** host) {
  if (!host) return kcomFailure;
  *host = nullptr;
  return m_zipEntry ? m_zipEntry->getHostAsset(host) : kcomFailure;
}

tResultCode COpenDocumentAssetAccess::getZipAssetAccess(IZipAssetAccess** entry) {
  if (!entry || !m_zipEntry) return kcomFailure;
  m_zipEntry->AddRef();
  *entry = m_zipEntry;
  return kcomSuccess;
}

tResultCode COpenDocumentAssetAccess::needsUpdate(int* needs) {
  if (!needs) return kcomFailure;
  *needs = m_updated ? 0 : 1;
  return kcomSuccess;
}

tResultCode COpenDocumentAssetAccess::update(const CODFObjectList& objects) {
  if (setNames(objects)) m_updated = 1;
  return m_updated ? kcomSuccess : kcomFailure;
}

tResultCode COpenDocumentAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  CInterfacePtr<IOpenDocumentAssetAccess> picture;
  CInterfacePtr<IAssetAccessInAsset> contained;
  if (!other || !same ||
      other->QueryInterface(IID_IOpenDocumentAssetAccess, reinterpret_cast<void**>(&picture)) != kcomSuccess ||
      other->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&contained)) != kcomSuccess) {
    return kcomFailure;
  }
  CXString otherName;
  if (!takeText([&](unsigned short** out) { return other->getNameInContainer(out); }, &otherName)) {
    return kcomFailure;
  }
  if (!otherName.equals(m_nameInContainer, kStringCompareExact)) {
    *same = 0;
    return kcomSuccess;
  }
  CInterfacePtr<IAssetAccess> host, otherHost;
  if (getHostAssetAccess(&host) != kcomSuccess || !host || contained->getHostAssetAccess(&otherHost) != kcomSuccess ||
      !otherHost || host->isSameAsset(otherHost, same) != kcomSuccess) {
    return kcomFailure;
  }
  return kcomSuccess;
}

// ---- The interface parts hand every call to the class or the entry.

#define ODF_ACCESS_CALL(Part, call)                      \
  ORVAN_METHOD_PROLOGUE(COpenDocumentAssetAccess, Part); \
  return pThis->call

#define ODF_ENTRY_CALL(call)                                     \
  ORVAN_METHOD_PROLOGUE(COpenDocumentAssetAccess, IAssetAccess); \
  return pThis->m_entry ? pThis->m_entry->call : kcomFailure

ORVAN_IMPLEMENT_IUNKNOWN(COpenDocumentAssetAccess, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(COpenDocumentAssetAccess, IAssetAccess2)
ORVAN_IMPLEMENT_IUNKNOWN(COpenDocumentAssetAccess, IAssetAccessInAsset)
ORVAN_IMPLEMENT_IUNKNOWN(COpenDocumentAssetAccess, IOpenDocumentAssetAccess)

tResultCode COpenDocumentAssetAccess::XIAssetAccess::getNameInContainer(unsigned short** name) {
  ODF_ACCESS_CALL(IAssetAccess, getNameInContainer(name));
}
tResultCode COpenDocumentAssetAccess::XIAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  ODF_ENTRY_CALL(getMacFileInfo(type, creator));
}
tResultCode COpenDocumentAssetAccess::XIAssetAccess::getFileNameExtension(unsigned short** extension) {
  ODF_ENTRY_CALL(getFileNameExtension(extension));
}
tResultCode COpenDocumentAssetAccess::XIAssetAccess::getContainer(IAssetAccess** container) {
  ODF_ENTRY_CALL(getContainer(container));
}
tResultCode COpenDocumentAssetAccess::XIAssetAccess::getDataStream(int mode, IDataStream** stream) {
  ODF_ENTRY_CALL(getDataStream(mode, stream));
}
tResultCode COpenDocumentAssetAccess::XIAssetAccess::getRsrcStream(int mode, IDataStream** stream) {
  ODF_ENTRY_CALL(getRsrcStream(mode, stream));
}
tResultCode COpenDocumentAssetAccess::XIAssetAccess::getAssetDates(unsigned int* created, unsigned int* modified) {
  ODF_ENTRY_CALL(getAssetDates(created, modified));
}
tResultCode COpenDocumentAssetAccess::XIAssetAccess::showInContainer() { ODF_ENTRY_CALL(showInContainer()); }
// A picture always has its data, held by its entry.
int COpenDocumentAssetAccess::XIAssetAccess::hasDataStream() { return kcomSuccess; }
tResultCode COpenDocumentAssetAccess::XIAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  ODF_ACCESS_CALL(IAssetAccess, isSameAsset(other, same));
}
// A picture is a member of its package: it is neither changed nor a
// container of assets of its own.
tResultCode COpenDocumentAssetAccess::XIAssetAccess::deleteAsset() { return kcomNotImplemented; }
tResultCode COpenDocumentAssetAccess::XIAssetAccess::openAssetParser(IAssetParser**) { return kcomNotImplemented; }
tResultCode COpenDocumentAssetAccess::XIAssetAccess::createRelatedAsset(_GUID, int, IAssetAccess*, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode COpenDocumentAssetAccess::XIAssetAccess::copyFrom(IAssetAccess*) { return kcomNotImplemented; }
tResultCode COpenDocumentAssetAccess::XIAssetAccess::findRelatedAssetByName(_GUID, unsigned short*, IAssetAccess*,
                                                                            IAssetAccess**) {
  return kcomNotImplemented;
}

tResultCode COpenDocumentAssetAccess::XIAssetAccess2::getAssetOriginalName(unsigned short** name) {
  ODF_ACCESS_CALL(IAssetAccess2, getAssetOriginalName(name));
}
tResultCode COpenDocumentAssetAccess::XIAssetAccess2::moveFrom(IAssetAccess*) { return kcomNotImplemented; }

tResultCode COpenDocumentAssetAccess::XIAssetAccessInAsset::getHostAssetAccess(IAssetAccess** host) {
  ODF_ACCESS_CALL(IAssetAccessInAsset, getHostAssetAccess(host));
}

tResultCode COpenDocumentAssetAccess::XIOpenDocumentAssetAccess::getObjectID(unsigned* id) {
  ODF_ACCESS_CALL(IOpenDocumentAssetAccess, getObjectID(id));
}
tResultCode COpenDocumentAssetAccess::XIOpenDocumentAssetAccess::getNameInDocument(unsigned short** name) {
  ODF_ACCESS_CALL(IOpenDocumentAssetAccess, getNameInDocument(name));
}
tResultCode COpenDocumentAssetAccess::XIOpenDocumentAssetAccess::getHostName(unsigned short** name) {
  ODF_ACCESS_CALL(IOpenDocumentAssetAccess, getHostName(name));
}
tResultCode COpenDocumentAssetAccess::XIOpenDocumentAssetAccess::getZipAssetAccess(IZipAssetAccess** entry) {
  ODF_ACCESS_CALL(IOpenDocumentAssetAccess, getZipAssetAccess(entry));
}
tResultCode COpenDocumentAssetAccess::XIOpenDocumentAssetAccess::needsUpdate(int* needs) {
  ODF_ACCESS_CALL(IOpenDocumentAssetAccess, needsUpdate(needs));
}
tResultCode COpenDocumentAssetAccess::XIOpenDocumentAssetAccess::update(const CODFObjectList& objects) {
  ODF_ACCESS_CALL(IOpenDocumentAssetAccess, update(objects));
}

#undef ODF_ENTRY_CALL
#undef ODF_ACCESS_CALL

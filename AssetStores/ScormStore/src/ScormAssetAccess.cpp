// CSCORMAssetAccess (ScormAssetAccess.h): an item's names from its record,
// its file from its entry inside the package.

#include "ScormAssetAccess.h"

#include <new>

#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "ScormModuleStrings.h"
#include "ScormPackagePaths.h"
#include "ScormReader.h"
#include "uStringUtils.h"

namespace {

tResultCode handOut(const CXString& text, unsigned short** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  return text.getNewUString(out) ? kcomSuccess : kcomFailure;
}

CXString lastNameOf(const CXString& path) {
  const int32 slash = path.lastIndexOf('/');
  return slash < 0 ? path : path.substring(u32(slash) + 1, path.length() - u32(slash) - 1);
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CSCORMAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(CSCORMAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CSCORMAssetAccess, IID_IAssetAccess2, IAssetAccess2)
ORVAN_INTERFACE_PART(CSCORMAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_INTERFACE_PART(CSCORMAssetAccess, IID_ISCORMAssetAccess, ISCORMAssetAccess)
ORVAN_END_INTERFACE_MAP()

CSCORMAssetAccess::CSCORMAssetAccess() { increaseModuleUsage(__FILE__, __LINE__); }

CSCORMAssetAccess::~CSCORMAssetAccess() { decreaseModuleUsage(__FILE__, __LINE__); }

void CSCORMAssetAccess::OnFinalRelease() {
  m_entry = nullptr;
  m_host = nullptr;
  COrvanTarget::OnFinalRelease();
}

// ---- Making an item

int CSCORMAssetAccess::createInstance(IAssetAccess* host, const CSCORMInfo& info, IArchiveAssetStore* archive,
                                      IAssetAccess** out) {
  if (!out) return 0;
  *out = nullptr;
  CSCORMAssetAccess* const item = new (std::nothrow) CSCORMAssetAccess;
  if (!item) return scormOutOfMemory();
  const bool made = item->initialize(host, info, archive) &&
                    item->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out)) == kcomSuccess;
  item->ExternalRelease();
  return made ? 1 : 0;
}

int CSCORMAssetAccess::createInstance(IAssetAccess* host, const unsigned short* path, tSCORMType kind,
                                      IArchiveAssetStore* archive, IAssetAccess** out) {
  CSCORMInfo info;
  info.type = kind;
  if (path) info.path = CXString(path);
  return createInstance(host, info, archive, out);
}

int CSCORMAssetAccess::initialize(IAssetAccess* host, const CSCORMInfo& info, IArchiveAssetStore* archive) {
  m_host = partOf<IAssetAccess>(host, IID_IAssetAccess);
  if (!m_host) return 0;
  m_info = info;
  m_info.updateType();
  m_needsRefresh = true;
  if (m_info.path.isEmpty()) return 1;
  return openInPackage(m_host, m_info.path, archive, &m_entry);
}

// ---- Names

tResultCode CSCORMAssetAccess::getNameInContainer(unsigned short** name) {
  if (m_info.path.isEmpty()) return getAssetOriginalName(name);
  return handOut(m_info.path, name);
}

tResultCode CSCORMAssetAccess::getAssetOriginalName(unsigned short** name) {
  if (!m_info.path.isEmpty()) return handOut(lastNameOf(m_info.path), name);
  if (!m_info.identifier.isEmpty()) return handOut(m_info.identifier, name);
  return handOut(scormPackageLabel(), name);
}

tResultCode CSCORMAssetAccess::getAssetDates(unsigned* created, unsigned* modified) {
  IAssetAccess* const dated = m_entry ? static_cast<IAssetAccess*>(m_entry) : static_cast<IAssetAccess*>(m_host);
  return dated ? dated->getAssetDates(created, modified) : kcomFailure;
}

tResultCode CSCORMAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  if (!other || !same || !partOf<ISCORMAssetAccess>(other, IID_ISCORMAssetAccess) || !m_host) return kcomFailure;
  CXString otherName;
  if (!takeText([&](unsigned short** out) { return other->getNameInContainer(out); }, &otherName) ||
      otherName != m_info.path) {
    return kcomFailure;
  }
  CInterfacePtr<IAssetAccess> container;
  int answer = 0;
  if (other->getContainer(&container) != kcomSuccess || !container ||
      m_host->isSameAsset(container, &answer) != kcomSuccess) {
    return kcomFailure;
  }
  *same = answer;
  return kcomSuccess;
}

tResultCode CSCORMAssetAccess::getHostAssetAccess(IAssetAccess** host) {
  if (!host) return kcomFailure;
  *host = nullptr;
  if (!m_host) return kcomFailure;
  m_host->AddRef();
  *host = m_host;
  return kcomSuccess;
}

// ---- The record

tResultCode CSCORMAssetAccess::getIdentifier(CXString* identifier) {
  if (!identifier) return kcomFailure;
  *identifier = m_info.identifier;
  return kcomSuccess;
}

tResultCode CSCORMAssetAccess::getLocalPath(unsigned short** path) { return handOut(m_info.path, path); }

tResultCode CSCORMAssetAccess::getType(tSCORMType* type) {
  if (!type) return kcomFailure;
  *type = m_info.type;
  return kcomSuccess;
}

tResultCode CSCORMAssetAccess::getInfo(CSCORMInfo* info) {
  if (!info) return kcomFailure;
  // A file of the package may be a page document, whose pages or sources
  // are the item's own; it is read once, whatever it turns out to be.
  if (m_needsRefresh && m_entry) {
    CSCORMInfo document;
    if (getSCORMInfo(m_entry, m_info.path, 0, &document)) m_info = document;
    m_needsRefresh = false;
  }
  *info = m_info;
  return kcomSuccess;
}

// ---- The interface parts hand every call to the class or the entry.

#define SCORM_ITEM_CALL(Part, call)               \
  ORVAN_METHOD_PROLOGUE(CSCORMAssetAccess, Part); \
  return pThis->call

#define SCORM_ENTRY_CALL(call, without)                   \
  ORVAN_METHOD_PROLOGUE(CSCORMAssetAccess, IAssetAccess); \
  return pThis->m_entry ? pThis->m_entry->call : without

ORVAN_IMPLEMENT_IUNKNOWN(CSCORMAssetAccess, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CSCORMAssetAccess, IAssetAccess2)
ORVAN_IMPLEMENT_IUNKNOWN(CSCORMAssetAccess, IAssetAccessInAsset)
ORVAN_IMPLEMENT_IUNKNOWN(CSCORMAssetAccess, ISCORMAssetAccess)

tResultCode CSCORMAssetAccess::XIAssetAccess::getNameInContainer(unsigned short** name) {
  SCORM_ITEM_CALL(IAssetAccess, getNameInContainer(name));
}
tResultCode CSCORMAssetAccess::XIAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  SCORM_ENTRY_CALL(getMacFileInfo(type, creator), kcomNotImplemented);
}
tResultCode CSCORMAssetAccess::XIAssetAccess::getFileNameExtension(unsigned short** extension) {
  SCORM_ENTRY_CALL(getFileNameExtension(extension), kcomNotImplemented);
}
tResultCode CSCORMAssetAccess::XIAssetAccess::getContainer(IAssetAccess** container) {
  SCORM_ITEM_CALL(IAssetAccess, getHostAssetAccess(container));
}
// Every item is a plain file to the managers, a resource without a file
// of its own too.
int CSCORMAssetAccess::XIAssetAccess::hasDataStream() { return kcomSuccess; }
tResultCode CSCORMAssetAccess::XIAssetAccess::getDataStream(int mode, IDataStream** stream) {
  SCORM_ENTRY_CALL(getDataStream(mode, stream), kcomFailure);
}
tResultCode CSCORMAssetAccess::XIAssetAccess::getRsrcStream(int mode, IDataStream** stream) {
  SCORM_ENTRY_CALL(getRsrcStream(mode, stream), kcomFailure);
}
tResultCode CSCORMAssetAccess::XIAssetAccess::getAssetDates(unsigned int* created, unsigned int* modified) {
  SCORM_ITEM_CALL(IAssetAccess, getAssetDates(created, modified));
}
tResultCode CSCORMAssetAccess::XIAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  SCORM_ITEM_CALL(IAssetAccess, isSameAsset(other, same));
}
// An item is a part of its package: it is neither changed nor a container.
tResultCode CSCORMAssetAccess::XIAssetAccess::deleteAsset() { return kcomNotImplemented; }
tResultCode CSCORMAssetAccess::XIAssetAccess::openAssetParser(IAssetParser**) { return kcomNotImplemented; }
tResultCode CSCORMAssetAccess::XIAssetAccess::createRelatedAsset(_GUID, int, IAssetAccess*, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CSCORMAssetAccess::XIAssetAccess::copyFrom(IAssetAccess*) { return kcomNotImplemented; }
tResultCode CSCORMAssetAccess::XIAssetAccess::showInContainer() { return kcomNotImplemented; }
tResultCode CSCORMAssetAccess::XIAssetAccess::findRelatedAssetByName(_GUID, unsigned short*, IAssetAccess*,
                                                                     IAssetAccess**) {
  return kcomNotImplemented;
}

tResultCode CSCORMAssetAccess::XIAssetAccess2::getAssetOriginalName(unsigned short** name) {
  SCORM_ITEM_CALL(IAssetAccess2, getAssetOriginalName(name));
}
tResultCode CSCORMAssetAccess::XIAssetAccess2::moveFrom(IAssetAccess*) { return kcomNotImplemented; }

tResultCode CSCORMAssetAccess::XIAssetAccessInAsset::getHostAssetAccess(IAssetAccess** host) {
  SCORM_ITEM_CALL(IAssetAccessInAsset, getHostAssetAccess(host));
}

tResultCode CSCORMAssetAccess::XISCORMAssetAccess::getIdentifier(CXString* identifier) {
  SCORM_ITEM_CALL(ISCORMAssetAccess, getIdentifier(identifier));
}
tResultCode CSCORMAssetAccess::XISCORMAssetAccess::getLocalPath(unsigned short** path) {
  SCORM_ITEM_CALL(ISCORMAssetAccess, getLocalPath(path));
}
tResultCode CSCORMAssetAccess::XISCORMAssetAccess::getType(tSCORMType* type) {
  SCORM_ITEM_CALL(ISCORMAssetAccess, getType(type));
}
tResultCode CSCORMAssetAccess::XISCORMAssetAccess::getInfo(CSCORMInfo* info) {
  SCORM_ITEM_CALL(ISCORMAssetAccess, getInfo(info));
}

#undef SCORM_ENTRY_CALL
#undef SCORM_ITEM_CALL

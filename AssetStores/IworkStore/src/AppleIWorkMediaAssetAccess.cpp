// CAppleIWorkMediaAssetAccess (AppleIWorkMediaAssetAccess.h): the file is
// the entry's; the names and the host are the access's own.

#include "AppleIWorkMediaAssetAccess.h"

#include <new>

#include "IWorkModuleStrings.h"
#include "InterfaceQueries.h"
#include "ModuleIdentity.h"

namespace {

// The numbered name of a media file without a display name, by type.
unsigned numberedNameString(tIWorkMediaType type) {
  // The result is a module string number, and 0 means that the type has no name pattern, which
  // getAssetOriginalName tests before it formats. The numbers are not consecutive: 402 is the page
  // text of CAppleIWorkPageAssetRef.
  switch (type) {
    case kiWorkMediaNone:
      return 405;
    case kiWorkMediaImage:
      return 401;
    case kiWorkMediaMovie:
      return 403;
    case kiWorkMediaSoundtrack:
      return 404;
    default:
      return 0;
  }
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CAppleIWorkMediaAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(CAppleIWorkMediaAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CAppleIWorkMediaAssetAccess, IID_IAssetAccess2, IAssetAccess2)
ORVAN_INTERFACE_PART(CAppleIWorkMediaAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_INTERFACE_PART(CAppleIWorkMediaAssetAccess, IID_IAppleIWorkMediaAssetAccess, IAppleIWorkMediaAssetAccess)
ORVAN_END_INTERFACE_MAP()

CAppleIWorkMediaAssetAccess::CAppleIWorkMediaAssetAccess() { increaseModuleUsage(__FILE__, __LINE__); }

CAppleIWorkMediaAssetAccess::~CAppleIWorkMediaAssetAccess() { decreaseModuleUsage(__FILE__, __LINE__); }

// Both references are dropped before the base class ends the release, and no member is touched
// after that call.
void CAppleIWorkMediaAssetAccess::OnFinalRelease() {
  m_entry = nullptr;
  m_host = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CAppleIWorkMediaAssetAccess::createInstance(IAssetAccess* entry, IAssetAccess* host, const CXString& displayName,
                                                unsigned objectID, tIWorkMediaType type, IAssetAccess** out) {
  // Without `out` there is nowhere to put the result, so nothing is created. Once it is cleared,
  // the later failures leave the caller with null.
  if (!out) return 0;
  *out = nullptr;
  CAppleIWorkMediaAssetAccess* const access = new (std::nothrow) CAppleIWorkMediaAssetAccess;
  if (!access) {
    iworkOutOfMemory();
    return 0;
  }
  // The query runs only after a successful initialize, so a half-filled access is never handed
  // out.
  const bool made = access->initialize(entry, host, displayName, objectID, type) &&
                    access->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out)) == kcomSuccess;
  // Gives up the creation reference on both paths. After success the reference in `out` keeps the
  // access alive; after a failure this release ends it, so no separate cleanup is needed.
  access->ExternalRelease();
  return made ? 1 : 0;
}

int CAppleIWorkMediaAssetAccess::initialize(IAssetAccess* entry, IAssetAccess* host, const CXString& displayName,
                                            unsigned objectID, tIWorkMediaType type) {
  // Both arguments are asked for IAssetAccess instead of being stored as passed. If one of them
  // does not offer it, the other member may already be set; createInstance then releases the whole
  // access, which drops it.
  m_entry = partOf<IAssetAccess>(entry, IID_IAssetAccess);
  m_host = partOf<IAssetAccess>(host, IID_IAssetAccess);
  if (!m_entry || !m_host) return 0;
  m_displayName = displayName;
  m_objectID = objectID;
  m_type = type;
  return 1;
}

tResultCode CAppleIWorkMediaAssetAccess::getAssetOriginalName(unsigned short** name) {
  // A display name wins over the type and the number. Without one, object ID 4 of an image is
  // formatted with string 401 and the number 5, since IDs count from 0 and names from 1. A type
  // without a pattern skips Format and hands out an empty text, which is not a failure here.
  if (!m_displayName.isEmpty()) return iworkHandOutText(m_displayName, name);
  const unsigned string = numberedNameString(m_type);
  CXString numbered;
  if (string && numbered.Format(iworkModuleString(string), int(m_objectID + 1)) < 0) return kcomFailure;
  return iworkHandOutText(numbered, name);
}

tResultCode CAppleIWorkMediaAssetAccess::getHostAssetAccess(IAssetAccess** host) {
  if (!host) return kcomFailure;
  *host = nullptr;
  // The query gives the caller a reference of its own, to be released by the caller. A null host
  // fails instead of being called.
  return m_host ? m_host->QueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(host)) : kcomFailure;
}

tResultCode CAppleIWorkMediaAssetAccess::getObjectID(unsigned* id) {
  // Hands out the ID as it was given to createInstance, without the 1 that the numbered name adds.
  if (!id) return kcomFailure;
  *id = m_objectID;
  return kcomSuccess;
}

tResultCode CAppleIWorkMediaAssetAccess::getMediaType(tIWorkMediaType* type) {
  if (!type) return kcomFailure;
  *type = m_type;
  return kcomSuccess;
}

// ---- The interface parts hand every call to the class or the entry.

#define IWORK_MEDIA_CALL(Part, call)                        \
  ORVAN_METHOD_PROLOGUE(CAppleIWorkMediaAssetAccess, Part); \
  return pThis->call

// Forwards to the entry and returns its result unchanged. The null test covers an access whose
// entry is not set or already dropped. The part is fixed to IAssetAccess because the methods that
// forward to the entry belong to that interface.
#define IWORK_ENTRY_CALL(call)                                      \
  ORVAN_METHOD_PROLOGUE(CAppleIWorkMediaAssetAccess, IAssetAccess); \
  return pThis->m_entry ? pThis->m_entry->call : kcomFailure

// Each part is an interface object of its own inside the access, so each needs its own IUnknown
// methods.
ORVAN_IMPLEMENT_IUNKNOWN(CAppleIWorkMediaAssetAccess, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CAppleIWorkMediaAssetAccess, IAssetAccess2)
ORVAN_IMPLEMENT_IUNKNOWN(CAppleIWorkMediaAssetAccess, IAssetAccessInAsset)
ORVAN_IMPLEMENT_IUNKNOWN(CAppleIWorkMediaAssetAccess, IAppleIWorkMediaAssetAccess)

tResultCode CAppleIWorkMediaAssetAccess::XIAssetAccess::getNameInContainer(unsigned short** name) {
  // This is the file's name within the package, as the entry reports it; the document's display
  // name comes from getAssetOriginalName.
  IWORK_ENTRY_CALL(getNameInContainer(name));
}
tResultCode CAppleIWorkMediaAssetAccess::XIAssetAccess::getMacFileInfo(unsigned short** type,
                                                                       unsigned short** creator) {
  IWORK_ENTRY_CALL(getMacFileInfo(type, creator));
}
tResultCode CAppleIWorkMediaAssetAccess::XIAssetAccess::getFileNameExtension(unsigned short** extension) {
  IWORK_ENTRY_CALL(getFileNameExtension(extension));
}
tResultCode CAppleIWorkMediaAssetAccess::XIAssetAccess::getContainer(IAssetAccess** container) {
  // Answers with the host, not with the entry's own container: a caller walking upwards gets from
  // a picture to the document or page, not to the folder or archive that holds the file.
  // IAssetAccessInAsset gives the same answer.
  IWORK_MEDIA_CALL(IAssetAccess, getHostAssetAccess(container));
}
tResultCode CAppleIWorkMediaAssetAccess::XIAssetAccess::getDataStream(int mode, IDataStream** stream) {
  IWORK_ENTRY_CALL(getDataStream(mode, stream));
}
tResultCode CAppleIWorkMediaAssetAccess::XIAssetAccess::getRsrcStream(int mode, IDataStream** stream) {
  IWORK_ENTRY_CALL(getRsrcStream(mode, stream));
}
tResultCode CAppleIWorkMediaAssetAccess::XIAssetAccess::getAssetDates(unsigned int* created, unsigned int* modified) {
  IWORK_ENTRY_CALL(getAssetDates(created, modified));
}
tResultCode CAppleIWorkMediaAssetAccess::XIAssetAccess::showInContainer() { IWORK_ENTRY_CALL(showInContainer()); }
tResultCode CAppleIWorkMediaAssetAccess::XIAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  // The entry makes the comparison, so this access's display name, object ID, type and host play
  // no part in it.
  IWORK_ENTRY_CALL(isSameAsset(other, same));
}
// A media file always has its data, held by its entry.
int CAppleIWorkMediaAssetAccess::XIAssetAccess::hasDataStream() { return kcomSuccess; }
// A media file is a member of its package: it is neither changed nor a
// container of assets of its own.
tResultCode CAppleIWorkMediaAssetAccess::XIAssetAccess::deleteAsset() { return kcomNotImplemented; }
// The output pointer is left as it was, here and in the other unimplemented methods that have one,
// so a caller must go by the result code.
tResultCode CAppleIWorkMediaAssetAccess::XIAssetAccess::openAssetParser(IAssetParser**) { return kcomNotImplemented; }
tResultCode CAppleIWorkMediaAssetAccess::XIAssetAccess::createRelatedAsset(_GUID, int, IAssetAccess*,
                                                                           IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CAppleIWorkMediaAssetAccess::XIAssetAccess::copyFrom(IAssetAccess*) { return kcomNotImplemented; }
tResultCode CAppleIWorkMediaAssetAccess::XIAssetAccess::findRelatedAssetByName(_GUID, unsigned short*, IAssetAccess*,
                                                                               IAssetAccess**) {
  return kcomNotImplemented;
}

tResultCode CAppleIWorkMediaAssetAccess::XIAssetAccess2::getAssetOriginalName(unsigned short** name) {
  // Goes to the class rather than the entry, since the entry does not know the name that the
  // document gives the file.
  IWORK_MEDIA_CALL(IAssetAccess2, getAssetOriginalName(name));
}
tResultCode CAppleIWorkMediaAssetAccess::XIAssetAccess2::moveFrom(IAssetAccess*) { return kcomNotImplemented; }

tResultCode CAppleIWorkMediaAssetAccess::XIAssetAccessInAsset::getHostAssetAccess(IAssetAccess** host) {
  IWORK_MEDIA_CALL(IAssetAccessInAsset, getHostAssetAccess(host));
}

tResultCode CAppleIWorkMediaAssetAccess::XIAppleIWorkMediaAssetAccess::getObjectID(unsigned int* id) {
  IWORK_MEDIA_CALL(IAppleIWorkMediaAssetAccess, getObjectID(id));
}
tResultCode CAppleIWorkMediaAssetAccess::XIAppleIWorkMediaAssetAccess::getMediaType(tIWorkMediaType* type) {
  IWORK_MEDIA_CALL(IAppleIWorkMediaAssetAccess, getMediaType(type));
}

#undef IWORK_ENTRY_CALL
#undef IWORK_MEDIA_CALL

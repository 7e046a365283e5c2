// CURLAssetAccess (URLAssetAccess.h): making accesses, the data through a
// temporary file, folders and their new entries, and check-out and check-in
// through WebDAV locks. No path deletes a remote file before its
// replacement is on the server.

#include "URLAssetAccess.h"

#include <new>

#include <string>

#include "CFTPSession.h"
#include "CFTPStream.h"
#include "CHTTPParser.h"
#include "CHTTPSession.h"
#include "IFileRef.h"
#include "URLAssetParser.h"
#include "UrlStackErrors.h"
#include "UrlStore.h"
#include "UrlStoreErrors.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "oslSystemLog.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "uisString.h"
#include "ummHandles.h"
#include "utlMacTypes.h"

namespace {

// The plain name and the counters 1 to 4998.
constexpr int kMaxNameAttempts = 4999;
// The system log's event whose text is its one parameter.
constexpr int kFreeTextEvent = 284;
// What a WebDAV server answers an UNLOCK of a lock it does not hold.
constexpr unsigned short kHTTPStatusConflict = 409;
constexpr unsigned short kHTTPStatusPreconditionFailed = 412;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CURLAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(CURLAssetAccess, IID_IURLAssetAccess, IURLAssetAccess)
ORVAN_INTERFACE_PART(CURLAssetAccess, IID_IURLAssetAccess2, IURLAssetAccess2)
ORVAN_INTERFACE_PART(CURLAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CURLAssetAccess, IID_IAssetAccessVersions, IAssetAccessVersions)
ORVAN_INTERFACE_PART(CURLAssetAccess, IID_IURLAssetFileInfo, IURLAssetFileInfo)
ORVAN_END_INTERFACE_MAP()

CURLAssetAccess::CURLAssetAccess() = default;
CURLAssetAccess::~CURLAssetAccess() = default;

tResultCode CURLAssetAccess::make(CUrlStore* store, IOptions* options, unsigned flags,
                                  PtrReference<CURLConnector>& connector, CURLAssetAccess** out) {
  *out = new (std::nothrow) CURLAssetAccess;
  if (!*out) return urlStoreError(kurlBaseErrOutOfMemory);
  (*out)->m_store = store;
  if (store) store->ExternalAddRef();
  (*out)->m_options = options;
  (*out)->m_flags = flags;
  (*out)->m_connector = connector;
  return kcomSuccess;
}

tResultCode CURLAssetAccess::handOut(IAssetAccess** out) {
  const tResultCode result = ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out));
  ExternalRelease();
  return result == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode CURLAssetAccess::openURL(CUrlStore* store, IOptions* options, PtrReference<CURLConnector>& connector,
                                     PtrReference<CFileInfo>& info, IAssetAccess** out) {
  *out = nullptr;
  if (!connector || !info || !connector->open(info)) return kcomFailure;
  return createURLAssetAccess(store, options, connector, info, out);
}

tResultCode CURLAssetAccess::createURLAssetAccess(CUrlStore* store, IOptions* options,
                                                  PtrReference<CURLConnector>& connector, PtrReference<CFileInfo>& info,
                                                  IAssetAccess** out) {
  *out = nullptr;
  CURLAssetAccess* access = nullptr;
  if (make(store, options, 0, connector, &access) != kcomSuccess) return kcomFailure;
  access->m_info = info;
  return access->handOut(out);
}

tResultCode CURLAssetAccess::createURLAssetAccess(CUrlStore* store, IOptions* options, unsigned flags,
                                                  PtrReference<CURLConnector>& connector, const CXString* url,
                                                  IAssetAccess** out) {
  *out = nullptr;
  CURLAssetAccess* access = nullptr;
  if (make(store, options, flags, connector, &access) != kcomSuccess) return kcomFailure;
  if (url && access->setURL(*url) != kcomSuccess) {
    access->ExternalRelease();
    return kcomFailure;
  }
  return access->handOut(out);
}

tResultCode CURLAssetAccess::openFromContainerURL(CUrlStore* store, IOptions* options,
                                                  PtrReference<CURLConnector>& connector, const CXString* folderURL,
                                                  const CXString* name, IAssetAccess** out) {
  *out = nullptr;
  CXString text = *folderURL;
  if (text.isEmpty() || text.charAt(text.length() - 1) != '/') text += CXString("/");
  text += *name;
  const PtrReference<CURL> url(new (std::nothrow) CURL(options, text, kURLDefaultEncoding));
  if (!url) return urlStoreError(kurlBaseErrOutOfMemory);
  url->setFileType(kFileTypeUnknown);
  PtrReference<CFileInfo> info(new (std::nothrow) CFileInfo(url));
  if (!info) return urlStoreError(kurlBaseErrOutOfMemory);
  if (!url->isValid() || !connector || !connector->existsURL(info)) return kcomFailure;
  return createURLAssetAccess(store, options, connector, info, out);
}

void CURLAssetAccess::OnFinalRelease() {
  if (m_store) m_store->ExternalRelease();
  m_store = nullptr;
  if (m_data && m_dataWritten && m_connector && m_info) writeBack();
  m_data = nullptr;
  m_options = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CURLAssetAccess::queryInterface(const _GUID& iid, void** out) {
  if (iid == IID_IAssetAccessVersions && !(m_info && m_info->hasVersioning())) {
    *out = nullptr;
    return kcomNoInterface;
  }
  return ExternalQueryInterface(iid, out);
}

// ---- URL

tResultCode CURLAssetAccess::getURL(CXString* out) {
  *out = m_info ? m_info->getURL()->getURL(0, 0, 0) : CXString();
  return kcomSuccess;
}

tResultCode CURLAssetAccess::getFileInfo(PtrReference<CFileInfo>& out) {
  out = m_info;
  return kcomSuccess;
}

tResultCode CURLAssetAccess::setURL(const CXString& text) {
  PtrReference<CURL> url(new (std::nothrow) CURL(m_options, text, kURLDefaultEncoding));
  if (!url) return urlStoreError(kurlBaseErrOutOfMemory);
  if (!CUrlStore::checkURL(url)) return kcomFailure;
  PtrReference<CFileInfo> info(new (std::nothrow) CFileInfo(url));
  if (!info) return urlStoreError(kurlBaseErrOutOfMemory);
  m_info = info;
  dropData();
  return m_connector && m_connector->existsURL(m_info) && m_connector->cacheAuthentication(m_info) ? kcomSuccess
                                                                                                   : kcomFailure;
}

// ---- Names

tResultCode CURLAssetAccess::getNameInContainer(unsigned short** name) {
  *name = nullptr;
  if (!m_info) return kcomFailure;
  const CURL& url = *m_info->getURL();
  CXString text = url.getProtocolType() == kURLProtocolHTTP && url.getFileType() == kFileTypeFile && !url.hasFilename()
                      ? CXString("Default.html")
                      : url.getFilename();
  const int32 query = text.indexOf('?');
  if (query >= 0) text = text.substring(0, u32(query));
  return text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

bool CURLAssetAccess::computeMacInfo() {
  if (m_macInfoComputed) return true;
  if (!m_info) return false;
  if (!utlGetMacTypeAndCreator(m_info->getContentType(), m_info->getFileNameExtension(), &m_macType, &m_macCreator)) {
    m_macType = CXString();
    m_macCreator = CXString();
  }
  m_macInfoComputed = true;
  return true;
}

tResultCode CURLAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  *type = nullptr;
  *creator = nullptr;
  if (!computeMacInfo() || !m_macType.getNewUString(type)) return kcomFailure;
  if (m_macCreator.getNewUString(creator)) return kcomSuccess;
  uStringDispose(*type);
  *type = nullptr;
  return kcomFailure;
}

tResultCode CURLAssetAccess::getFileNameExtension(unsigned short** extension) {
  *extension = nullptr;
  if (!m_info) return kcomFailure;
  return m_info->getFileNameExtension(1).getNewUString(extension) ? kcomSuccess : kcomFailure;
}

// ---- Data

void CURLAssetAccess::dropData() {
  m_dataLock.lock();
  m_data = nullptr;
  m_dataWritten = 0;
  m_dataLock.unlock();
}

bool CURLAssetAccess::ensureData() {
  if (m_data) return true;
  CInterfacePtr<IFileRef> file;
  CInterfacePtr<IDataStream> stream;
  if (!m_info || !m_connector || createFileRefInstance(&file) != kcomSuccess || !file ||
      file->createAsTempFile(nullptr) != kcomSuccess || file->openFile(kFileAccessReadWrite, &stream) != kcomSuccess ||
      !stream || !m_connector->downloadFile(m_info, stream)) {
    return false;
  }
  m_data = stream;
  return true;
}

int CURLAssetAccess::hasDataStream() {
  if (!m_info || m_info->getURL()->getFileType() == kFileTypeFolder || !m_info->isDataComplete()) return 1;
  return 0;
}

tResultCode CURLAssetAccess::getDataStream(int, IDataStream** out) {
  *out = nullptr;
  m_dataLock.lock();
  const bool ready = ensureData();
  CInterfacePtr<IDataStream> data = m_data;
  m_dataLock.unlock();
  if (!ready) return kcomFailure;
  CFTPStream* const stream = new (std::nothrow) CFTPStream;
  if (!stream) return urlStoreError(kurlBaseErrOutOfMemory);
  stream->initialize(this, data);
  const tResultCode result = stream->ExternalQueryInterface(IID_IDataStream, reinterpret_cast<void**>(out));
  stream->ExternalRelease();
  return result == kcomSuccess ? kcomSuccess : kcomFailure;
}

void CURLAssetAccess::writeBack() {
  // Nobody is left to hear of a failure but the log; the releasing thread
  // keeps the error it had.
  const CuerPendingErrorScope keep;
  if (m_data->setPos(0) == kcomSuccess && m_connector->uploadFile(m_data, m_info, 1)) return;
  unsigned error = 0;
  uerGetError(&error);
  CXString number;
  number = int(error);
  CXString text = CXString("The changes to ") + m_info->getURL()->getURL(1, 1, 1) +
                  " could not be written back (error " + number + ")";
  oslReportEvent(koslWarning, kFreeTextEvent, &text, nullptr);
}

tResultCode CURLAssetAccess::deleteAsset() {
  if (!m_connector || !m_info) return kcomFailure;
  PtrReference<CURL> url = m_info->getURL();
  if (!m_connector->deleteFile(url) && !alreadyGone()) return kcomFailure;
  dropData();
  return kcomSuccess;
}

bool CURLAssetAccess::alreadyGone() {
  // Only a delete the server answered says anything of the file: one that
  // could not reach it leaves the file as it was, as far as anyone knows.
  unsigned error = 0;
  uerGetError(&error);
  if (error != kFTPErrDelete && error != kHTTPErrDelete) return false;
  PtrReference<CURL> url;
  if (!m_info->getURL()->dup(url)) return false;
  PtrReference<CFileInfo> probe(new (std::nothrow) CFileInfo(url));
  if (!probe) return false;
  int exists = 1;
  {
    CuerSilentScope silent;
    exists = m_connector->existsURL(probe);
  }
  if (exists) return false;
  uerIgnoreError();
  return true;
}

tResultCode CURLAssetAccess::copyFrom(IAssetAccess* source) {
  CInterfacePtr<IDataStream> data;
  if (!source || !m_connector || !m_info || source->getDataStream(0, &data) != kcomSuccess || !data) {
    return kcomFailure;
  }
  if (!m_connector->uploadFile(data, m_info, 1)) return kcomFailure;
  dropData();
  return kcomSuccess;
}

// ---- Folders

tResultCode CURLAssetAccess::getContainer(IAssetAccess** out) {
  *out = nullptr;
  if (!m_info) return kcomFailure;
  PtrReference<CURL> url;
  if (!m_info->getURL()->dup(url)) return kcomFailure;
  if (url->getFileType() != kFileTypeFolder) {
    url->removeFileName();
    url->setFileType(kFileTypeFolder);
  }
  PtrReference<CFileInfo> info(new (std::nothrow) CFileInfo(url));
  if (!info) return urlStoreError(kurlBaseErrOutOfMemory);
  return createURLAssetAccess(m_store, m_options, m_connector, info, out);
}

tResultCode CURLAssetAccess::openAssetParser(IAssetParser** parser) {
  *parser = nullptr;
  if (!m_info) return kcomFailure;
  return CURLAssetParser::createAssetParser(m_store, m_options, m_connector, m_info, parser);
}

bool CURLAssetAccess::freeEntry(const CXString& name, const CXString& extension, PtrReference<CFileInfo>& entry) {
  CuerSilentScope silent;
  const int32 dot = name.lastIndexOf('.');
  const CXString stem = dot >= 0 ? name.substring(0, u32(dot)) : name;
  CXString candidate = name;
  for (int counter = 1; counter <= kMaxNameAttempts; ++counter) {
    PtrReference<CURL> url;
    if (!m_info->getURL()->dup(url) || !url->append(candidate, kFileTypeUnknown, 1)) return false;
    entry = new (std::nothrow) CFileInfo(url);
    if (!entry) return false;
    if (!m_connector->existsURL(entry)) return true;
    candidate = stem + CXString(counter);
    if (dot >= 0) candidate += extension;
  }
  // Every candidate is taken: overwriting one would lose a file.
  entry = nullptr;
  return false;
}

tResultCode CURLAssetAccess::createRelatedAsset(const _GUID& relation, int, IAssetAccess* source, IAssetAccess** out) {
  *out = nullptr;
  if (relation != ID_AssetRelationContains) return urlStoreError(kurlErrRelationNotServed);
  if (!m_info || m_info->getURL()->getFileType() != kFileTypeFolder) {
    CXString url;
    getURL(&url);
    return urlStoreErrorParam(kurlErrNotAFolder, url);
  }
  unsigned short* nameUnits = nullptr;
  unsigned short* extensionUnits = nullptr;
  if (!source || source->getNameInContainer(&nameUnits) != kcomSuccess) return kcomFailure;
  const CXString name(nameUnits);
  uStringDispose(nameUnits);
  CXString extension;
  if (source->getFileNameExtension(&extensionUnits) == kcomSuccess && extensionUnits) {
    extension = CXString(extensionUnits);
    uStringDispose(extensionUnits);
  }
  if (name.isEmpty()) return urlStoreError(kurlErrSourceWithoutName);
  if (!extension.isEmpty() && extension.charAt(0) != '.') extension = CXString(".") + extension;
  PtrReference<CFileInfo> entry;
  CInterfacePtr<IDataStream> empty;
  if (!m_connector || !freeEntry(name, extension, entry) || createMemoryStreamInstance(&empty) != kcomSuccess ||
      !m_connector->uploadFile(empty, entry, 0)) {
    return kcomFailure;
  }
  return openURL(m_store, m_options, m_connector, entry, out);
}

tResultCode CURLAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  *same = 0;
  CInterfacePtr<IURLAssetFileInfo> url;
  if (!other || other->QueryInterface(IID_IURLAssetFileInfo, reinterpret_cast<void**>(&url)) != kcomSuccess) {
    return kcomSuccess;
  }
  PtrReference<CFileInfo> info;
  if (url->getFileInfo(info) != kcomSuccess || !info || !m_info) return kcomFailure;
  *same = *info->getURL() == *m_info->getURL() ? 1 : 0;
  return kcomSuccess;
}

tResultCode CURLAssetAccess::getAssetDates(unsigned* first, unsigned* second) {
  if (!m_info) return kcomFailure;
  *first = *second = m_info->getModificationDate();
  return kcomSuccess;
}

tResultCode CURLAssetAccess::findRelatedAssetByName(const _GUID& relation, unsigned short* name, IAssetAccess** out) {
  *out = nullptr;
  if (relation != ID_AssetRelationContains) return kcomNotImplemented;
  if (!name || !m_info) return kcomFailure;
  const CXString wanted(name);
  const CXString folder = m_info->getURL()->getURL(0, 0, 0);
  CInterfacePtr<IAssetAccess> entry;
  if (openFromContainerURL(m_store, m_options, m_connector, &folder, &wanted, &entry) != kcomSuccess) {
    return kcomFailure;
  }
  unsigned short* found = nullptr;
  if (entry->getNameInContainer(&found) != kcomSuccess) return kcomFailure;
  const bool same = CXString(found) == wanted;
  uStringDispose(found);
  if (!same) return kcomFailure;
  *out = entry.detach();
  return kcomSuccess;
}

// ---- Versions

tResultCode CURLAssetAccess::getVersionInfo(unsigned short** user, unsigned short** comment) {
  *user = nullptr;
  *comment = nullptr;
  if (!m_info || !m_info->getUsername().getNewUString(user)) return kcomFailure;
  if (m_info->getComment().getNewUString(comment)) return kcomSuccess;
  uStringDispose(*user);
  *user = nullptr;
  return kcomFailure;
}

tResultCode CURLAssetAccess::setVersionInfo(unsigned short* user, unsigned short* comment) {
  if (!m_info) return kcomFailure;
  m_info->setUsername(user ? CXString(user) : CXString());
  m_info->setComment(comment ? CXString(comment) : CXString());
  return kcomSuccess;
}

tResultCode CURLAssetAccess::checkOut(IAssetAccess* target) {
  if (!target || !m_connector || !m_info || !m_connector->lock(m_info)) return kcomFailure;
  if (target->copyFrom(&m_xIAssetAccess) == kcomSuccess) return kcomSuccess;
  // Without a working copy nobody holds the check-out the lock is for.
  const CuerSilentScope silent;
  m_connector->unlock(m_info);
  return kcomFailure;
}

tResultCode CURLAssetAccess::undoCheckOut() {
  if (!m_connector || !m_info) return kcomFailure;
  return m_connector->unlock(m_info) || lockAlreadyGone() ? kcomSuccess : kcomFailure;
}

bool CURLAssetAccess::lockAlreadyGone() {
  // The HTTP session refuses an UNLOCK with the lock's error and the
  // server's status line as its parameter.
  uisString255 param = {};
  unsigned error = 0;
  uerGetError_func(&error, sizeof param, &param, __FILE__, __LINE__);
  if (error != kHTTPErrLock) return false;
  const std::string line = CXString(&param).getUTF8String() + "\r\n";
  unsigned char** handle = nullptr;
  if (!ummNewHdlFromPtr(line.data(), u32(line.size()), &handle)) return false;
  unsigned short status = 0;
  CXString read;
  const bool parsed = CHTTPParser::parseStatusLine(handle, &status, read);
  ommDisposeHdl(handle);
  if (!parsed || (status != kHTTPStatusConflict && status != kHTTPStatusPreconditionFailed)) return false;
  uerIgnoreError();
  return true;
}

tResultCode CURLAssetAccess::checkIn(IAssetAccess* source) {
  if (!m_connector || !m_info) return kcomFailure;
  // Under the lock: until the new content is on the server the check-out
  // stands, and a failed upload can be tried again or undone.
  const tResultCode copied = copyFrom(source);
  if (copied != kcomSuccess) return copied;
  return m_connector->unlock(m_info) ? kcomSuccess : kcomFailure;
}

// ---- Parts

#define URL_ACCESS_CALL(Part, call)             \
  ORVAN_METHOD_PROLOGUE(CURLAssetAccess, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CURLAssetAccess, IURLAssetAccess, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CURLAssetAccess, IURLAssetAccess2, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CURLAssetAccess, IAssetAccess, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CURLAssetAccess, IAssetAccessVersions, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CURLAssetAccess, IURLAssetFileInfo, queryInterface)

tResultCode CURLAssetAccess::XIURLAssetAccess::getURL(CXString* url) { URL_ACCESS_CALL(IURLAssetAccess, getURL(url)); }
tResultCode CURLAssetAccess::XIURLAssetAccess2::setURL(const CXString& url) {
  URL_ACCESS_CALL(IURLAssetAccess2, setURL(url));
}
tResultCode CURLAssetAccess::XIURLAssetFileInfo::getFileInfo(PtrReference<CFileInfo>& out) {
  URL_ACCESS_CALL(IURLAssetFileInfo, getFileInfo(out));
}

tResultCode CURLAssetAccess::XIAssetAccess::getNameInContainer(unsigned short** name) {
  URL_ACCESS_CALL(IAssetAccess, getNameInContainer(name));
}
tResultCode CURLAssetAccess::XIAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  URL_ACCESS_CALL(IAssetAccess, getMacFileInfo(type, creator));
}
tResultCode CURLAssetAccess::XIAssetAccess::getFileNameExtension(unsigned short** extension) {
  URL_ACCESS_CALL(IAssetAccess, getFileNameExtension(extension));
}
tResultCode CURLAssetAccess::XIAssetAccess::deleteAsset() { URL_ACCESS_CALL(IAssetAccess, deleteAsset()); }
tResultCode CURLAssetAccess::XIAssetAccess::getContainer(IAssetAccess** container) {
  URL_ACCESS_CALL(IAssetAccess, getContainer(container));
}
int CURLAssetAccess::XIAssetAccess::hasDataStream() { URL_ACCESS_CALL(IAssetAccess, hasDataStream()); }
tResultCode CURLAssetAccess::XIAssetAccess::getDataStream(int mode, IDataStream** stream) {
  URL_ACCESS_CALL(IAssetAccess, getDataStream(mode, stream));
}
tResultCode CURLAssetAccess::XIAssetAccess::openAssetParser(IAssetParser** parser) {
  URL_ACCESS_CALL(IAssetAccess, openAssetParser(parser));
}
tResultCode CURLAssetAccess::XIAssetAccess::createRelatedAsset(_GUID relation, int flags, IAssetAccess* source,
                                                               IAssetAccess** out) {
  URL_ACCESS_CALL(IAssetAccess, createRelatedAsset(relation, flags, source, out));
}
tResultCode CURLAssetAccess::XIAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  URL_ACCESS_CALL(IAssetAccess, isSameAsset(other, same));
}
tResultCode CURLAssetAccess::XIAssetAccess::copyFrom(IAssetAccess* source) {
  URL_ACCESS_CALL(IAssetAccess, copyFrom(source));
}
tResultCode CURLAssetAccess::XIAssetAccess::getRsrcStream(int, IDataStream** stream) {
  *stream = nullptr;
  return kcomNotImplemented;
}
tResultCode CURLAssetAccess::XIAssetAccess::getAssetDates(unsigned int* first, unsigned int* second) {
  URL_ACCESS_CALL(IAssetAccess, getAssetDates(first, second));
}
tResultCode CURLAssetAccess::XIAssetAccess::showInContainer() { return kcomNotImplemented; }
tResultCode CURLAssetAccess::XIAssetAccess::findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess*,
                                                                   IAssetAccess** out) {
  URL_ACCESS_CALL(IAssetAccess, findRelatedAssetByName(relation, name, out));
}

tResultCode CURLAssetAccess::XIAssetAccessVersions::countVersions(u32* count) {
  *count = 1;
  return kcomSuccess;
}
tResultCode CURLAssetAccess::XIAssetAccessVersions::getIndVersion(u32, u32* version) {
  *version = 1;
  return kcomSuccess;
}
tResultCode CURLAssetAccess::XIAssetAccessVersions::useVersion(u32) { return kcomSuccess; }
tResultCode CURLAssetAccess::XIAssetAccessVersions::getVersion(u32* version) {
  *version = 1;
  return kcomSuccess;
}
tResultCode CURLAssetAccess::XIAssetAccessVersions::getVersionInfo(u32*, unsigned short** user,
                                                                   unsigned short** comment) {
  URL_ACCESS_CALL(IAssetAccessVersions, getVersionInfo(user, comment));
}
tResultCode CURLAssetAccess::XIAssetAccessVersions::setVersionInfo(u32, unsigned short* user, unsigned short* comment) {
  URL_ACCESS_CALL(IAssetAccessVersions, setVersionInfo(user, comment));
}
tResultCode CURLAssetAccess::XIAssetAccessVersions::checkOut(IAssetAccess* workingCopy) {
  URL_ACCESS_CALL(IAssetAccessVersions, checkOut(workingCopy));
}
tResultCode CURLAssetAccess::XIAssetAccessVersions::undoCheckOut() {
  URL_ACCESS_CALL(IAssetAccessVersions, undoCheckOut());
}
tResultCode CURLAssetAccess::XIAssetAccessVersions::checkIn(IAssetAccess* workingCopy, u32, unsigned short*,
                                                            unsigned short*) {
  URL_ACCESS_CALL(IAssetAccessVersions, checkIn(workingCopy));
}

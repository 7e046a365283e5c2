// The remote file manager's server object (RemoteFileManagerServer.h).

#include "assetstoremgr/RemoteFileManagerServer.h"

#include <sys/stat.h>

#include <new>

#include "CInterfacePtr.h"
#include "IRemoteFileManager.h"
#include "ModuleIdentity.h"
#include "assetstoremgr/RemoteFileManagerProtocol.h"
#include "assetstoremgr/ServerVolumes.h"
#include "common/ComponentCalls.h"
#include "common/MessageItems.h"
#include "comsComponentsFactory.h"
#include "ofiFiles.h"

namespace {

// The most candidates a creation under a wanted name tries: the name
// itself and " (2)" to " (299999)".
constexpr unsigned kLastCandidate = 299999;

// `text` is meaningful only after a result of 1; the handlers stop at the first item that fails
// and answer with failure.
int readString(IPack* request, u32 key, CXString* text) {
  return gdbNeedsItem(request, key) && succeeded(request->getString(key, text));
}

int readUnsigned(IPack* request, u32 key, unsigned* value) {
  int bits = 0;
  // *value is written only after both steps succeed, so the caller's initial value survives a
  // failure.
  if (!gdbNeedsItem(request, key) || !succeeded(request->getLong(key, &bits))) return 0;
  *value = unsigned(bits);
  return 1;
}

// `made` handed out through the handler's reply slot; error 6 without one.
int handOutReply(CInterfacePtr<IPack>& made, IPack** reply) {
  // On this path the pack stays with `made` and is released by its owner; otherwise detach passes
  // the reference to the caller.
  if (!reply) return uerNoError(kgdbErrInvalidArgument);
  *reply = made.detach();
  return 1;
}

// A new record pack with `text` under `key`, handed out as the reply.
int replyText(u32 key, const CXString& text, IPack** reply) {
  CInterfacePtr<IPack> made;
  return succeeded(createRecPackInstance(&made)) && succeeded(made->putString(key, text)) &&
         handOutReply(made, reply);
}

// Whatever is not a folder counts as a file, devices and sockets included. The status comes from
// stat, which follows symbolic links, so a link to a folder is a folder here.
unsigned kindOf(const struct stat& status) { return S_ISDIR(status.st_mode) ? krfmKindFolder : krfmKindFile; }

// The details of `fields` in the order a listing's records carry them.
int putDetails(IPack* record, const struct stat& status, unsigned fields) {
  // The size sits among the dates because it too is sent as a double: a file of 3,000,000,000
  // bytes would not fit the 32-bit int that putLong is given, while a double holds whole numbers
  // exactly up to 2^53.
  const struct {
    unsigned bit;
    u32 key;
    double value;
  } dates[] = {{krfmDetailCreationDate, krfmCreationDateKey, double(status.st_ctime)},
               {krfmDetailModificationDate, krfmModificationDateKey, double(status.st_mtime)},
               {krfmDetailAccessDate, krfmAccessDateKey, double(status.st_atime)},
               {krfmDetailSize, krfmSizeKey, double(status.st_size)}};
  // The whole st_mode is sent, file type bits as well as permissions: a folder with mode 0755
  // gives octal 40755, which is 16877.
  if ((fields & krfmDetailAttributes) && !succeeded(record->putLong(krfmAttributesKey, int(status.st_mode))))
    return 0;
  if ((fields & krfmDetailKind) && !succeeded(record->putLong(krfmKindKey, int(kindOf(status))))) return 0;
  for (const auto& date : dates) {
    if ((fields & date.bit) && !succeeded(record->putDouble(date.key, date.value))) return 0;
  }
  return 1;
}

// The folder operations record nothing of their own when they fail.
int createdFolder(const CXString& path) { return ofiCreateFolder(path) || uerNoError(kgdbErrInvalidArgument); }

// False for a missing path and also for a symbolic link whose destination is gone. No error is
// recorded, so callers that need one add it.
bool statusOf(const CXString& path, struct stat* status) { return ::stat(path.getUTF8String().c_str(), status) == 0; }

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CRemoteFileManagerServer, COrvanTarget)
ORVAN_INTERFACE_PART(CRemoteFileManagerServer, IID_IMessageSink, IMessageSink)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CRemoteFileManagerServer, IMessageSink)
ORVAN_IMPLEMENT_CREATABLE(CRemoteFileManagerServer, CLSID_RemoteFileManagerServer,
                          "Orvan.gdb.RemoteFileManagerServer.1", "Remote File Manager Server")

int CRemoteFileManagerServer::newObject(IMessageSink** sink) {
  *sink = nullptr;
  CRemoteFileManagerServer* const made = new (std::nothrow) CRemoteFileManagerServer;
  if (!made) return uerNoError(kgdbErrOutOfMemory);
  // The query takes the caller's reference and the release below drops the creation reference; if
  // the query fails, that release ends the object.
  const int handed = succeeded(made->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(sink)));
  made->ExternalRelease();
  return handed;
}

CRemoteFileManagerServer::CRemoteFileManagerServer() : CGDBObject("RemoteFileManagerServer") {
  increaseModuleUsage(__FILE__, __LINE__);
}

CRemoteFileManagerServer::~CRemoteFileManagerServer() { decreaseModuleUsage(__FILE__, __LINE__); }

// Each message code leads to one handler, whose 1 or 0 becomes the result code. The codes that
// change folders ask requireAdministrator first, and because && stops at a 0, a refused caller's
// request is not even read. A new code that changes the disk needs the same guard in front.
tResultCode CRemoteFileManagerServer::handleMessage(IUserInfo* caller, unsigned code, IPack* request,
                                                    IPack** reply) {
  switch (code) {
    case krfmGetPlatformCode:
      return comResultOf(getPlatform(reply));
    case krfmListFolderCode:
      return comResultOf(listFolder(request, reply));
    case krfmListVolumesCode:
      return comResultOf(listVolumes(reply));
    case krfmGetCurrentFolderCode:
      return comResultOf(getCurrentFolder(reply));
    case krfmCreateFileCode:
      return comResultOf(requireAdministrator(caller) && createFolder(request, reply));
    case krfmDeleteFileCode:
      return comResultOf(requireAdministrator(caller) && deleteFolder(request));
    case krfmRenameFileCode:
      return comResultOf(requireAdministrator(caller) && renameFolder(request));
    case krfmGetFileInfoCode:
      return comResultOf(getFileInfo(request, reply));
    default:
      return comResultOf(uerNoError(kgdbErrUnknownListenerCommand));
  }
}

int CRemoteFileManagerServer::requireAdministrator(IUserInfo* caller) {
  int administrator = 0;
  // A null caller, a failed query and a cleared flag all end in the same error; `administrator`
  // starts at 0 so that nothing but an explicit answer grants the right.
  return (caller && succeeded(caller->getLoggedIn(nullptr, &administrator)) && administrator) ||
         uerNoError(kgdbErrNeedsServerAdministrator);
}

int CRemoteFileManagerServer::getPlatform(IPack** reply) {
  CInterfacePtr<IPack> made;
  return succeeded(createRecPackInstance(&made)) &&
         succeeded(made->putLong(krfmPlatformKey, int(krfmPlatformPOSIX))) && handOutReply(made, reply);
}

int CRemoteFileManagerServer::listFolder(IPack* request, IPack** reply) {
  CXString folder, filter, resolved, name;
  unsigned fields = 0, kinds = 0;
  if (!readString(request, krfmPathKey, &folder) || !readUnsigned(request, krfmFieldsKey, &fields) ||
      !readUnsigned(request, krfmKindsKey, &kinds) || !readString(request, krfmFilterKey, &filter))
    return 0;
  const CServerVolumes volumes;
  CInterfacePtr<IPack> list;
  tOfiParser parser;
  // The parser is opened last, so no earlier failure can leave it open, and the loop below has no
  // early return that would skip closing it.
  if (!volumes.resolveExisting(folder, &resolved) || !succeeded(createListPackInstance(&list)) ||
      !ofiOpenParser(resolved, &parser))
    return 0;
  int listed = 1, found = 1;
  while (listed && ofiGetNextParserEntry(&parser, &name, &found) && found) {
    CXString path;
    // A record that cannot be built clears `listed`, which ends the loop and drops the whole list
    // instead of answering with a part of it.
    listed = ofiAppendFileOrFolder(resolved, name, &path) && appendEntry(name, path, fields, kinds, list);
  }
  ofiCloseParser(&parser);
  return listed && handOutReply(list, reply);
}

int CRemoteFileManagerServer::appendEntry(const CXString& name, const CXString& path, unsigned fields, unsigned kinds,
                                          IPack* list) {
  struct stat status = {};
  // Returns 1 for an entry that is left out, since 0 would abort the listing. This covers entries
  // that vanish between the folder read and stat, and entries of a kind not asked for; with
  // `kinds` 0 the list comes out empty.
  if (!statusOf(path, &status) || !(kindOf(status) & kinds)) return 1;
  CInterfacePtr<IPack> record;
  // The record joins the list only when it is complete, the name first and then the details chosen
  // by `fields`.
  return succeeded(createRecPackInstance(&record)) && succeeded(record->putString(krfmNameKey, name)) &&
         putDetails(record, status, fields) && succeeded(list->appendPack(record));
}

int CRemoteFileManagerServer::listVolumes(IPack** reply) {
  CInterfacePtr<IPack> volumes;
  return CServerVolumes::volumeList(&volumes) && handOutReply(volumes, reply);
}

int CRemoteFileManagerServer::getCurrentFolder(IPack** reply) {
  CXString folder;
  return ofiGetCurrentFolder(&folder) && replyText(krfmPathKey, folder, reply);
}

int CRemoteFileManagerServer::createFolder(IPack* request, IPack** reply) {
  CXString path, wanted, resolved;
  unsigned type = 0, flags = 0;
  if (!readString(request, krfmPathKey, &path) || !readUnsigned(request, krfmKindKey, &type) ||
      !readUnsigned(request, krfmKindsKey, &flags) || !readString(request, krfmNewPathKey, &wanted))
    return 0;
  // Only requests with the folder bit in `type` are carried out; the rest fail before any path is
  // resolved.
  if (!(type & krfmKindFolder)) return uerNoError(kgdbErrInvalidArgument);
  const CServerVolumes volumes;
  // Without a wanted name the folder is created exactly at `path`, with no search for a free name.
  // The reply repeats the path as the client sent it, not the resolved form.
  if (wanted.length() == 0) {
    return volumes.resolveNew(path, &resolved) && createdFolder(resolved) && replyText(krfmNewPathKey, path, reply);
  }
  // Looks for the first free name. If "Data" and "Data (2)" exist, candidates 1 and 2 are passed
  // over, and candidate 3 creates "Data (3)" and reports that name.
  for (unsigned candidate = 1; candidate <= kLastCandidate; ++candidate) {
    CXString name = wanted;
    if (candidate > 1) name += CXString((" (" + std::to_string(candidate) + ")").c_str());
    // The suffix makes a new path, so each candidate is resolved again; a name that cannot be
    // resolved ends the search.
    if (!volumes.resolveNew(name, &resolved)) return 0;
    // Only an existing folder moves the search on. A creation that fails for another reason is
    // reported at once and not retried under the next number.
    if (ofiExistsFolder(resolved)) continue;
    return createdFolder(resolved) && replyText(krfmNewPathKey, name, reply);
  }
  return replyText(krfmNewPathKey, wanted, reply);
}

int CRemoteFileManagerServer::changeableFolder(const CServerVolumes& volumes, const CXString& path,
                                               CXString* resolved) {
  struct stat status = {};
  // The root test needs the resolved path, so resolving comes first. Volume roots, plain files and
  // paths without a status share one error, while a failed resolution returns 0 without adding
  // that error. *resolved may be set even when the result is 0.
  return volumes.resolveExisting(path, resolved) &&
         ((!volumes.isVolumeRoot(*resolved) && statusOf(*resolved, &status) && S_ISDIR(status.st_mode)) ||
          uerNoError(kgdbErrInvalidArgument));
}

int CRemoteFileManagerServer::deleteFolder(IPack* request) {
  CXString path, resolved;
  const CServerVolumes volumes;
  // The deletion gets the resolved path that changeableFolder has checked, never the text from the
  // request.
  return readString(request, krfmPathKey, &path) && changeableFolder(volumes, path, &resolved) &&
         ofiDeleteFolder(resolved);
}

int CRemoteFileManagerServer::renameFolder(IPack* request) {
  CXString path, newPath, resolved, resolvedNew;
  const CServerVolumes volumes;
  // The source must exist and pass changeableFolder; the destination goes through resolveNew, as
  // in createFolder. Both are settled before the rename, so a bad destination leaves the source
  // untouched.
  return readString(request, krfmPathKey, &path) && readString(request, krfmNewPathKey, &newPath) &&
         changeableFolder(volumes, path, &resolved) && volumes.resolveNew(newPath, &resolvedNew) &&
         ofiRenameFolder(resolved, resolvedNew);
}

int CRemoteFileManagerServer::getFileInfo(IPack* request, IPack** reply) {
  CXString path, resolved;
  struct stat status = {};
  CInterfacePtr<IPack> made;
  const CServerVolumes volumes;
  // The reply holds only the kind. Unlike a listing, which skips an entry without a status, a path
  // that stat cannot read is an error here.
  return readString(request, krfmPathKey, &path) && volumes.resolveExisting(path, &resolved) &&
         (statusOf(resolved, &status) || uerNoError(kgdbErrInvalidArgument)) &&
         succeeded(createRecPackInstance(&made)) && succeeded(made->putLong(krfmKindKey, int(kindOf(status)))) &&
         handOutReply(made, reply);
}

tResultCode CRemoteFileManagerServer::XIMessageSink::handleMessage(IUserInfo* caller, unsigned messageCode,
                                                                   IPack* data, ITarget*, IPack** replyData,
                                                                   IUnknown**) {
  ORVAN_METHOD_PROLOGUE(CRemoteFileManagerServer, IMessageSink);
  return pThis->handleMessage(caller, messageCode, data, replyData);
}

tResultCode CRemoteFileManagerServer::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*,
                                                                              int targetID) {
  ORVAN_METHOD_PROLOGUE(CRemoteFileManagerServer, IMessageSink);
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

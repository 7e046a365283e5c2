// The remote file manager's client proxy (RemoteFileManagerClient.h).

#include "assetstoremgr/RemoteFileManagerClient.h"

#include <new>

#include "ModuleIdentity.h"
#include "assetstoremgr/RemoteFileManagerProtocol.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"

// Turns calls on IRemoteFileManager into messages to the target that init supplied, and turns the
// replies back into out-parameters. The operations share one path: ready checks the target and the
// out-parameter, pathRequest starts a request where a path is needed, and exchange sends it and
// blocks until the answer or the time-out. Packs that a reply consists of go to the caller as they
// are, while single values are read out here. No operation gets past ready before init has
// succeeded.
ORVAN_BEGIN_INTERFACE_MAP(CRemoteFileManagerClient, COrvanTarget)
ORVAN_INTERFACE_PART(CRemoteFileManagerClient, IID_IRemoteFileManager, IRemoteFileManager)
ORVAN_INTERFACE_PART(CRemoteFileManagerClient, IID_IMessageClient, IMessageClient)
ORVAN_INTERFACE_PART(CRemoteFileManagerClient, IID_IMessageSink, IMessageSink)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CRemoteFileManagerClient, IRemoteFileManager)
ORVAN_IMPLEMENT_IUNKNOWN(CRemoteFileManagerClient, IMessageClient)
ORVAN_IMPLEMENT_IUNKNOWN(CRemoteFileManagerClient, IMessageSink)
ORVAN_IMPLEMENT_CREATABLE(CRemoteFileManagerClient, CLSID_RemoteFileManagerClient,
                          "Orvan.gdb.RemoteFileManagerClient.1", "Client Remote File Manager")

#define RFM_CLIENT_FORWARD(name, parameters, arguments) \
  GDB_FORWARD_PART(CRemoteFileManagerClient, IRemoteFileManager, name, parameters, arguments)

RFM_CLIENT_FORWARD(getPlatform, (unsigned* platform), (platform))
RFM_CLIENT_FORWARD(listFolder,
                   (const CXString& folder, unsigned fields, unsigned kinds, CXString& filter, IPack** entries),
                   (folder, fields, kinds, filter, entries))
RFM_CLIENT_FORWARD(listVolumes, (IPack * *volumes), (volumes))
RFM_CLIENT_FORWARD(getCurrentFolder, (CXString * folder), (folder))
RFM_CLIENT_FORWARD(createFile, (const CXString& path, unsigned type, unsigned flags, CXString* newPath),
                   (path, type, flags, newPath))
RFM_CLIENT_FORWARD(deleteFile, (const CXString& path), (path))
RFM_CLIENT_FORWARD(renameFile, (const CXString& path, const CXString& newPath), (path, newPath))
RFM_CLIENT_FORWARD(getFileInfo, (const CXString& path, IPack** info), (path, info))

#undef RFM_CLIENT_FORWARD

GDB_FORWARD_PART(CRemoteFileManagerClient, IMessageClient, init, (ITarget * target), (target))

tResultCode CRemoteFileManagerClient::XIMessageSink::handleMessage(IUserInfo*, unsigned, IPack*, ITarget*, IPack**,
                                                                   IUnknown**) {
  // The reply and object slots are left untouched, so success here does not mean that they were
  // filled.
  return kcomSuccess;
}

tResultCode CRemoteFileManagerClient::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*,
                                                                              int targetID) {
  ORVAN_METHOD_PROLOGUE(CRemoteFileManagerClient, IMessageSink);
  // Only the ID is kept, in the outer object that the prologue reaches as pThis; the services
  // pointer is dropped.
  pThis->setTargetID(targetID);
  return kcomSuccess;
}

int CRemoteFileManagerClient::newObject(ITarget* target, IRemoteFileManager** out) {
  *out = nullptr;
  CRemoteFileManagerClient* const client = new (std::nothrow) CRemoteFileManagerClient;
  if (!client) return uerNoError(kgdbErrOutOfMemory);
  // A null target makes init fail before the query, so *out keeps the null set above.
  const int made = client->init(target) &&
                   succeeded(client->ExternalQueryInterface(IID_IRemoteFileManager, reinterpret_cast<void**>(out)));
  // Gives up the creation reference on both paths: after success the reference from the query
  // keeps the proxy alive for the caller, after a failure none is left and the proxy goes away.
  client->ExternalRelease();
  return made;
}

CRemoteFileManagerClient::CRemoteFileManagerClient() : CGDBObject("RemoteFileManagerClient") {
  // Paired with the decrease in the destructor, so the module counts as in use for the whole life
  // of the proxy.
  increaseModuleUsage(__FILE__, __LINE__);
}

CRemoteFileManagerClient::~CRemoteFileManagerClient() { decreaseModuleUsage(__FILE__, __LINE__); }

void CRemoteFileManagerClient::OnFinalRelease() {
  // The target is released at the last release, before the base class does its own final work, and
  // not left to the destructor.
  m_target = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CRemoteFileManagerClient::init(ITarget* target) {
  if (!target) return uerNoError(kgdbErrAlreadyRegistered);
  m_target = target;
  return 1;
}

int CRemoteFileManagerClient::ready(bool outGiven) {
  // The target is checked first, so a call that lacks both the target and the out-parameter
  // records only the missing target.
  return (m_target || uerNoError(kgdbErrNoTarget)) && (outGiven || uerNoError(kgdbErrNoTable));
}

int CRemoteFileManagerClient::exchange(unsigned code, IPack* request, IPack** reply) {
  // The answer is collected in a local pointer, so *reply is written only on full success and a
  // failed exchange leaves it alone.
  CInterfacePtr<IPack> answer;
  if (!succeeded(m_target->sendAndWait(code, request, nullptr, reply ? &answer : nullptr, nullptr, replyTimeout())))
    return 0;
  // Operations without a result pass null for `reply`; for them the success of sendAndWait is the
  // whole answer.
  if (!reply) return 1;
  if (!answer) return uerNoError(kgdbErrNoTable);
  *reply = answer.detach();
  return 1;
}

// A failure of putString leaves the new pack in *request. The callers pass a CInterfacePtr, which
// releases it.
int CRemoteFileManagerClient::pathRequest(const CXString& path, IPack** request) {
  return succeeded(createRecPackInstance(request)) && succeeded((*request)->putString(krfmPathKey, path));
}

int CRemoteFileManagerClient::getPlatform(unsigned* platform) {
  CInterfacePtr<IPack> reply;
  int value = 0;
  // ready must come first: it keeps exchange from using a null m_target and the last line from
  // writing through a null `platform`.
  if (!ready(platform != nullptr) || !exchange(krfmGetPlatformCode, nullptr, &reply) ||
      !succeeded(reply->getLong(krfmPlatformKey, &value)))
    return 0;
  *platform = unsigned(value);
  return 1;
}

int CRemoteFileManagerClient::listFolder(const CXString& folder, unsigned fields, unsigned kinds, CXString& filter,
                                         IPack** entries) {
  // The server reads all four items and gives up at the first one it cannot read, so an empty
  // filter is sent too. The masks travel as int with their bits unchanged: 0xFFFFFFFF goes out as
  // -1 and the server's readUnsigned makes it 0xFFFFFFFF again.
  CInterfacePtr<IPack> request;
  return ready(entries != nullptr) && pathRequest(folder, &request) &&
         succeeded(request->putLong(krfmFieldsKey, int(fields))) &&
         succeeded(request->putLong(krfmKindsKey, int(kinds))) &&
         succeeded(request->putString(krfmFilterKey, filter)) && exchange(krfmListFolderCode, request, entries);
}

int CRemoteFileManagerClient::listVolumes(IPack** volumes) {
  return ready(volumes != nullptr) && exchange(krfmListVolumesCode, nullptr, volumes);
}

int CRemoteFileManagerClient::getCurrentFolder(CXString* folder) {
  CInterfacePtr<IPack> reply;
  return ready(folder != nullptr) && exchange(krfmGetCurrentFolderCode, nullptr, &reply) &&
         succeeded(reply->getString(krfmPathKey, folder));
}

int CRemoteFileManagerClient::createFile(const CXString& path, unsigned type, unsigned flags, CXString* newPath) {
  CInterfacePtr<IPack> request, reply;
  // *newPath is input and output: its text goes out as the wanted name, and the name the server
  // reports comes back. The local copy keeps the caller's text intact when a step fails. A null
  // `newPath` sends an empty name, which makes the server create exactly `path`.
  CXString created;
  if (!ready(true) || !pathRequest(path, &request) || !succeeded(request->putLong(krfmKindKey, int(type))) ||
      !succeeded(request->putLong(krfmKindsKey, int(flags))) ||
      !succeeded(request->putString(krfmNewPathKey, newPath ? *newPath : CXString())) ||
      !exchange(krfmCreateFileCode, request, &reply) || !succeeded(reply->getString(krfmNewPathKey, &created)))
    return 0;
  // The reported name is read even when the caller does not want it, so a reply without it fails
  // the call in either case.
  if (newPath) *newPath = created;
  return 1;
}

int CRemoteFileManagerClient::deleteFile(const CXString& path) {
  CInterfacePtr<IPack> request;
  return ready(true) && pathRequest(path, &request) && exchange(krfmDeleteFileCode, request, nullptr);
}

int CRemoteFileManagerClient::renameFile(const CXString& path, const CXString& newPath) {
  CInterfacePtr<IPack> request;
  // The old path goes under krfmPathKey and the new one under krfmNewPathKey; the server's
  // renameFolder relies on this assignment.
  return ready(true) && pathRequest(path, &request) && succeeded(request->putString(krfmNewPathKey, newPath)) &&
         exchange(krfmRenameFileCode, request, nullptr);
}

int CRemoteFileManagerClient::getFileInfo(const CXString& path, IPack** info) {
  CInterfacePtr<IPack> request;
  return ready(info != nullptr) && pathRequest(path, &request) && exchange(krfmGetFileInfoCode, request, info);
}

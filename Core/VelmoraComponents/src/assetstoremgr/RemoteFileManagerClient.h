// CRemoteFileManagerClient: the client proxy of the remote file manager
// (CLSID_RemoteFileManagerClient), the IRemoteFileManager that the root
// proxy hands out for 'GFMr', bound to the server's
// CRemoteFileManagerServer (RemoteFileManagerServer.h). Each operation is
// one request and its reply, waited for at most the reply time-out of the
// class ("RemoteFileManagerClient", GDBObject.h); the server's failures
// arrive as the server's error on the calling thread. The proxy's own
// message sink takes every message and does nothing.
//
// The target is set once, by init, before the proxy is shared, and read
// without a lock.

#ifndef REMOTE_FILE_MANAGER_CLIENT_H
#define REMOTE_FILE_MANAGER_CLIENT_H

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IMessageSink.h"
#include "IPack.h"
#include "IRemoteFileManager.h"
#include "ITarget.h"
#include "tables/GDBObject.h"

class CRemoteFileManagerClient : public COrvanTarget, public CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CRemoteFileManagerClient)
 public:
  // A new proxy bound to `target` (init), handed out with one reference.
  // 1, or 0 with the error recorded.
  static int newObject(ITarget* target, IRemoteFileManager** out);

  CRemoteFileManagerClient();
  ~CRemoteFileManagerClient() override;
  void OnFinalRelease() override;

  // ---- IMessageClient: error 75 for a null target.
  int init(ITarget* target);

  // ---- IRemoteFileManager: 1, or 0 with the error recorded: 9 without a
  // target, 8 for a missing out-parameter (nothing is sent then).
  int getPlatform(unsigned* platform);
  int listFolder(const CXString& folder, unsigned fields, unsigned kinds, CXString& filter, IPack** entries);
  int listVolumes(IPack** volumes);
  int getCurrentFolder(CXString* folder);
  int createFile(const CXString& path, unsigned type, unsigned flags, CXString* newPath);
  int deleteFile(const CXString& path);
  int renameFile(const CXString& path, const CXString& newPath);
  int getFileInfo(const CXString& path, IPack** info);

  ORVAN_BEGIN_INTERFACE_PART(IRemoteFileManager, IRemoteFileManager)
  tResultCode getPlatform(unsigned* platform) override;
  tResultCode listFolder(const CXString& folder, unsigned fields, unsigned kinds, CXString& filter,
                         IPack** entries) override;
  tResultCode listVolumes(IPack** volumes) override;
  tResultCode getCurrentFolder(CXString* folder) override;
  tResultCode createFile(const CXString& path, unsigned type, unsigned flags, CXString* newPath) override;
  tResultCode deleteFile(const CXString& path) override;
  tResultCode renameFile(const CXString& path, const CXString& newPath) override;
  tResultCode getFileInfo(const CXString& path, IPack** info) override;
  ORVAN_END_INTERFACE_PART(IRemoteFileManager)

  ORVAN_BEGIN_INTERFACE_PART(IMessageClient, IMessageClient)
  tResultCode init(ITarget* target) override;
  ORVAN_END_INTERFACE_PART(IMessageClient)

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack* request, ITarget* sender, IPack** reply,
                            IUnknown** newObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

 private:
  // 9 without a target, then 8 unless `outGiven`.
  int ready(bool outGiven);
  // Sends `code` with `request` (may be null); the reply into *reply when
  // it is given, where a missing reply is error 8.
  int exchange(unsigned code, IPack* request, IPack** reply);
  // A request of the path `path` under 'FiNa'.
  static int pathRequest(const CXString& path, IPack** request);

  CInterfacePtr<ITarget> m_target;
};

#endif  // REMOTE_FILE_MANAGER_CLIENT_H

// CRemoteFileManagerServer: the server object of the remote file manager
// (CLSID_RemoteFileManagerServer), made by the server root for each 'GFMr'
// and handed out as a message sink; the client is a
// CRemoteFileManagerClient. It answers the IRemoteFileManager requests of
// RemoteFileManagerProtocol.h and keeps no state between them.
//
// Every path a request names is confined to the server's volumes
// (ServerVolumes.h): error 6 otherwise. Creating, deleting and renaming
// need the caller (the IUserInfo the transport hands each message) to be
// logged in as the server's administrator, else error 22 and nothing is
// touched; a volume itself is never deleted or renamed. Only folders are
// created, deleted and renamed.
//
// A listing skips the entries whose status cannot be read and those whose
// kind is not asked for; it fails only when a record cannot be made.
// Its dates are seconds since 1970 ('CrDa' is the status change time:
// the file system keeps no creation time), its size is in bytes.
//
// Messages arrive on the transport's dispatch threads; the object has no
// lock since it has nothing to guard.

#ifndef REMOTE_FILE_MANAGER_SERVER_H
#define REMOTE_FILE_MANAGER_SERVER_H

#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IMessageSink.h"
#include "IPack.h"
#include "IUserInfo.h"
#include "tables/GDBObject.h"

class CServerVolumes;

class CRemoteFileManagerServer : public COrvanTarget, public CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CRemoteFileManagerServer)
 public:
  // A new server object handed out as its message sink with one
  // reference. 1, or 0 with error 1000.
  static int newObject(IMessageSink** sink);

  CRemoteFileManagerServer();
  ~CRemoteFileManagerServer() override;

  // The message table. 0, or kcomFailure with the error recorded: 42 for
  // an unknown code (the peer's going included), 6 for a request that
  // needs a reply but has no slot for it.
  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack* request, IPack** reply);

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* caller, unsigned messageCode, IPack* data, ITarget* callbackTarget,
                            IPack** replyData, IUnknown** replyObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

 private:
  // Each 1, or 0 with the error recorded. `reply` is the handler's slot.
  static int getPlatform(IPack** reply);
  static int listFolder(IPack* request, IPack** reply);
  static int listVolumes(IPack** reply);
  static int getCurrentFolder(IPack** reply);
  static int createFolder(IPack* request, IPack** reply);
  static int deleteFolder(IPack* request);
  static int renameFolder(IPack* request);
  static int getFileInfo(IPack* request, IPack** reply);

  // The record of the entry `name` at `path`, with the details of
  // `fields`, appended to `list` when its kind is in `kinds`; skipped
  // (success) when its status cannot be read.
  static int appendEntry(const CXString& name, const CXString& path, unsigned fields, unsigned kinds, IPack* list);
  // The resolved existing folder `path` that may be deleted or renamed.
  static int changeableFolder(const CServerVolumes& volumes, const CXString& path, CXString* resolved);
  // 1 when `caller` is logged in as the server's administrator, else
  // error 22.
  static int requireAdministrator(IUserInfo* caller);
};

#endif  // REMOTE_FILE_MANAGER_SERVER_H

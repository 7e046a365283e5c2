// CURLAssetAccess: the asset access of one remote file or folder named by an
// ftp or http URL. Reading goes through a local temporary file that
// receives the whole remote file on first use; what is written through the
// streams handed out goes to that file and is uploaded when the access is
// finally released. Folders list their entries through their parser
// (URLAssetParser.h) and take new files (createRelatedAsset); resources on
// WebDAV servers are checked out and in through locks.
//
// All remote work is done by the store's shared connector (CURLConnector).
// The data lock makes the creation of the temporary file and each
// positioned transfer of the streams atomic, so the streams of one access
// may be used on several threads; everything else expects one caller at a
// time.

#ifndef URL_STORE_URL_ASSET_ACCESS_H
#define URL_STORE_URL_ASSET_ACCESS_H

#include "CCthSimpleLock.h"
#include "CFileInfo.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CURLConnector.h"
#include "CURLTempDataOwner.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetAccessVersions.h"
#include "IURLAssetAccess.h"
#include "IURLAssetFileInfo.h"
#include "PtrReference.h"
#include "intf_IOptions.h"

class CUrlStore;

class CURLAssetAccess final : public COrvanTarget, public CURLTempDataOwner {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Each maker hands out a new access as IAssetAccess; an allocation
  // failure records error 1000. 0 or 0x80000008.
  //
  // For `info`, after the connector has read the file's information or
  // listed the folder (open).
  static tResultCode openURL(CUrlStore* store, IOptions* options, PtrReference<CURLConnector>& connector,
                             PtrReference<CFileInfo>& info, IAssetAccess** out);
  // For `info`, without any remote request.
  static tResultCode createURLAssetAccess(CUrlStore* store, IOptions* options, PtrReference<CURLConnector>& connector,
                                          PtrReference<CFileInfo>& info, IAssetAccess** out);
  // For the URL text `url` (setURL must succeed), or without URL when it is
  // null.
  static tResultCode createURLAssetAccess(CUrlStore* store, IOptions* options, unsigned flags,
                                          PtrReference<CURLConnector>& connector, const CXString* url,
                                          IAssetAccess** out);
  // For the entry `name` of the folder `folderURL`, which must exist.
  static tResultCode openFromContainerURL(CUrlStore* store, IOptions* options, PtrReference<CURLConnector>& connector,
                                          const CXString* folderURL, const CXString* name, IAssetAccess** out);

  CURLAssetAccess();
  ~CURLAssetAccess() override;

  // ---- IURLAssetAccess, IURLAssetFileInfo, IURLAssetAccess2
  // The password in the clear, no query or fragment.
  tResultCode getURL(CXString* out);
  tResultCode getFileInfo(PtrReference<CFileInfo>& out);
  // Parses `url` (the store's checkURL records why it did not parse); the
  // resource must exist; its login is then cached.
  tResultCode setURL(const CXString& url);

  // ---- IAssetAccess
  // "Default.html" for an http page whose path ends in "/"; the name is
  // cut before its first "?".
  tResultCode getNameInContainer(unsigned short** name);
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator);
  tResultCode getFileNameExtension(unsigned short** extension);
  // Deletes the remote file: 0, or 0x80000008 with the connector's error.
  // A delete the server refused for a file it then no longer has counts as
  // done.
  tResultCode deleteAsset();
  // The folder above, without remote request; a folder's container is the
  // folder itself.
  tResultCode getContainer(IAssetAccess** container);
  // 1 (no data) for a folder or while the data is incomplete, else 0.
  int hasDataStream();
  // A new stream over the temporary file, which is downloaded once.
  tResultCode getDataStream(int mode, IDataStream** stream);
  tResultCode openAssetParser(IAssetParser** parser);
  // A new, empty remote file in this folder, named after `source` with a
  // counter when the name is taken.
  tResultCode createRelatedAsset(const _GUID& relation, int flags, IAssetAccess* source, IAssetAccess** out);
  // Equal URLs (path, host, port, user); another kind of access is not the
  // same (0, *same 0).
  tResultCode isSameAsset(IAssetAccess* other, int* same);
  // Replaces the remote file by the data of `source` in one upload (a PUT,
  // or over FTP a temporary name renamed at the end); nothing is deleted
  // first, so a failed copy leaves the remote file as it was.
  tResultCode copyFrom(IAssetAccess* source);
  // Both the modification date.
  tResultCode getAssetDates(unsigned* first, unsigned* second);
  // Containment only: the entry `name` of this folder, when its name in
  // the container is exactly `name`.
  tResultCode findRelatedAssetByName(const _GUID& relation, unsigned short* name, IAssetAccess** out);

  // ---- IAssetAccessVersions (offered while the file information has
  // versioning): one version, the check-in information of the file
  // information, check-out and check-in through WebDAV locks.
  tResultCode getVersionInfo(unsigned short** user, unsigned short** comment);
  tResultCode setVersionInfo(unsigned short* user, unsigned short* comment);
  // Locks, then copies this file's data into `target`; a copy that fails
  // releases the lock again (the copy's failure is the result).
  tResultCode checkOut(IAssetAccess* target);
  // Unlocks: 0, or 0x80000008 with the server's error; a lock the server
  // no longer knows (409, 412) counts as released.
  tResultCode undoCheckOut();
  // Uploads the data of `source` while the lock is held (the PUT carries
  // its token), then unlocks. A failed upload keeps the lock and the
  // check-out; a failed unlock after a good upload is a failure too.
  tResultCode checkIn(IAssetAccess* source);

  // ---- CURLTempDataOwner
  void retainOwner() override { ExternalAddRef(); }
  void releaseOwner() override { ExternalRelease(); }
  int lockTempDataStream() override { return m_dataLock.lock(); }
  void unlockTempDataStream() override { m_dataLock.unlock(); }
  void setTempDataStreamWritten() override { m_dataWritten = 1; }

  // Refuses IAssetAccessVersions without versioning.
  tResultCode queryInterface(const _GUID& iid, void** out);

 protected:
  // Uploads written data (a failure goes to the system log), then lets go
  // of everything.
  void OnFinalRelease() override;

 private:
  static tResultCode make(CUrlStore* store, IOptions* options, unsigned flags, PtrReference<CURLConnector>& connector,
                          CURLAssetAccess** out);
  tResultCode handOut(IAssetAccess** out);
  // Drops the temporary file, e.g. after the remote file changed.
  void dropData();
  // The upload of the written temporary file at the final release; its
  // failure is written to the system log, the thread's error left as it
  // was.
  void writeBack();
  // Whether the delete that just failed was refused for a file the server
  // no longer has; its error is then dropped.
  bool alreadyGone();
  // Whether the UNLOCK that just failed was refused for a lock the server
  // no longer holds; its error is then dropped.
  bool lockAlreadyGone();
  // Downloads into a new temporary file unless there is one; under the
  // data lock.
  bool ensureData();
  // The first name from `name` on that the folder does not hold.
  bool freeEntry(const CXString& name, const CXString& extension, PtrReference<CFileInfo>& entry);
  bool computeMacInfo();

  CInterfacePtr<IOptions> m_options;
  unsigned m_flags = 0;
  PtrReference<CURLConnector> m_connector;
  CInterfacePtr<IDataStream> m_data;
  CCthSimpleLock m_dataLock{4000};
  int32 m_dataWritten = 0;
  PtrReference<CFileInfo> m_info;
  bool m_macInfoComputed = false;
  CXString m_macType;
  CXString m_macCreator;
  CUrlStore* m_store = nullptr;

 public:
  ORVAN_BEGIN_INTERFACE_PART(IURLAssetAccess, IURLAssetAccess)
  tResultCode getURL(CXString* url) override;
  ORVAN_END_INTERFACE_PART(IURLAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IURLAssetAccess2, IURLAssetAccess2)
  tResultCode setURL(const CXString& url) override;
  ORVAN_END_INTERFACE_PART(IURLAssetAccess2)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  tResultCode getNameInContainer(unsigned short** name) override;
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override;
  tResultCode getFileNameExtension(unsigned short** extension) override;
  tResultCode deleteAsset() override;
  tResultCode getContainer(IAssetAccess** container) override;
  int hasDataStream() override;
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  tResultCode openAssetParser(IAssetParser** parser) override;
  tResultCode createRelatedAsset(_GUID relation, int flags, IAssetAccess* source, IAssetAccess** out) override;
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  tResultCode copyFrom(IAssetAccess* source) override;
  tResultCode getRsrcStream(int mode, IDataStream** stream) override;
  tResultCode getAssetDates(unsigned int* first, unsigned int* second) override;
  tResultCode showInContainer() override;
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                     IAssetAccess** out) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessVersions, IAssetAccessVersions)
  tResultCode countVersions(u32* count) override;
  tResultCode getIndVersion(u32 index, u32* version) override;
  tResultCode useVersion(u32 version) override;
  tResultCode getVersion(u32* version) override;
  tResultCode getVersionInfo(u32* date, unsigned short** user, unsigned short** comment) override;
  tResultCode setVersionInfo(u32 date, unsigned short* user, unsigned short* comment) override;
  tResultCode checkOut(IAssetAccess* workingCopy) override;
  tResultCode undoCheckOut() override;
  tResultCode checkIn(IAssetAccess* workingCopy, u32 version, unsigned short* user, unsigned short* comment) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessVersions)

  ORVAN_BEGIN_INTERFACE_PART(IURLAssetFileInfo, IURLAssetFileInfo)
  tResultCode getFileInfo(PtrReference<CFileInfo>& out) override;
  ORVAN_END_INTERFACE_PART(IURLAssetFileInfo)
};

#endif  // URL_STORE_URL_ASSET_ACCESS_H

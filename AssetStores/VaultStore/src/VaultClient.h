// CVaultClient: the client half of the vault protocol (doc/vault_protocol.md).
// A value naming one vault item (server, user, folders, asset, version)
// that turns each vault operation into one request, sends it through the
// host's remote module to the vault store on the named server and reads
// the answer. It keeps what one round trip would fetch again: the server's
// protocol version, the address that last answered, the version history
// and the asset information, each until a change makes it stale.
//
// Protocol operations answer 1 on success and 0 on failure, the error
// being the one the remote module (or the server behind it) recorded.
// Not locked: its owner uses it from one thread at a time.

#ifndef VAULT_STORE_VAULT_CLIENT_H
#define VAULT_STORE_VAULT_CLIENT_H

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IRemoteModule.h"
#include "OrvanTypes.h"
#include "intf_IOptions.h"

class IAssetAccess;
class IAssetParser;
class IAssetStoreMgr;
class IDataStream;

class CVaultClient {
 public:
  CVaultClient() = default;
  virtual ~CVaultClient();
  // Copies every field but the history: the copy has none.
  CVaultClient(const CVaultClient& other);
  CVaultClient& operator=(const CVaultClient& other);

  // Keeps both (with references). Returns 1.
  int initialize(IRemoteModule* remoteModule, IOptions* options);

  // ---- Names. Each setter drops the history and the asset information;
  // the folder setters also mark the folder names for normalising.
  int setServerName(const CXString& name);
  int setAlternateServerName(const CXString& name);
  int setUserName(const CXString& name);
  int setAssetName(const CXString& name);
  int setSubDirName(const CXString& name);
  int setExclusiveSubDirName(const CXString& name);
  int setSubAssetDir(const CXString& name);
  int setSubAssetName(const CXString& name);
  // Keeps the history; drops the asset information.
  int setVersion(u32 version);

  const CXString& getServerName() const { return m_serverName; }
  // The server name when no alternate is set.
  const CXString& getAlternateServerName() const;
  const CXString& getUserName() const { return m_userName; }
  const CXString& getAssetName() const { return m_assetName; }
  const CXString& getSubAssetDir() const { return m_subAssetDir; }
  const CXString& getSubAssetName() const { return m_subAssetName; }
  // Normalised first: the sub-folder below the exclusive sub-folder.
  const CXString& getSubDirName();
  const CXString& getExclusiveSubDirName();
  u32 getVersion() const { return m_version; }
  bool getHasDataStream() const { return m_hasDataStream; }
  void setHasDataStream(bool has) { m_hasDataStream = has; }
  int isAnAsset() const { return m_assetName.length() != 0; }
  void forgetAssetInfo() { m_infoValid = 0; }
  void forgetAssetHistory();

  // With a reference added; 0 when there is none.
  int getIRemoteModule(IRemoteModule** out) const;
  int getIOptions(IOptions** out) const;
  int getIAssetStoreMgr(IAssetStoreMgr** out) const;
  // Whether `other` is a vault access on this client's server (by its
  // server name, or failing that its alternate name; exact comparisons).
  int isSameServerAsset(IAssetAccess* other) const;

  // ---- Requests
  int verifyUser(u32* permissions);
  int createNewAsset(CXString* subDir, CXString* name);
  int createNewExclusiveSubFolder(const CXString& name, const CXString& catalog, CXString* created);
  int createNewAssetVersion(u32 date, const CXString& user, const CXString& comment);
  int getMaxVersion(u32* version);
  int countVersions(u32* count);
  // Each out-parameter may be null. Served from the cache while valid.
  int getAssetInfo(u32* created, u32* modified, CXString* extension, CXString* type, CXString* creator,
                   CXString* originalName, bool* hasDataStream);
  int setAssetInfo(u32 created, u32 modified, const CXString& extension, const CXString& type,
                   const CXString& creator, const CXString& originalName, bool hasDataStream);
  // Each given value is stored in the version's information (the newest
  // stored version for version 0); a thumbnail only when `size` is not 0.
  int setVersionInfo(const u32* date, const CXString* user, const CXString* comment, const void* thumbnail,
                     u32 size);
  int setVersionInfo(u32 date, const CXString& user, const CXString& comment);
  // Fetches the history unless one is held.
  int getAssetHistory();
  // Drops the history and the asset information whatever the answer.
  int deleteAsset();
  int setAssetStreamSize(bool rsrc, u64 size);
  int getAssetStreamSize(bool rsrc, u64* size);
  // At most `length` bytes of the answer are copied into `buffer`.
  int readAssetStream(bool rsrc, u64 pos, void* buffer, u64 length);
  int writeAssetStream(bool rsrc, u64 pos, const void* buffer, u64 length);
  // Asks the server's protocol version once; 0 again after a failure.
  int checkServerVersion();
  // The cached protocol version, or 0 when the check fails.
  u32 getServerVersion();
  // A stream on the server, or the client data stream where the server or
  // the remote module cannot open streams. Result code.
  tResultCode openAssetStream(bool rsrc, int mode, IDataStream** out);
  // 0x80000001 where the server or the remote module cannot open streams.
  tResultCode openAssetParser(int flags, IAssetParser** out);
  int verifyAsset();
  int existsExclusiveSubFolder(const CXString& name);
  int setExclusiveCatalogInfo(const CXString& catalog, const CXString& address, int exclusive);
  int removeCatalogInfo(const CXString& catalog, const CXString& address);
  // `address` may be null.
  int getExclusiveCatalogInfo(CXString* catalog, CXString* address);
  int isValidForExclusiveCatalog(const CXString& catalog);
  // Records error 51012 for version 0 without sending anything.
  int rollback();
  int renameAsset(const CXString& newName);
  int copyAssetVersion(IAssetAccess* source, u32 version, int move);

  // ---- History reads (no request while a history is held)
  // Error 51012 for an index at or past the end.
  int getIndVersion(u32 index, u32* version);
  // The entry of the version in use (the last for 0), error 51012 when
  // there is none; each out-parameter may be null; the thumbnail is a new
  // handle (empty when none is stored).
  int getVersionInfo(u32* date, CXString* user, CXString* comment, unsigned char*** thumbnail);
  int setThumbnailData(const void* data, u32 size);

 private:
  void normalizeSubDirNames();
  // Replacing a server name forgets the last answering address when it was
  // the name being replaced.
  void replaceServerName(CXString* field, const CXString& name);
  void nameChanged();
  void folderChanged();

  int createUserMessage(int32 id, unsigned char*** request);
  int createUserAssetMessage(int32 id, unsigned char*** request);
  // Sends and disposes the request; with `reply` the answer pack, which
  // the caller disposes.
  int sendMessage(unsigned char** request, unsigned char*** reply);
  // Opens a server stream for the request, which is disposed.
  int openStreamMessage(unsigned char** request, int mode, IDataStream** out);
  // The addresses tried in turn (the first silenced when a second counts)
  // until `attempt` succeeds; the one that did is remembered.
  template <class Attempt>
  int sendToServer(const Attempt& attempt);
  bool needsVersion(u32 version);
  int historyEntry(u32 index, unsigned char*** entry);
  int versionEntry(unsigned char*** entry);
  int newestStoredVersion(u32* version);

  CInterfacePtr<IRemoteModule> m_remoteModule;
  CInterfacePtr<IOptions> m_options;
  CXString m_serverName;
  CXString m_alternateServerName;
  CXString m_userName;
  CXString m_subDirName;
  CXString m_exclusiveSubDirName;
  CXString m_assetName;
  bool m_hasDataStream = false;
  CXString m_subAssetDir;
  CXString m_subAssetName;
  u32 m_version = 0;
  unsigned char** m_history = nullptr;
  int m_infoValid = 0;
  u32 m_created = 0;
  u32 m_modified = 0;
  CXString m_extension;
  CXString m_fileType;
  CXString m_fileCreator;
  CXString m_originalName;
  u32 m_serverVersion = 0;
  int m_normalizePending = 0;
  CXString m_lastAddress;
};

#endif  // VAULT_STORE_VAULT_CLIENT_H

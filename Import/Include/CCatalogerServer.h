// CCatalogerServer: the parent's proxy of one worker process, which the
// pool manager (CCatalogerManager.h) holds by reference. It owns the
// worker's process and the framed channel to it (CCatalogerChannel.h),
// starts the worker, probes it, ends it, and runs each request as one
// conversation on the caller's thread. It keeps the login of its last
// request and the table and catalogs it had the worker open, so that the
// pool can give later requests to a worker that has them, and the usage
// figures that the pool's purge rules test.
//
// During catalog and update requests the worker's progress frames become
// cataloging events of the proxy's channel, which the request's listener
// is registered with for the length of the conversation.
//
// Every conversation that breaks the protocol or whose read fails ends the
// worker; a kError from the worker leaves it running for later requests.

#ifndef C_CATALOGER_SERVER_H
#define C_CATALOGER_SERVER_H

#include <atomic>

#include "CCatalogerChannel.h"
#include "CIPCProcess.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CUpdateSourceBase.h"
#include "CXString.h"
#include "CatalogingListener.h"
#include "ItemIdentifier.h"

class CAsset;
class CAssetCollection;
class CCatalog;
class CItem;
class CItemCollection;
class CVelmoraSession;
class IOrvanErrorList;
class IPack;

class CCatalogerServer : public CUpdateSourceBase {
 public:
  // Used, no process, started and last used now, no usage, no memory size.
  CCatalogerServer();
  ~CCatalogerServer() override;

  // Listeners of IID_ICatalogingListener join and leave the event channel;
  // other interfaces register nothing (1).
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  // Destroys the channel's sockets and kills the worker.
  void reset() override;

  // Creates the channel's listening socket, starts the worker `toolName`
  // (startProcess) and accepts its connection within 20000 ms; error 256
  // when any step fails.
  int initialize(const char* toolName);
  // Starts "<parent of the library folder>/bin/<toolName>" with the
  // arguments "-x <key> -m <key>" (decimal). The third argument is unused.
  int startProcess(const char* toolName, u32 key, int);

  // Whether the last request logged the worker in to `server` as `login`
  // (exact comparisons).
  int isSameConnect(const CXString& server, const CXString& login) const;
  // Whether the worker has `table` and every catalog of `catalogIDs` open.
  int hasAllCatalogs(const CXString& table, const CStdSet<int>& catalogIDs) const;
  // Adds the catalog ID of every item to the set.
  static int addAllCatalogIDsToSet(const CStdVector<tItemIdentifier>& items, CStdSet<int>* catalogIDs);

  // Whether the worker runs and answers kIsAlive with kAlive within
  // 10000 ms each way; an answer of at least 8 bytes gives the memory size.
  // Raises no error.
  int isAlive();
  int isUsed() const { return m_used; }
  // Marks the proxy used, counts one use and stamps the last use.
  void setUsed();
  void setUnused() { m_used = 0; }
  double getFirstUsed() const { return m_startTime; }
  double getLastUsed() const { return m_lastUse; }
  u32 getUsageCount() const { return m_usageCount; }
  u64 getMemorySize() const { return m_memorySize; }
  // Sends kTerminate (100 ms for the header) and lets the worker go, or
  // kills it when the frame could not be sent. Whether it was sent.
  int terminate();
  // With the log switch LogVelmoraToolTermination on, appends one line of
  // the worker's figures and `reason` to "VelmoraTools.log" in the logs
  // folder; no login data.
  void logVelmoraToolTermination(const char* reason);

  // ---- Requests
  //
  // Each reads what it needs of the caller's objects and the session's
  // login (CCatalogerManager::getConnectionDetails) and remote asset-store
  // list first, failing before anything is sent when a read fails; then it
  // sends its option pack and runs its conversation. A failed send fails
  // the request and leaves the worker running.

  // kCatalogAsset into `catalog`; the events reach `listener` (may be
  // null) with purpose 0; the collected errors go to *errors when asked.
  int catalogAssets(const _GUID& runID, CCatalog* catalog, const CXString& table, const CXString& assetText,
                    const CXString& assetHandlingSet, const CXString& permissionTemplate, u32 flags,
                    const CStdSet<int>& categories, CCatalogingListener* listener, int showUI,
                    IOrvanErrorList** errors);
  // updateItems on the item's collection with the item's record ID.
  int update(const _GUID& runID, CItem* item, CAsset* newAsset, int force, int includeContained,
             const CXString& assetHandlingSet, const CXString& permissionTemplate, int showUI,
             const CStdSet<_GUID>* fields, CCatalogingListener* listener, IOrvanErrorList** errors);
  // kUpdate of the records; `newAsset` (may be null) goes as the asset
  // text, empty when it has none. Events with purpose 1.
  int updateItems(const _GUID& runID, CItemCollection* collection, const CStdSet<int>& recordIDs, CAsset* newAsset,
                  int force, int includeContained, const CXString& assetHandlingSet,
                  const CXString& permissionTemplate, int showUI, const CStdSet<_GUID>* fields,
                  CCatalogingListener* listener, IOrvanErrorList** errors);
  // kConvert of the record's asset; *result is the converted asset's text.
  int convertAsset(CItem* item, const CXString& destination, const CXString& converterParameters,
                   const _GUID& converterClassID, const CXString& assetHandlingSet, CXString* result, int showUI);
  // kConvertFile for a local session, kConvertAssetReference (with the
  // login) for a remote one.
  int convertAsset(CVelmoraSession* session, const CXString& assetText, const CXString& destination,
                   const CXString& converterParameters, const _GUID& converterClassID,
                   const CXString& assetHandlingSet, CXString* result, u32 version, int showUI);
  // kGetAssetPixmap; the session is not used.
  int getAssetPixmap(CVelmoraSession* session, const CXString& assetText, const CXString& destinationFolder,
                     const _GUID& pixmapInterfaceID, CXString* result, u32 version, int showUI);
  // kDoAssetAction on the items. With `result` given the request asks for
  // the produced assets, which come back as a collection of the session
  // read from their text without an asset-handling set, with one
  // reference for the caller.
  int doAssetAction(CVelmoraSession* session, const CXString& table, const CStdVector<tItemIdentifier>& items,
                    const CXString& actionName, CAsset* asset, CAssetCollection** result);
  // kPerformTriggerAction with the caller's trigger pack; afterwards the
  // worker's login and open catalogs are no longer known.
  int performVJCTriggerAction(IPack* triggerPack);

  // ---- Conversations, after the request frame went out

  int catalogAssetLoop(const _GUID& runID, CCatalog* catalog, const CXString& assetText, IOrvanErrorList** errors);
  int updateLoop(const _GUID& runID, IOrvanErrorList** errors);
  // Waits for `acknowledgement`; *result (may be null) gets the text of the
  // last kProgressing.
  int convertAssetLoop(u32 acknowledgement, CXString* result);

  // Fires the event of a progress pack on the channel; a pack without a
  // readable 'PMsg' fires nothing.
  void fireProgressingUpdateMessage(const _GUID& runID, tCatalogingPurpose purpose, unsigned char** progressPack);

  // The login of the last request (kept for matching; never logged).
  const CXString& getServerAddress() const { return m_serverAddress; }
  const CXString& getLoginName() const { return m_loginName; }
  const CXString& getTableName() const { return m_tableName; }
  const CStdSet<int>& getCatalogIDs() const { return m_catalogIDs; }

  static long long g_UpdateSourceList[];

 private:
  // Reads the session's login into the login fields.
  int readLogin(CVelmoraSession* session, CXString* userID);
  // Sends `command` with the pack's memory image (header time-out 0).
  int sendRequest(u32 command, IPack* pack);
  // The worker broke the protocol: destroy the channel, log, kill it.
  void breakProtocol();
  // A read failed: log it and kill the worker; whether it had ended first.
  int endAfterFailedRead();
  // catalogAssets and updateItems run their loop with the listener
  // registered on the channel.
  template <class Loop>
  int withListener(CCatalogingListener* listener, Loop loop);

  CCatalogerChannel m_channel;
  CIPCProcess m_process;
  // Set and cleared by the pool's request threads, read by its searches.
  std::atomic<int> m_used{1};
  CXString m_loginName;
  CXString m_password;
  CXString m_serverAddress;
  CXString m_tableName;
  CStdSet<int> m_catalogIDs;
  double m_startTime;
  double m_lastUse;
  u32 m_usageCount = 0;
  u64 m_memorySize = 0;
  CUpdateSourceCataloging<CCatalogerServer> m_events;
};

#endif  // C_CATALOGER_SERVER_H

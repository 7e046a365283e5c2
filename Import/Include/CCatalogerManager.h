// CCatalogerManager: the pool of worker processes of one client process,
// the class library's one manager being CVelmora::g_catalogerManager. The
// library's start initialises it with the worker program's name and the
// connection manager; with a check interval other than 0 it purges its
// workers in the connection manager's idle time, through its INotifyIdle
// part. Its stop closes it.
//
// So far the pool stays empty: the workers themselves (CCatalogerServer)
// come with the cataloging subsystem, and until then taking a worker and
// every operation that runs in one fail as not implemented.

#ifndef C_CATALOGER_MANAGER_H
#define C_CATALOGER_MANAGER_H

#include "CCatalogerServer.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CStdPtrVector.h"
#include "CStdSet.h"
#include "CXString.h"
#include "IConnectionManager.h"
#include "intf_INotifyIdle.h"

class CAsset;
class CAssetCollection;
class CCatalog;
class CCatalogingListener;
class CItem;
class CItemCollection;
class CMultiItemCollection;
class CVelmoraSession;
class IOrvanErrorList;
class IPack;

class CCatalogerManager : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Empty pool and name, no connection manager; the last purge is now.
  CCatalogerManager();
  ~CCatalogerManager() override;

  // Stores the name, reads the pool settings from the preferences and, with
  // a check interval other than 0, registers the INotifyIdle part with the
  // connection manager's IUpdateSource (failing when it has none).
  int initialize(const char* toolName, IConnectionManager* connectionManager);
  // Unregisters the idle part and ends every worker of the pool. 1.
  int close();
  // The idle purge: over the empty pool nothing is purged; 1.
  int doIdle(int* didWork);

  // Bounds the pool: 0 (no limit) to 1000 workers; a larger value raises
  // error 28 and leaves the maximum as it was.
  static int setMaxCatalogers(u32 max);
  // Whether a free worker is to be ended, by the first purge rule that
  // applies (a setting of 0 switches its rule off): it is not alive
  // ("Already terminated"), has served the most requests ("Usage count"),
  // has run the longest time ("Time lived"), has been idle the longest
  // time ("Inactivity time") or reports the largest memory size ("Memory
  // consumption"). The reason goes to the pool log. Needs no lock.
  int canPurge(CCatalogerServer* proxy);

  // The login a worker of the session uses: the address, login name,
  // password and identifier of the session's user information, read in
  // that order. The outputs that are not null are set only when every read
  // succeeded.
  static int getConnectionDetails(CVelmoraSession* session, CXString* server, CXString* login, CXString* password,
                                  CXString* userID);

  // Taking a worker: not implemented yet (0).
  int getCataloger(CCatalogerServer** out);
  int getCataloger(CVelmoraSession* session, const CXString& table, const CStdSet<int>& catalogIDs,
                   CCatalogerServer** out);
  int releaseCataloger(CCatalogerServer* proxy);

  // Operations run in a worker: not implemented yet (0).
  int catalogAssets(const _GUID& runID, CCatalog* catalog, const CXString& table, const CXString& assetText,
                    const CXString& assetHandlingSet, const CXString& permissionTemplate, u32 flags,
                    const CStdSet<int>& categories, CCatalogingListener* listener, int showUI,
                    IOrvanErrorList** errors);
  int update(const _GUID& runID, CItem* item, CAsset* newAsset, int force, int includeContained,
             const CXString& assetHandlingSet, const CXString& permissionTemplate, int showUI,
             const CStdSet<_GUID>* fields, CCatalogingListener* listener, IOrvanErrorList** errors);
  int updateItems(const _GUID& runID, CItemCollection* collection, const CStdSet<int>& recordIDs, int force,
                  int includeContained, const CXString& assetHandlingSet, const CXString& permissionTemplate,
                  int showUI, const CStdSet<_GUID>* fields, CCatalogingListener* listener, IOrvanErrorList** errors);
  int doAssetAction(CMultiItemCollection* collection, const CXString& actionName, CAsset* asset,
                    CAssetCollection** result);
  int convertAsset(CItem* item, const CXString& destination, const CXString& converterParameters,
                   const _GUID& converterClassID, const CXString& assetHandlingSet, CXString* result, int showUI);
  int convertAsset(CVelmoraSession* session, const CXString& assetText, const CXString& destination,
                   const CXString& converterParameters, const _GUID& converterClassID, const CXString& assetHandlingSet,
                   CXString* result, u32 version, int showUI);
  int getAssetPixmap(CVelmoraSession* session, const CXString& assetText, const CXString& destinationFolder,
                     const _GUID& pixmapInterfaceID, CXString* result, u32 version, int showUI);
  int performVJCTriggerAction(IPack* triggerPack);

  // The pool settings, read by initialize (the defaults before).
  static u32 g_ulMaxVelmoraTools;
  static u32 g_ulVelmoraToolCheckInterval;
  static u32 g_ulVelmoraToolMaxUsageCount;
  static u32 g_ulVelmoraToolMaxTimeToLive;
  static u32 g_ulVelmoraToolMaxInactiveTimeToLive;
  static u32 g_ulVelmoraToolMaxMemorySizeToLive;

  // The manager lives as long as the library: its last release does not
  // delete it.
  void OnFinalRelease() override {}

  ORVAN_BEGIN_INTERFACE_PART(INotifyIdle, INotifyIdle)
  tResultCode doIdle(int* flag) override;
  ORVAN_END_INTERFACE_PART(INotifyIdle)

 private:
  CCthSimpleLock m_poolLock;
  CStdPtrVector<CCatalogerServer*> m_pool;
  CXString m_toolName;
  // Set while the idle part is registered with it.
  CInterfacePtr<IConnectionManager> m_connectionManager;
  double m_lastPurge;
};

#endif  // C_CATALOGER_MANAGER_H

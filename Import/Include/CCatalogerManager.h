// CCatalogerManager: the pool of worker processes of one client process,
// the class library's one manager being CVelmora::g_catalogerManager. The
// library's start initialises it with the worker program's name and the
// connection manager; with a check interval other than 0 it purges its
// workers in the connection manager's idle time, through its INotifyIdle
// part. Its stop closes it.
//
// A worker is taken for one request and given back, and ended by the
// purge rules (canPurge). While the pool may grow, a request reuses only a
// free worker that is logged in to the session's server as its user and
// has the request's table and catalogs open; once the pool is full it
// takes the best free worker there is.

#ifndef C_CATALOGER_MANAGER_H
#define C_CATALOGER_MANAGER_H

#include <atomic>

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
  // Ends the free, live workers logged in to `server` as `login`.
  int closeCatalogers(const CXString& server, const CXString& login);
  // Unregisters the idle part and ends every worker of the pool, used or
  // not, in pool order; stops with 0 at the first worker that could not be
  // sent kTerminate (it was killed and stays in the pool with those after
  // it).
  int close();
  // At most once per check interval purges the free workers (*didWork 1
  // when one went); reaps ended workers on every call. A nested call
  // returns 1 at once.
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

  // Any free worker after a purge, or a new one; the caller gets it used,
  // with one reference. A new one is refused with error 258 when the pool
  // is full and 37 before initialize, and fails with 256 when its worker
  // does not start.
  int getCataloger(CCatalogerServer** out);
  // A worker for the session's server and user with `table` and
  // `catalogIDs` open, after a purge: while the pool may grow only such a
  // worker or a new one; when it is full the best free worker (that one,
  // else one of the same server and user, else the first free one). Fails
  // without starting a worker when the session's login cannot be read;
  // otherwise as getCataloger above.
  int getCataloger(CVelmoraSession* session, const CXString& table, const CStdSet<int>& catalogIDs,
                   CCatalogerServer** out);
  // Gives a worker back: it is ended and leaves the pool when a purge rule
  // applies; it is free in any case. The caller then drops its reference.
  int releaseCataloger(CCatalogerServer* proxy);

  // Operations run in a worker: each takes a worker (the matching one for
  // the session, table and catalogs it names, any free one for a local
  // session's conversion or pixmap and for a trigger action), runs the
  // proxy's request of the same name and gives the worker back. 0 when no
  // worker could be taken, else the request's result.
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
  // With the pool lock held: after a purge, the first free worker (null
  // when there is none); the same for a matching worker (getCataloger);
  // a new worker in the pool; the purge of the free workers; whether the
  // pool may grow.
  int findCataloger_locked(CCatalogerServer** out);
  int findCataloger_locked(CVelmoraSession* session, const CXString& table, const CStdSet<int>& catalogIDs,
                           int exactOnly, CCatalogerServer** out);
  int createNewCataloger_locked(CCatalogerServer** out);
  int purge_locked(int* purged);
  int canCreateNewCatalogers_Locked() const;
  // Takes the found `proxy`, or a new one when the search left none, and marks
  // it used; the pool lock is held.
  int takeCataloger_locked(CInterfacePtr<CCatalogerServer>& proxy, CCatalogerServer** out);
  // Runs `request` on a worker that matches the session, table and
  // catalogs (any free one without a session) and gives the worker back.
  template <class Request>
  int runOnCataloger(CVelmoraSession* session, const CXString& table, const CStdSet<int>& catalogIDs,
                     Request request);

  // Set while an idle purge runs, so that a nested one returns at once.
  static std::atomic<bool> g_bInDoIdle;

  CCthSimpleLock m_poolLock;
  CStdPtrVector<CCatalogerServer*> m_pool;
  CXString m_toolName;
  // Set while the idle part is registered with it.
  CInterfacePtr<IConnectionManager> m_connectionManager;
  double m_lastPurge;
};

#endif  // C_CATALOGER_MANAGER_H

// A cataloging run on its calling thread (CCataloger.h): making the
// cataloger, the counting pass, queuing the collection's assets for the
// cataloging threads, storing what they hand back, and the run's events and
// error list. The walk into containers and folders, which counting and the
// threads share, is here too.

#include <functional>

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetBundles.h"
#include "CAssetCollection.h"
#include "CAssetHelper.h"
#include "CCatalog.h"
#include "CCataloger.h"
#include "CServer.h"
#include "IAssetStoreMgr.h"
#include "IOrvanErrorInfo.h"
#include "cataloging/AssetWalk.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// Calls `visit` for every asset of `assets`, resolved to its access, until
// `ended` says the run ended early (a success). A failure of the walk or of
// a visit fails it.
int forEachAsset(CAssetCollection* assets, const std::function<bool()>& ended,
                 const std::function<int(IAssetAccess*)>& visit) {
  CInterfacePtr<CAssetCollection::CIterator> iterator;
  if (!assets->iterator(&iterator)) return 0;
  while (iterator->hasNext()) {
    if (ended()) return 1;
    CInterfacePtr<CAsset> asset;
    CInterfacePtr<IAssetAccess> access;
    if (!iterator->next(&asset) || !asset->checkConsistency(nullptr, &access) || !visit(access)) return 0;
  }
  return 1;
}

}  // namespace

int catalogsAsOneAsset(IAssetAccess* access) {
  return access->hasDataStream() == 0 || CMacBundle::isMacBundle(access) || CSCORMBundle::isSCORMBundle(access) ? 1 : 0;
}

CInterfacePtr<IAssetParser> openContainedAssets(CAppEnv* appEnv, IAssetAccess* container, CEnteredFolders& entered,
                                                int* unreadable) {
  CInterfacePtr<IAssetParser> parser;
  if (!entered.enter(container) || !appEnv || !appEnv->assetStoreMgr) return parser;
  if (!catalogsAsOneAsset(container)) {
    if (comFailed(appEnv->assetStoreMgr->openAssetParser(container, &parser))) {
      parser = nullptr;
      if (unreadable) *unreadable = 1;
    }
    return parser;
  }
  // Most assets contain nothing: no parser is no error.
  CuerSilentScope silent;
  if (comFailed(appEnv->assetStoreMgr->openAssetParser(container, &parser))) parser = nullptr;
  return parser;
}

int forEachContainedAsset(IAssetParser* parser, const std::function<bool()>& ended,
                          const std::function<int(IAssetAccess*)>& visit) {
  if (!parser) return 1;
  for (;;) {
    if (ended()) return 1;
    CInterfacePtr<IAssetAccess> related;
    _GUID relation = {};
    const tResultCode result = parser->getNextRelatedAsset(&related, &relation);
    if (comFailed(result)) return 0;
    if (result != kcomSuccess) return 1;
    if (relation == ID_AssetRelationContains && related && !visit(related)) return 0;
  }
}

int forEachContainedAsset(CAppEnv* appEnv, IAssetAccess* container, CEnteredFolders& entered,
                          const std::function<bool()>& ended, const std::function<int(IAssetAccess*)>& visit) {
  return forEachContainedAsset(openContainedAssets(appEnv, container, entered), ended, visit);
}

int CCataloger::catalogAssets(const _GUID& runID, CAssetCollection* assets, CCatalog* catalog,
                              const CXString& tableName, const CXString& assetHandlingSetName,
                              const CXString& permissionTemplateName, u32 flags, const CStdSet<int>& categoryIDs,
                              CCatalogingListener* listener, IOrvanErrorList** errors) {
  if (errors) *errors = nullptr;
  if (!catalog) return uerNoError(kNotAllowed);
  CInterfacePtr<CCataloger> cataloger;
  if (!newObject(runID, kCatalogingNewAssets, catalog, tableName, assetHandlingSetName, permissionTemplateName, flags,
                 categoryIDs, nullptr, &cataloger) ||
      !uerBeginCollectingErrors()) {
    return 0;
  }
  if (listener) listener->registerTo(static_cast<CCataloger*>(cataloger));
  CCatalogEntry entry;
  int catalogID = -1;
  int done = 0;
  if (catalog->getID(&catalogID) && (cataloger->m_entries.get(catalogID, &entry) || uerNoError(kMissingMember))) {
    cataloger->fireCatalogingEvent(kAssetProcessingStarted, false, nullptr, nullptr, &entry.assetHandlingSetName);
    if (cataloger->m_workManager.startWorking(cataloger)) {
      // The count only informs: the walk after it meets the same assets.
      cataloger->countAssetsToBeCataloged(entry.appEnv, assets);
      done = cataloger->queueAssets(assets, catalogID) && cataloger->startItemProcessing(0);
    }
    // A thread waiting for room in the item queue must not hold up the
    // stop.
    cataloger->stopRun();
    if (done && !cataloger->userCanceled()) {
      cataloger->m_axrManager.removeNoLongerContainedItems(entry.collection, entry.assetHandlingSetName);
    }
    cataloger->fireCatalogingEvent(kAssetProcessingFinished, false, nullptr, nullptr, nullptr);
  }
  if (errors) cataloger->m_threadErrors.getErrorList(errors);
  if (listener) listener->unregisterFrom(static_cast<CCataloger*>(cataloger));
  endCollectingErrors(nullptr);
  return done;
}

int CCataloger::queueAssets(CAssetCollection* assets, int catalogID) {
  return forEachAsset(
      assets, [this] { return runEnded(); },
      [&](IAssetAccess* access) { return m_workManager.addAsset(access, catalogID) || runEnded() ? 1 : 0; });
}

bool CCataloger::runEnded() {
  int aborted = 0;
  return m_abortState.hasAborted(&aborted) && aborted;
}

bool CCataloger::reportsFailure(CCatalogEntry* entry) {
  if (runEnded()) return false;
  // A local catalog has no server to lose; a served one whose connection
  // was taken apart answers no probe.
  CInterfacePtr<CServer> server;
  int alive = 1;
  {
    CuerSilentScope silent;
    if (entry && entry->catalog && entry->catalog->getServer(&server) && server && !server->isAlive(&alive)) alive = 0;
  }
  if (alive) return true;
  setAborted();
  if (m_serverLossReported.exchange(1)) return false;
  // The loss, not the request it broke, is what the line tells.
  uerResetError();
  uerNoError(kServerConnectionLost);
  return true;
}

bool CCataloger::userCanceled() {
  int canceled = 0;
  return m_abortState.hasUserCanceled(&canceled) && canceled;
}

// ---- Counting

int CCataloger::countAssetsToBeCataloged(CAppEnv* appEnv, CAssetCollection* assets) {
  if (!appEnv || !shouldCountAssets(m_flags, appEnv->options)) return 1;
  const int done = forEachAsset(
      assets, [this] { return runEnded(); },
      [&](IAssetAccess* access) { return countAssetsToBeCataloged(appEnv, access); });
  fireCatalogingEvent(kAssetProcessingCounting, true, nullptr, nullptr, nullptr);
  return done;
}

int CCataloger::countAssetsToBeCataloged(CAppEnv* appEnv, IAssetAccess* access) {
  if (catalogsAsOneAsset(access) && !CAssetHelper::isSideCarAsset(appEnv, access)) {
    if (!m_assetCounts.increaseTotalAssetCount()) return 0;
    fireCatalogingEvent(kAssetProcessingCounting, false, nullptr, nullptr, nullptr);
  }
  if (!checkForBeingCanceled()) return 0;
  if (userCanceled() || (m_flags & kCatalogingNoSubAssets)) return 1;
  return forEachContainedAsset(
      appEnv, access, m_countedFolders, [this] { return runEnded(); },
      [&](IAssetAccess* contained) { return countAssetsToBeCataloged(appEnv, contained); });
}

// What a cataloging run reports and how it ends early (CCataloger.h): the
// counts by outcome, the cataloging events to the run's listeners and the
// host's hooks, the abort and cancel state, the end of the run's error
// collection and the text that names an asset in the per-thread log.

#include "CCataloger.h"

#include "CCatalog.h"
#include "cataloging/ContainedAssetPaths.h"
#include "CCthLockGuard.h"
#include "ModuleIdentity.h"
#include "IOrvanErrorInfo.h"
#include "jniJavaHost.h"
#include "oiuTime.h"
#include "session/ClassLibraryErrors.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

// Errors after which no further asset can be added: the user canceled, the
// catalog's disk is full, and the catalog's own fatal state.
constexpr unsigned kCatalogDiskFull = 2017;
constexpr unsigned kCatalogUnusable = 3003;

// Counting events reach listeners and the host at most this often.
constexpr double kCountingEventInterval = 1.0;

// Takes the text of a UTF-16 answer and frees it.
CXString takeText(unsigned short* units) {
  CXString text(units);
  uStringDispose(units);
  return text;
}

// The label and message of the last error the thread collected, when it
// collects any.
void lastCollectedError(CXString* label, CXString* message) {
  CuerSilentScope silent;
  CInterfacePtr<IOrvanErrorList> errors;
  unsigned count = 0;
  if (!uerIsCollectingErrors() || !uerGetCollectedErrors(&errors) || comFailed(errors->countErrors(&count)) ||
      count == 0) {
    return;
  }
  unsigned short* units = nullptr;
  CInterfacePtr<IOrvanErrorInfo> error;
  if (comFailed(errors->getIndError(count - 1, &units, &error))) return;
  *label = takeText(units);
  if (error) error->getErrorMessageString(message, nullptr);
}

// The name chain of the access up through its containers, "/" between.
int appendNameChain(IAssetAccess* access, CXString* text) {
  CXString chain;
  CInterfacePtr<IAssetAccess> level(access);
  while (level) {
    unsigned short* units = nullptr;
    if (comFailed(level->getNameInContainer(&units))) return 0;
    CXString name = takeText(units);
    chain = chain.isEmpty() ? name : name + "/" + chain;
    CInterfacePtr<IAssetAccess> container;
    if (comFailed(level->getContainer(&container))) container = nullptr;
    level = container;
  }
  if (!text->isEmpty()) text->append(CXString("/"));
  text->append(chain);
  return 1;
}

}  // namespace

// ---- Counters

int CAssetCountManager::increase(unsigned* counter) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return 0;
  ++*counter;
  return 1;
}

int CAssetCountManager::increaseTotalAssetCount() { return increase(&m_total); }
int CAssetCountManager::increaseCurrentAssetCount() { return increase(&m_current); }
int CAssetCountManager::increaseAssetAddedCount() { return increase(&m_added); }
int CAssetCountManager::increaseAssetUpdatedCount() { return increase(&m_updated); }
int CAssetCountManager::increaseAssetIgnoredCount() { return increase(&m_ignored); }
int CAssetCountManager::increaseAssetFailedCount() { return increase(&m_failed); }

int CAssetCountManager::getAssetCounts(unsigned* total, unsigned* current, unsigned* added, unsigned* updated,
                                       unsigned* ignored, unsigned* failed) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return 0;
  if (total) *total = m_total;
  if (current) *current = m_current;
  if (added) *added = m_added;
  if (updated) *updated = m_updated;
  if (ignored) *ignored = m_ignored;
  if (failed) *failed = m_failed;
  return 1;
}

// ---- Abort state

int CAbortManager::raise(int* flag) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return 0;
  *flag = 1;
  return 1;
}

int CAbortManager::hasAborted(int* aborted) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return 0;
  *aborted = m_aborted || m_userCanceled ? 1 : 0;
  return 1;
}

int CAbortManager::hasUserCanceled(int* canceled) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return 0;
  *canceled = m_userCanceled;
  return 1;
}

// ---- Host hooks

int CCatalogingProgress::initialize() {
  if (!updGetProductHasUI()) return 1;
  m_started = reinterpret_cast<tStarted>(jniFindVelmoraJCFunction("JCatalogerProgress_catalogingStarted"));
  m_finished = reinterpret_cast<tFinished>(jniFindVelmoraJCFunction("JCatalogerProgress_catalogingFinished"));
  m_counting = reinterpret_cast<tCounting>(jniFindVelmoraJCFunction("JCatalogerProgress_countingAssets"));
  m_isCanceled = reinterpret_cast<tIsCanceled>(jniFindVelmoraJCFunction("JCatalogerProgress_isCanceled"));
  m_processItem = reinterpret_cast<tProcessItem>(jniFindVelmoraJCFunction("JCatalogerProgress_processItem"));
  return 1;
}

int CCatalogingProgress::catalogingStarted(long long run, CVelmoraSession* session, const CXString& text) {
  if (m_started) m_started(run, session, text);
  return 1;
}

int CCatalogingProgress::catalogingFinished(long long run) {
  if (m_finished) m_finished(run);
  return 1;
}

int CCatalogingProgress::countingAssets(long long run, u32 total, u32 added, u32 updated, u32 ignored, u32 failed) {
  if (m_counting) m_counting(run, total, added, updated, ignored, failed);
  return 1;
}

int CCatalogingProgress::isCanceled(long long run, int* canceled) {
  *canceled = 0;
  if (m_isCanceled && !m_isCanceled(run, canceled)) *canceled = 0;
  return 1;
}

int CCatalogingProgress::processItem(long long run, CItem* item, tItemProcessingResult* result) {
  *result = 0;
  if (m_processItem && !m_processItem(run, item, result)) *result = 0;
  return 1;
}

// ---- Events

bool CCataloger::countingEventDue(bool force) {
  const double now = oiuCurrentPreciseTime();
  if (!force && now <= m_nextCountingEventTime) return false;
  m_nextCountingEventTime = now + kCountingEventInterval;
  return true;
}

int CCataloger::fireCatalogingEvent(assetProcessingMethod method, bool force, IAssetAccess* access, CItem* item,
                                    const CXString* text) {
  switch (method) {
    case kAssetProcessingStarted:
    case kAssetProcessingFinished:
    case kAssetProcessingCounting: return fireRunEvent(method, force, text);
    case kAssetProcessingAdded:
    case kAssetProcessingUpdated:
    case kAssetProcessingIgnored:
    case kAssetProcessingFailed: return fireAssetEvent(method, access, item, text);
    default: return 1;
  }
}

int CCataloger::fireRunEvent(assetProcessingMethod method, bool force, const CXString* text) {
  if (method == kAssetProcessingStarted) {
    m_eventSource.notifyCatalogingStarted(this, m_runID, m_purpose);
    m_progress.catalogingStarted(runHandle(), m_session, text ? *text : CXString());
  } else if (method == kAssetProcessingFinished) {
    int canceled = 0;
    m_abortState.hasUserCanceled(&canceled);
    m_eventSource.notifyCatalogingFinished(this, m_runID, canceled);
    m_progress.catalogingFinished(runHandle());
  } else if (countingEventDue(force)) {
    unsigned total = 0;
    m_assetCounts.getAssetCounts(&total, nullptr, nullptr, nullptr, nullptr, nullptr);
    m_eventSource.notifyCountingAssets(this, m_runID, total);
    m_progress.countingAssets(runHandle(), total, 0, 0, 0, 0);
  }
  return 1;
}

CXString CCataloger::ignoreReason(unsigned id, int recordID) {
  CXString format, text;
  format.loadRsrc(getModuleRsrcFile(), id, getModuleDefaultLanguage());
  if (recordID <= 0 || text.Format(format, recordID) < 0) return format;
  return text;
}

CXString CCataloger::ignoredAsRecorded(int recordID) {
  return recordID > 0 ? ignoreReason(kIgnoredAsRecorded, recordID) : CXString();
}

int CCataloger::fireReadProblems(IAssetAccess* access, CItem* item, const CXString& problems) {
  CXString name;
  {
    CuerSilentScope silent;
    getAssetName(access, item, &name);
    name = nameInContainers(access, name);
  }
  unsigned current = 0;
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_assetCounts.getLock());
    m_assetCounts.getAssetCounts(nullptr, &current, nullptr, nullptr, nullptr, nullptr);
  }
  m_eventSource.notifyAssetWarned(this, m_runID, current, name, problems);
  return 1;
}

// A failure is told once an asset: the file's path, or for another asset
// its name in its containers, is the asset's key. A failure without an
// asset is always told.
bool CCataloger::firstFailureOf(IAssetAccess* access, const CXString& name) {
  if (!access) return true;
  CXString key = name;
  {
    const CuerSilentScope silent;
    CInterfacePtr<IUnixFileAssetAccess> file;
    unsigned short* path = nullptr;
    if (access && !comFailed(access->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&file))) &&
        file && !comFailed(file->getPathname(&path)) && path) {
      key = CXString(path);
      uStringDispose(path);
    }
  }
  CCthLockGuard<CCthSimpleLock> guard(m_failuresLock);
  try {
    return m_reportedFailures.insert(key.getUTF8String()).second;
  } catch (...) {
    return true;  // a key that cannot be kept still gets its line
  }
}

int CCataloger::fireAssetEvent(assetProcessingMethod method, IAssetAccess* access, CItem* item, const CXString* reason) {
  CXString bare, name;
  int recordID = -1;
  {
    CuerSilentScope silent;
    getAssetName(access, item, &bare);
    name = nameInContainers(access, bare);
    int catalogID = 0;
    if (item && !item->getID(&catalogID, &recordID)) recordID = -1;
  }
  if (method == kAssetProcessingFailed && !firstFailureOf(access, name)) return 1;
  int (CAssetCountManager::*const increase)() =
      method == kAssetProcessingAdded     ? &CAssetCountManager::increaseAssetAddedCount
      : method == kAssetProcessingUpdated ? &CAssetCountManager::increaseAssetUpdatedCount
      : method == kAssetProcessingIgnored ? &CAssetCountManager::increaseAssetIgnoredCount
                                          : &CAssetCountManager::increaseAssetFailedCount;
  unsigned total = 0, current = 0, added = 0, updated = 0, ignored = 0, failed = 0;
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_assetCounts.getLock());
    (m_assetCounts.*increase)();
    m_assetCounts.getAssetCounts(&total, &current, &added, &updated, &ignored, &failed);
  }
  if (method == kAssetProcessingAdded) {
    m_eventSource.notifyAssetAdded(this, m_runID, current, name, recordID);
  } else if (method == kAssetProcessingUpdated) {
    m_eventSource.notifyAssetUpdated(this, m_runID, current, name, recordID);
  } else if (method == kAssetProcessingIgnored) {
    m_eventSource.notifyAssetIgnored(this, m_runID, current, name,
                                     reason ? *reason : ignoredAsRecorded(recordID));
  } else {
    CXString failureName, message;
    lastCollectedError(&failureName, &message);
    // The error names the file as the thread knew it, without its
    // containers: the line names them.
    m_eventSource.notifyAssetFailed(this, m_runID, current,
                                    failureName.isEmpty() || failureName == bare ? name : failureName, message);
  }
  m_progress.countingAssets(runHandle(), total, added, updated, ignored, failed);
  return 1;
}

int CCataloger::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  if (iid == m_eventSource.getIID()) m_eventSource.registerUpdateInterface(listener);
  return 1;
}

int CCataloger::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  if (iid == m_eventSource.getIID()) m_eventSource.unregisterUpdateInterface(listener);
  return 1;
}

// ---- Ending a run early

namespace {

std::atomic<int> g_runsInterrupted{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

}  // namespace

void CCataloger::interruptRuns() { g_runsInterrupted.store(1); }

bool CCataloger::runsInterrupted() { return g_runsInterrupted.load() != 0; }

int CCataloger::checkForBeingCanceled() {
  int canceledNow = 0;
  {
    CCthLockGuard<CCthSimpleLock> guard(m_abortLock);
    if (!guard.locked()) return 0;
    int aborted = 0;
    if (!m_abortState.hasAborted(&aborted)) return 0;
    if (!aborted) {
      m_progress.isCanceled(runHandle(), &canceledNow);
      if (runsInterrupted()) canceledNow = 1;
      if (canceledNow && !m_abortState.setUserCanceled()) return 0;
    }
  }
  return !canceledNow || stopRun();
}

int CCataloger::setAborted() {
  {
    CCthLockGuard<CCthSimpleLock> guard(m_abortLock);
    if (!guard.locked()) return 0;
    int aborted = 0;
    if (!m_abortState.hasAborted(&aborted)) return 0;
    if (aborted) return 1;
    if (!m_abortState.setCatalogingAborted()) return 0;
  }
  return stopRun();
}

int CCataloger::stopRun() {
  const int stopped = m_itemQueue.shutdownQueue() && m_workManager.stopWorking();
  dropLookedAhead();
  return stopped;
}

int getAbortCataloging(int success, CCatalog* catalog) {
  if (!success) {
    unsigned number = 0;
    uerGetError(&number);
    if (number == unsigned(kUserCancelled) || number == kCatalogDiskFull || number == kCatalogUnusable) return 1;
  }
  if (!catalog) return 0;
  int accessible = 1, damaged = 0;
  CuerSilentScope silent;
  if (!catalog->getCatalogInfo(nullptr, &accessible, &damaged, nullptr, nullptr, nullptr)) return 0;
  return damaged || !accessible ? 1 : 0;
}

// ---- Errors and log texts

int endCollectingErrors(IOrvanErrorList** errors) {
  // Deferred, so that the end of the outermost collection hands the list out
  // instead of showing it.
  const int previousShow = uerSetShow(kuerShowNever);
  if (errors) {
    *errors = nullptr;
    uerGetCollectedErrors(errors);
  }
  uerEndCollectingErrors();
  uerSetShow(previousShow);
  return 1;
}

int getAssetPathToLog(IAssetAccess* access, CXString* text) {
  CInterfacePtr<IAssetAccess> current(access);
  CInterfacePtr<INativeFileAssetAccess> native;
  CInterfacePtr<IAssetAccessInAsset> inAsset;
  if (!comFailed(access->QueryInterface(IID_INativeFileAssetAccess, reinterpret_cast<void**>(&native)))) {
    CInterfacePtr<IAssetAccess> file;
    if (!comFailed(native->getFileAssetAccess(&file)) && file) current = file;
  } else if (!comFailed(access->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)))) {
    CInterfacePtr<IAssetAccess> host;
    if (comFailed(inAsset->getHostAssetAccess(&host)) || !host || !getAssetPathToLog(host, text)) return 0;
  }
  CInterfacePtr<IUnixFileAssetAccess> unixFile;
  unsigned short* units = nullptr;
  if (!comFailed(current->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&unixFile))) &&
      !comFailed(unixFile->getPathname(&units))) {
    const CXString path = takeText(units);
    if (!text->isEmpty()) text->append(CXString("/"));
    text->append(path);
    return 1;
  }
  return appendNameChain(current, text);
}

// The reading side of a cataloging run: CWorkManager holds the run's queue
// of assets still to be read and the cataloging threads that read them.
// Each CCatalogingThread takes the next entry through the cataloger, which
// reads the asset into an item and hands it to the run's item queue
// (ItemQueue.h); only the run's owning thread writes to the catalog.
//
// A run reads as many assets at once as it has turns (WorkTurns.h), and
// starts a third as many spare threads beyond them when it has more than
// one: a thread whose reading waits for another process (a web page's
// picture drawn by the headless browser, CCthOutsideWait.h) lends its turn
// to a thread that reads the next asset meanwhile. The manager learns the
// kinds (name extensions) of the assets whose reading waited so; while as
// many threads wait as there are spare ones, the next thread is handed the
// first entry of another kind among the next 256, so that files of other
// kinds are not kept behind a run of pages that all wait for the same
// browser, and the threads that read hold the turns.
//
// The threads reach the cataloger through CCatalogingSteps, the little of it
// they need. A work manager serves one run: idle, working from
// startWorking, stopped from stopWorking on, when it refuses new assets.
//
// Every operation returns 1 on success and 0 on failure.

#ifndef WORK_MANAGER_H
#define WORK_MANAGER_H

#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "CCthOutsideWait.h"
#include "CCthRecursiveLock.h"
#include "CCthThread.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CStdPtrMap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CWakeUpCount.h"
#include "IAssetAccess.h"
#include "WorkTurns.h"

class CCatalogingThread;
class CHeapGiveBackThread;
class CWorkManager;

// What a cataloging thread asks of the cataloger that runs it.
class CCatalogingSteps {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  // Takes the next entry of the run's work manager and reads it into an
  // item for the entry's catalog, through `thread`'s work collections; the
  // thread's collected errors go to the run's error list. 0 when there was
  // no entry or the asset failed.
  virtual int processNextAsset(CCatalogingThread* thread) = 0;
  // The item collection of the run's catalog entry `catalogID`, with one
  // reference.
  virtual int getCatalogEntryCollection(int catalogID, CItemCollection** collection) = 0;

 protected:
  ~CCatalogingSteps() = default;
};

// One asset waiting to be read; copies share the references.
class CAssetQueueEntry {
 public:
  CAssetQueueEntry() = default;
  // `second` and `item` are given by updates of existing records only.
  CAssetQueueEntry(IAssetAccess* access, IAssetAccess* second, CItem* item, int parentVirtualItemID,
                   const _GUID& relation, int containerCopied, int catalogID);

  // Each out-parameter may be null; accesses and item come with one
  // reference each (null where the entry has none).
  int getData(IAssetAccess** access, IAssetAccess** second, CItem** item, int* parentVirtualItemID,
              _GUID* relation, int* containerCopied, int* catalogID) const;
  // The asset's name extension in lower case ("" for none), asked once.
  const std::string& kind();

 private:
  std::optional<std::string> m_kind;
  CInterfacePtr<IAssetAccess> m_access;
  CInterfacePtr<IAssetAccess> m_second;
  CInterfacePtr<CItem> m_item;
  // The virtual item ID of the container the asset was found in, or -1.
  int m_parentVirtualItemID = -1;
  _GUID m_relation = ID_AssetRelationContains;
  // Set for the assets of a container whose asset was copied.
  int m_containerCopied = 0;
  int m_catalogID = -1;
};

// A thread of the run: until asked to stop it lets the cataloger read the
// next asset whenever it holds one of the run's turns. A step that did
// nothing (no entry, or the asset failed) goes straight on to the next
// entry while entries wait; with the queue empty the thread rests until an
// entry arrives or the run stops, at most 250 ms. It hears its own waits
// for other processes, for which it lends its turn.
class CCatalogingThread : public CCthThread, public ICthOutsideWaitListener {
 public:
  // Holds a reference on `cataloger` for the thread object's life.
  // `manager` is the work manager that runs the thread, whose entries it
  // waits for; a thread object that is never started may have none.
  explicit CCatalogingThread(CCatalogingSteps* cataloger, CWorkManager* manager = nullptr);
  // Stops the thread and waits until it has ended.
  ~CCatalogingThread() override;

  void run() override;
  // 0 while the thread rests after finding nothing to do and once it has
  // ended, else 1.
  int isWorking(int* working);
  // The thread's own copy of the catalog entry's item collection, with one
  // reference, made on first use and kept per catalog ID: threads never
  // share collection objects.
  int getWorkItemCollection(int catalogID, CItemCollection** collection);

  void outsideWaitBegins() override;
  void outsideWaitEnds() override;

 private:
  CCatalogingSteps* const m_cataloger;
  CWorkManager* const m_manager;
  CStdPtrMap<int, CItemCollection*> m_workCollections;
  std::atomic<int> m_working{1};
};

class CWorkManager {
 public:
  CWorkManager();
  // Calls stopWorking. REQUIRES: not called on one of the run's threads,
  // which it joins.
  ~CWorkManager();
  CWorkManager(const CWorkManager&) = delete;
  CWorkManager& operator=(const CWorkManager&) = delete;

  // Gives the run the preference "CatalogerThreads" turns for `cataloger`,
  // or, when it is 0, one per processor, and starts as many threads and,
  // for more than one turn, a third as many more (rounded up). Error 1000
  // when a thread object cannot be made: no further thread is made, those
  // started go on. From then on
  // the process gives large blocks back to the system as they are freed
  // (CHeapGiveBack::giveBackLargeBlocksWhenFreed), and one more thread
  // gives the heaps' free memory back while the run lasts
  // (CHeapGiveBack::kCatalogingRun).
  int startWorking(CCatalogingSteps* cataloger);
  // Appends an entry; 0, queuing nothing, once the manager is stopped.
  int addAsset(IAssetAccess* access, IAssetAccess* second, CItem* item, int parentVirtualItemID,
               const _GUID& relation, int containerCopied, int catalogID);
  int addAsset(IAssetAccess* access, int parentVirtualItemID, const _GUID& relation, int containerCopied,
               int catalogID);
  // Parent -1, the Contains relation, not copied.
  int addAsset(IAssetAccess* access, int catalogID);
  // Takes the first entry (or, while as many threads wait for other
  // processes as the run has spare threads, the first of a kind whose
  // reading never waited so, within the next 256); 0 when the queue is
  // empty or the manager is stopped.
  int getNextAsset(CAssetQueueEntry* entry);
  int getQueueSize(unsigned* size);
  // 1 while entries wait or a thread is not idle.
  int isWorking(int* working);
  // Signalled each time one of the run's threads turns idle, so that the
  // owner, waiting for the run's records, sees the run's end at once.
  // REQUIRES: called before startWorking; `activity` outlives the manager.
  void notifyIdleTo(CWakeUpCount* activity) { m_idleNotice = activity; }
  // Called by a run thread whose step did nothing: returns at once while
  // entries wait or once the manager is stopped; otherwise clears
  // `*working`, rests until an entry is added or the manager stops, at most
  // `ms`, and sets it again.
  void restUntilWork(std::atomic<int>* working, unsigned ms);
  // Called by a run thread around each step: takes a turn, false when
  // none came free within `ms` (or the manager is stopped: every waiting
  // thread is then let through); gives it back.
  bool takeTurn(unsigned ms);
  void giveTurn();
  // Called by a run thread whose step waits for another process: lends
  // its turn for the wait (the kind of the entry the thread took last is
  // learnt as one that waits), and takes one back after it (CWorkTurns::
  // takeBack, at most a second's wait).
  void lendTurn();
  void takeTurnBack();
  // Discards the queue, marks the manager stopped and asks every thread to
  // stop. Called from outside the run it waits until each thread has
  // finished its current asset and deletes it. Called from one of the run's
  // own threads (after a failed add) it waits for none, its caller
  // included: the threads end after their step and are joined by the next
  // call from outside the run or by the destructor.
  int stopWorking();

 private:
  // The number of turns a run has, and of the threads it starts beyond
  // them for the turns lent by waits.
  static unsigned turnCount();
  static unsigned spareThreadCount(unsigned turns);
  // REQUIRES: m_lock is held.
  bool isRunThread_locked(CCthThread* thread) const;

  CCthRecursiveLock m_lock;
  // Taken from the front: a folder of many thousand files queues them all
  // at once, and a vector would move the rest at each take.
  std::deque<CAssetQueueEntry> m_queue;
  // Started threads not yet joined, stopped ones included.
  CStdSet<CCatalogingThread*> m_threads;
  int m_stopped = 0;
  // Moves with each added entry and at the stop, waking resting threads.
  CWakeUpCount m_workAdded;
  CWakeUpCount* m_idleNotice = nullptr;
  CWorkTurns m_turns;
  unsigned m_spareThreads = 0;
  // The run's threads in a wait for another process, and the kinds of the
  // entries they waited in (under m_lock).
  std::atomic<unsigned> m_waitingOutside{0};
  std::set<std::string> m_waitingKinds;
  // Every thread's decoders free what they held for a file into that
  // thread's heap, where it stays for the run unless given back. Looked at
  // from a thread of its own: a look after each asset came too late for
  // what a dozen threads free in the middle of their files.
  std::unique_ptr<CHeapGiveBackThread> m_heapGiveBack;
};

#endif  // WORK_MANAGER_H

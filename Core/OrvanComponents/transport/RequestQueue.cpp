// The request queue and its threads (RequestQueue.h).

#include "transport/RequestQueue.h"

#include <new>

#include "CCthLockGuard.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

// Long tasks get threads of their own only where the product runs its
// components multi-threaded.
bool processIsMultiThreaded() {
  tProductInfo* info = nullptr;
  int isSet = 0;
  updGetInfo(&info, &isSet);
  // When no product information has been set, the answer is no, and push then serves long tasks on
  // the caller's own thread.
  return isSet && info && info->isMultiThreaded;
}

// One lock for the long-task lists of all queues in the process, made on first use.
CCthSimpleLock& longTaskLock() {
  static CCthSimpleLock lock;
  return lock;
}

// Ends `thread` within `ms`, deleting it, or lets it delete itself.
void endThread(CCthThread* thread, u32 ms) {
  // A thread that has not ended must not be deleted here, since its destructor would wait for it
  // without limit. After this call the pointer is no longer the caller's to use in either case.
  if (thread->join(ms)) {
    delete thread;
  } else {
    thread->setAutoDelete();
  }
}

}  // namespace

tResultCode CRequestQueueCore::enqueue(const tRequest& request) {
  const bool dispatch = request.kind == kRequestDispatch;
  {
    CCthLockGuard<CFastLock> guard(*this);
    // Without the lock the queue is not touched, and the caller learns that the request was not
    // taken.
    if (!guard.locked()) return comResultOf(uerNoError(kcomsErrLockFailed));
    try {
      (dispatch ? m_dispatchQueue : m_holdQueue).push_back(request);
    } catch (const std::bad_alloc&) {
      return comResultOf(uerNoError(kcomsErrOutOfMemory));
    }
  }
  // Woken after the lock is free, so that the woken thread does not wait
  // for it again at once.
  (dispatch ? m_dispatchEvent : m_holdEvent).set();
  return kcomSuccess;
}

int CRequestQueueCore::processNextRequest(tRequestQueueing kind, u32 ms) {
  // Only an early way out; the test that counts is made under the lock in takeNext.
  if (m_shutDown || (kind != kRequestDispatch && kind != kRequestHold)) return 0;
  const bool dispatch = kind == kRequestDispatch;
  // `ms` limits the wait for held requests only; a dispatch wait has no limit and ends when the
  // event is set.
  if (!(dispatch ? m_dispatchEvent.wait(kcthWaitForever) : m_holdEvent.wait(ms))) return 0;
  tRequest request;
  // A wake-up is no promise of a request: another thread may have emptied the queue first.
  if (!takeNext(kind, &request)) return 0;
  // takeNext has released the lock by now, so the handler may take long or push further requests.
  serve(&request);
  return 1;
}

bool CRequestQueueCore::takeNext(tRequestQueueing kind, tRequest* request) {
  CCthLockGuard<CFastLock> guard(*this);
  // Tested before the queue, so requests still waiting at the shut-down are not handed out. Each
  // woken thread sets the events again, which passes the shut-down on to the next waiter even
  // where one set wakes only one thread.
  if (m_shutDown) {
    m_dispatchEvent.set();
    m_holdEvent.set();
    return false;
  }
  std::deque<tRequest>& queue = kind == kRequestDispatch ? m_dispatchQueue : m_holdQueue;
  if (queue.empty()) return false;
  *request = queue.front();
  queue.pop_front();
  // An event does not count how often it was set. If two requests were pushed before a thread
  // woke, the one that takes the first must set the event again, or the second could lie there
  // until another push.
  if (!m_holdQueue.empty()) m_holdEvent.set();
  if (!m_dispatchQueue.empty()) m_dispatchEvent.set();
  return true;
}

void CRequestQueueCore::shutDown() {
  CCthLockGuard<CFastLock> guard(*this);
  m_shutDown = 1;
  m_dispatchEvent.set();
  m_holdEvent.set();
}

void CRequestQueueCore::serve(tRequest* request) const {
  // The references are dropped only after the handler has returned, because it works on this
  // request through the pointer; the channel goes last.
  m_handler(request, m_context);
  request->pendingSlot.reset();
  request->pack = nullptr;
  request->channel = nullptr;
}

// The thread shares ownership of the core, so one that outlasts the queue's shutDown still has a
// valid core to return to.
CDispatchThread::CDispatchThread(std::shared_ptr<CRequestQueueCore> core)
    : CCthThread("DispatchThread"), m_core(std::move(core)) {}

CDispatchThread::~CDispatchThread() {
  stop();
  join(kcthWaitForever);
}

void CDispatchThread::run() {
  while (!shouldStop()) m_core->processNextRequest(kRequestDispatch, kcthWaitForever);
}

// Works on its own copy of the request and does without the core, so the queue may go while the
// task runs; `context` must stay valid until the handler returns.
CLongTaskThread::CLongTaskThread(const tRequest& request, tRequestHandler handler, void* context)
    : CCthThread("LongTaskThread"), m_request(request), m_handler(handler), m_context(context) {}

CLongTaskThread::~CLongTaskThread() {
  stop();
  join(kcthWaitForever);
}

void CLongTaskThread::run() {
  m_handler(&m_request, m_context);
  m_request.pendingSlot.reset();
  m_request.pack = nullptr;
  m_request.channel = nullptr;
}

CRequestQueue::CRequestQueue(u32 dispatchThreadCount, tRequestHandler handler, void* context)
    : m_core(std::make_shared<CRequestQueueCore>(handler, context)), m_handler(handler), m_context(context) {
  try {
    // Room is reserved first so that the push_back below cannot throw and lose a thread that is
    // already running. Each failure in this constructor leaves a queue that works with the threads
    // started so far, perhaps none.
    m_dispatchThreads.reserve(dispatchThreadCount);
  } catch (const std::bad_alloc&) {
    uerNoError(kcomsErrOutOfMemory);
    return;
  }
  for (u32 made = 0; made < dispatchThreadCount; ++made) {
    CDispatchThread* thread = new (std::nothrow) CDispatchThread(m_core);
    if (!thread) {
      uerNoError(kcomsErrOutOfMemory);
      return;
    }
    if (!thread->start()) {
      delete thread;
      return;
    }
    m_dispatchThreads.push_back(thread);
  }
}

CRequestQueue::~CRequestQueue() {
  shutDown(kcthWaitForever);
  // With 0 ms nothing is waited for: tasks still running are left to delete themselves and go on
  // using m_context, which must therefore outlive them.
  shutDownLongTasks(0);
}

tResultCode CRequestQueue::pushToEnd(tRequestQueueing kind, u32 messageID, IPack* pack, IChannel* channel) {
  tRequest request;
  request.kind = kind;
  request.messageID = messageID;
  request.pack = pack;
  request.channel = channel;
  return push(request);
}

// Taken by value, since serve clears the references in the request it is given.
tResultCode CRequestQueue::push(tRequest request) {
  switch (request.kind) {
    case kRequestDispatch:
    case kRequestHold:
      return m_core->enqueue(request);
    case kRequestLongTask:
      if (processIsMultiThreaded()) return startLongTask(request);
      m_core->serve(&request);
      return kcomSuccess;
    case kRequestImmediate:
      // Runs the handler on the calling thread, so push returns only when the request is done.
      m_core->serve(&request);
      return kcomSuccess;
  }
  return kcomSuccess;
}

tResultCode CRequestQueue::startLongTask(const tRequest& request) {
  // Removes the threads that have ended, and must come before the guard below because it takes the
  // same lock.
  cleanupLongTaskThreads();
  CLongTaskThread* thread = new (std::nothrow) CLongTaskThread(request, m_handler, m_context);
  if (!thread) return comResultOf(uerNoError(kcomsErrOutOfMemory));
  CCthLockGuard<CCthSimpleLock> guard(longTaskLock());
  try {
    // Listed before it starts, so a running task is always found by shutDownLongTasks. The lock is
    // held from here on, so if the start fails the last entry is still this thread and pop_back
    // removes the right one.
    m_longTasks.push_back(thread);
  } catch (const std::bad_alloc&) {
    delete thread;
    return comResultOf(uerNoError(kcomsErrOutOfMemory));
  }
  if (thread->start()) return kcomSuccess;
  m_longTasks.pop_back();
  delete thread;
  return comResultOf(uerNoError(kcomsErrThreadNotStarted));
}

void CRequestQueue::flushItemsOnHold(u32 ms) {
  // Serves on the calling thread. `ms` is the wait for each request, not for the whole flush,
  // which ends at the first wait that brings none.
  while (processNextRequest(kRequestHold, ms)) {
  }
}

int CRequestQueue::shutDown(u32 ms) {
  // The core goes first, so that threads waiting on the event return from it; run() itself ends
  // only on stop(). All are stopped before the first is waited for, so they wind down side by
  // side. `ms` applies to each thread: four threads with 500 can take up to 2000.
  m_core->shutDown();
  for (CDispatchThread* thread : m_dispatchThreads) thread->stop();
  for (CDispatchThread* thread : m_dispatchThreads) endThread(thread, ms);
  // The pointers are no longer valid, and an empty list lets the destructor call this again after
  // an explicit shutDown.
  m_dispatchThreads.clear();
  return 0;
}

int CRequestQueue::shutDownLongTasks(u32 ms) {
  CCthLockGuard<CCthSimpleLock> guard(longTaskLock());
  for (CLongTaskThread* thread : m_longTasks) {
    thread->stop();
    // The lock stays held during these waits, which keeps startLongTask from adding to the list
    // meanwhile.
    endThread(thread, ms);
  }
  m_longTasks.clear();
  return 0;
}

int CRequestQueue::cleanupLongTaskThreads() {
  CCthLockGuard<CCthSimpleLock> guard(longTaskLock());
  for (auto thread = m_longTasks.begin(); thread != m_longTasks.end();) {
    // A join of 0 ms only asks whether the thread has ended. erase already gives the next
    // position, so only the other branch steps on.
    if ((*thread)->join(0)) {
      delete *thread;
      thread = m_longTasks.erase(thread);
    } else {
      ++thread;
    }
  }
  return 0;
}

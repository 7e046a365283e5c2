// The request queue of the transport: each request the IO thread reads
// goes, by its kind, to a pool of dispatch threads, to a thread of its own
// (a long task), to a hold queue that an application thread drains, or to
// the handler at once on the pushing thread. The connection manager owns
// the queue; its handler serves every request.
//
// Locks: the queue lock guards both queues and is never held while a
// handler runs; one class-wide lock guards the lists of
// long-task threads, and the queue lock is never taken inside it.

#ifndef REQUEST_QUEUE_H
#define REQUEST_QUEUE_H

#include <atomic>
#include <deque>
#include <list>
#include <memory>
#include <vector>

#include "CCthEvent.h"
#include "CCthSimpleLock.h"
#include "CCthThread.h"
#include "CInterfacePtr.h"
#include "IChannel.h"
#include "IPack.h"
#include "transport/FastLock.h"
#include "transport/WakeEvent.h"

enum tRequestQueueing : int32 {
  kRequestDispatch = 0,   // served by the dispatch threads
  kRequestLongTask = 1,   // a thread of its own in a multi-threaded process, else at once
  kRequestHold = 2,       // served by whichever thread calls flushItemsOnHold
  kRequestImmediate = 3,  // served at once on the pushing thread
};

struct tRequest {
  tRequestQueueing kind = kRequestDispatch;
  u32 messageID = 0;  // the message's 'cMID'
  CInterfacePtr<IPack> pack;
  CInterfacePtr<IChannel> channel;  // the channel the request came on
  // The transport clock's time before which the request was not to be
  // served (a login the throttle made wait); 0 when it was not held.
  double notBefore = 0;
  // The request's count among its channel's pending ones (PendingRequests.h),
  // given back with its last copy. Declared after the channel, so that it
  // goes first: the count names the channel.
  std::shared_ptr<void> pendingSlot;
};

// Serves one request; reports its own errors.
typedef void (*tRequestHandler)(tRequest* request, void* context);

// What the dispatch threads share with their queue: the two queues, their
// events, the shut-down flag and the handler. A dispatch thread that does
// not end within shutDown's wait keeps it alive, so the queue may go
// before the thread's last handler returns.
class CRequestQueueCore : private CFastLock {
 public:
  CRequestQueueCore(tRequestHandler handler, void* context) : m_handler(handler), m_context(context) {}

  tResultCode enqueue(const tRequest& request);
  int processNextRequest(tRequestQueueing kind, u32 ms);
  // Sets the flag and wakes every waiting thread.
  void shutDown();
  // The handler, on the calling thread; the request is then released.
  void serve(tRequest* request) const;

 private:
  // Takes the first request of the queue of `kind` into *request, passing
  // the wake-up on while work remains; false after shut-down (waking the
  // next waiter) or when the queue is empty.
  bool takeNext(tRequestQueueing kind, tRequest* request);

  std::deque<tRequest> m_dispatchQueue;
  std::deque<tRequest> m_holdQueue;
  const tRequestHandler m_handler;
  void* const m_context;
  CWakeEvent m_dispatchEvent;
  CWakeEvent m_holdEvent;
  std::atomic<int> m_shutDown{0};
};

// A thread of the dispatch pool.
class CDispatchThread : public CCthThread {
 public:
  explicit CDispatchThread(std::shared_ptr<CRequestQueueCore> core);
  ~CDispatchThread() override;
  void run() override;

 private:
  const std::shared_ptr<CRequestQueueCore> m_core;
};

// The thread of one long task; it stays in its queue's list after it ends
// until a later long task or shutDownLongTasks deletes it. One class-wide
// lock guards every such list of the process.
class CLongTaskThread : public CCthThread {
 public:
  CLongTaskThread(const tRequest& request, tRequestHandler handler, void* context);
  ~CLongTaskThread() override;
  void run() override;

 private:
  tRequest m_request;
  const tRequestHandler m_handler;
  void* const m_context;
};

class CRequestQueue {
 public:
  // Starts `dispatchThreadCount` dispatch threads; when one cannot be made
  // or started the queue keeps those started so far.
  CRequestQueue(u32 dispatchThreadCount, tRequestHandler handler, void* context);
  // Stops the dispatch threads if shutDown has not, lets go of the
  // long-task threads (those still running delete themselves) and deletes
  // every request still queued.
  ~CRequestQueue();
  CRequestQueue(const CRequestQueue&) = delete;
  CRequestQueue& operator=(const CRequestQueue&) = delete;

  // 0 or kcomFailure (error 30 the lock, 1000 memory, 19 a long-task thread
  // that does not start). Unknown kinds do nothing and succeed.
  tResultCode pushToEnd(tRequestQueueing kind, u32 messageID, IPack* pack, IChannel* channel);
  // The same for a request made already.
  tResultCode push(tRequest request);
  // Waits for a request of the dispatch queue (kind 0, without limit) or
  // the hold queue (kind 2, at most `ms`) and serves it: 1 when one was
  // served, else 0 (at once for other kinds and after shutDown).
  int processNextRequest(tRequestQueueing kind, u32 ms) { return m_core->processNextRequest(kind, ms); }
  // Serves hold-queue requests until none arrives within `ms`.
  void flushItemsOnHold(u32 ms);
  // Stops the dispatch threads, waiting at most `ms` for each; requests
  // pushed later stay queued. 0.
  int shutDown(u32 ms);
  // Stops the long-task threads, waiting at most `ms` for each. 0.
  int shutDownLongTasks(u32 ms);
  // Deletes the long-task threads that have ended. 0.
  int cleanupLongTaskThreads();

  // The dispatch threads running.
  u32 dispatchThreadCount() const { return u32(m_dispatchThreads.size()); }

 private:
  tResultCode startLongTask(const tRequest& request);

  const std::shared_ptr<CRequestQueueCore> m_core;
  std::vector<CDispatchThread*> m_dispatchThreads;
  std::list<CLongTaskThread*> m_longTasks;  // under the class-wide lock
  const tRequestHandler m_handler;
  void* const m_context;
};

#endif  // REQUEST_QUEUE_H

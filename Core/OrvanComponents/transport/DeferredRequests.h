// CDeferredRequests: requests that may be served only from a time of the
// transport clock on (a login that the throttle makes wait,
// LoginThrottle.h), held by a thread of their own, which hands each back
// at its time, so that no dispatch thread waits for one. The thread starts
// with the first request held; it sleeps until the earliest time comes, a
// request is added or the clock is moved (TransportClock.h), never for a
// period of its own. Requests still held at shut-down are dropped.

#ifndef DEFERRED_REQUESTS_H
#define DEFERRED_REQUESTS_H

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "CCthThread.h"
#include "transport/RequestQueue.h"
#include "transport/TransportClock.h"

class CDeferredRequests {
 public:
  // `release` serves a request whose time has come (on the holding
  // thread; it should queue the request rather than serve it there).
  typedef std::function<void(const tRequest& request)> tRelease;
  explicit CDeferredRequests(tRelease release);
  ~CDeferredRequests();
  CDeferredRequests(const CDeferredRequests&) = delete;
  CDeferredRequests& operator=(const CDeferredRequests&) = delete;

  // Holds `request` until the clock reads request.notBefore. Error 70 when
  // the holding thread cannot be started, 1000 without memory. Success flag.
  int hold(const tRequest& request);
  // How many requests are held now.
  size_t held();
  // Drops the held requests and ends the thread.
  void shutDown();

 private:
  class CHoldingThread : public CCthThread {
   public:
    explicit CHoldingThread(CDeferredRequests* owner) : CCthThread("DeferredRequests"), m_owner(owner) {}
    ~CHoldingThread() override;
    void run() override { m_owner->run(); }

   private:
    CDeferredRequests* const m_owner;
  };

  void run();
  void wake();

  const tRelease m_release;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::multimap<double, tRequest> m_held;
  bool m_stopping = false;
  std::unique_ptr<CHoldingThread> m_thread;
  CTransportClockWaker m_clockWaker;
};

#endif  // DEFERRED_REQUESTS_H

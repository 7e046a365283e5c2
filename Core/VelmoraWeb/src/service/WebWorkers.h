// CWebWorkers: the threads that serve the web service's requests, off the
// transport's threads: a request's work calls the class library, whose
// calls to the server's own port need the transport's dispatch threads free
// to answer them.
//
// Order: the requests of one connection are served one after the other, in
// the order the connection read them (their sequence numbers), so that
// their answers leave in that order, as HTTP/1.1 wants of pipelined
// requests; requests of different connections run side by side.
//
// A job may end by asking to run again later (a login that the throttle
// holds): its connection's next request waits meanwhile, and no thread is
// held. A job marked as a stream (an asset's bytes, paced by the client)
// runs only while fewer than the stream bound of them run, so that slow
// downloads never take every thread.
//
// One lock guards the queue and the connections' states; jobs run without
// it. The destructor stops the threads once the jobs running have ended and
// drops the jobs not begun.

#ifndef VELMORA_WEB_WEB_WORKERS_H
#define VELMORA_WEB_WEB_WORKERS_H

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class CWebWorkers {
 public:
  typedef std::chrono::steady_clock tClock;
  struct tAgain;
  // A job; what it answers says whether it is done (an empty job) or is
  // to run again.
  typedef std::function<tAgain()> tJob;
  struct tAgain {
    tClock::time_point at;
    tJob job;
  };
  // Connections whose state is kept when they have nothing to do.
  static constexpr size_t kIdleConnectionsKept = 4096;

  // `threads` threads, of which at most `streams` run stream jobs at once.
  // REQUIRES: 0 < streams < threads.
  CWebWorkers(unsigned threads, unsigned streams);
  ~CWebWorkers();
  CWebWorkers(const CWebWorkers&) = delete;
  CWebWorkers& operator=(const CWebWorkers&) = delete;

  // Runs `job`, request `sequence` (from 1) of connection `connection`,
  // once the connection's earlier requests are done.
  void submit(unsigned connection, unsigned sequence, bool stream, tJob job);

  // The jobs waiting to run, begun or not: for tests that wait until the
  // workers are idle.
  size_t pending();

 private:
  struct tConnection {
    unsigned next = 0;  // the sequence number to run next
    bool busy = false;  // one of its jobs is queued or running
    std::map<unsigned, std::pair<bool, tJob>> waiting;
    std::list<unsigned>::iterator idle;  // in m_idle while not busy
  };
  struct tReady {
    unsigned connection;
    bool stream;
    tClock::time_point at;
    tJob job;
  };

  void run();
  // Takes the next job that may run now into *ready, or tells until when
  // to wait: false then.
  bool takeReady_locked(tReady* ready, tClock::time_point* wake);
  // The connection's job `sequence` is done: its next one becomes ready.
  void finished_locked(unsigned connection);
  void queue_locked(unsigned connection, bool stream, tClock::time_point at, tJob job);
  void forgetIdle_locked(tConnection* state);

  const unsigned m_streams;
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_stopping = false;
  unsigned m_streaming = 0;
  size_t m_running = 0;
  std::deque<tReady> m_ready;
  std::map<unsigned, tConnection> m_connections;
  // The idle connections, least recently idle first.
  std::list<unsigned> m_idle;
  std::vector<std::thread> m_threads;
};

#endif  // VELMORA_WEB_WEB_WORKERS_H

// The threads of the web service (WebWorkers.h).

#include "service/WebWorkers.h"

#include <cassert>

CWebWorkers::CWebWorkers(unsigned threads, unsigned streams) : m_streams(streams) {
  assert(streams > 0 && streams < threads);
  for (unsigned index = 0; index < threads; ++index) m_threads.emplace_back([this] { run(); });
}

CWebWorkers::~CWebWorkers() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stopping = true;
  }
  m_wake.notify_all();
  for (std::thread& thread : m_threads) thread.join();
  // What was not begun goes with its exchanges, which close their
  // connections.
  m_ready.clear();
  m_connections.clear();
}

size_t CWebWorkers::pending() {
  std::lock_guard<std::mutex> guard(m_lock);
  size_t count = m_ready.size() + m_running;
  for (const auto& [connection, state] : m_connections) count += state.waiting.size();
  return count;
}

void CWebWorkers::submit(unsigned connection, unsigned sequence, bool stream, tJob job) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_stopping) return;
    const auto [found, made] = m_connections.try_emplace(connection);
    tConnection& state = found->second;
    if (made) {
      state.next = sequence;
      state.idle = m_idle.end();
    }
    forgetIdle_locked(&state);
    // A request that none before it waits for runs at once; one that came
    // before an earlier one (two transport threads handed them over) waits
    // for it.
    if (!state.busy && sequence <= state.next) {
      state.busy = true;
      state.next = sequence;
      queue_locked(connection, stream, tClock::now(), std::move(job));
    } else {
      state.waiting[sequence] = {stream, std::move(job)};
    }
  }
  m_wake.notify_one();
}

void CWebWorkers::forgetIdle_locked(tConnection* state) {
  if (state->idle == m_idle.end()) return;
  m_idle.erase(state->idle);
  state->idle = m_idle.end();
}

void CWebWorkers::queue_locked(unsigned connection, bool stream, tClock::time_point at, tJob job) {
  m_ready.push_back({connection, stream, at, std::move(job)});
}

void CWebWorkers::finished_locked(unsigned connection) {
  const auto found = m_connections.find(connection);
  assert(found != m_connections.end() && found->second.busy);
  tConnection& state = found->second;
  ++state.next;
  state.busy = false;
  const auto next = state.waiting.begin();
  if (next != state.waiting.end() && next->first <= state.next) {
    state.busy = true;
    state.next = next->first;
    queue_locked(connection, next->second.first, tClock::now(), std::move(next->second.second));
    state.waiting.erase(next);
    return;
  }
  // Kept while idle, so that a request that overtook an earlier one knows
  // to wait; the least recently idle go first, with whatever waits for a
  // request that never came (its connection closed on an answer of the
  // port's own).
  state.idle = m_idle.insert(m_idle.end(), connection);
  while (m_idle.size() > kIdleConnectionsKept) {
    m_connections.erase(m_idle.front());
    m_idle.pop_front();
  }
}

bool CWebWorkers::takeReady_locked(tReady* ready, tClock::time_point* wake) {
  const tClock::time_point now = tClock::now();
  *wake = tClock::time_point::max();
  for (auto entry = m_ready.begin(); entry != m_ready.end(); ++entry) {
    if (entry->stream && m_streaming >= m_streams) continue;
    if (entry->at > now) {
      *wake = std::min(*wake, entry->at);
      continue;
    }
    *ready = std::move(*entry);
    m_ready.erase(entry);
    return true;
  }
  return false;
}

void CWebWorkers::run() {
  std::unique_lock<std::mutex> lock(m_lock);
  while (!m_stopping) {
    tReady ready;
    tClock::time_point wake;
    if (!takeReady_locked(&ready, &wake)) {
      if (wake == tClock::time_point::max()) {
        m_wake.wait(lock);
      } else {
        m_wake.wait_until(lock, wake);
      }
      continue;
    }
    ++m_running;
    if (ready.stream) ++m_streaming;
    lock.unlock();
    tAgain again = ready.job();
    // The job's captures go before the lock is taken again: an exchange
    // let go may close its connection.
    ready.job = nullptr;
    lock.lock();
    --m_running;
    if (ready.stream) --m_streaming;
    if (again.job) {
      queue_locked(ready.connection, ready.stream, again.at, std::move(again.job));
    } else {
      finished_locked(ready.connection);
    }
    lock.unlock();
    m_wake.notify_all();
    lock.lock();
  }
}

// The web service's sessions (WebSessions.h).

#include "sessions/WebSessions.h"

#include <algorithm>
#include <chrono>

#include "secRandomText.h"

namespace {

// A map holds the sessions by token, and ending one takes two steps: under the lock it is moved
// out of the map into a local, and the local lets go of it once the guard is gone. No timer runs
// here: idle sessions go when add() or find() is next called, so count() may still include some.
constexpr unsigned kTokenBytes = 32;

double monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CWebSessions::CWebSessions(const tLimits& limits, tClock clock)
    : m_limits(limits), m_clock(clock ? std::move(clock) : tClock(monotonicSeconds)) {}

CWebSessions::~CWebSessions() = default;

// A session idle for exactly idleSeconds stays: with a limit of 600, one last used at 100 is kept
// at 700 and goes after that. erase() returns the next entry, so that branch does not advance.
void CWebSessions::sweep_locked(double now, std::vector<std::shared_ptr<CWebSession>>* ended) {
  for (auto entry = m_entries.begin(); entry != m_entries.end();) {
    if (now - entry->second.lastUse <= m_limits.idleSeconds) {
      ++entry;
      continue;
    }
    ended->push_back(std::move(entry->second.session));
    entry = m_entries.erase(entry);
  }
}

// Does nothing when `whose` fits no entry. On equal times the first one met goes.
void CWebSessions::endOldest_locked(const std::function<bool(const tEntry&)>& whose,
                                    std::vector<std::shared_ptr<CWebSession>>* ended) {
  auto oldest = m_entries.end();
  for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
    if (whose(entry->second) && (oldest == m_entries.end() || entry->second.lastUse < oldest->second.lastUse)) {
      oldest = entry;
    }
  }
  if (oldest == m_entries.end()) return;
  ended->push_back(std::move(oldest->second.session));
  m_entries.erase(oldest);
}

int CWebSessions::add(std::shared_ptr<CWebSession> session, std::string* token) {
  if (!secRandomText(kTokenBytes, token)) return 0;
  std::vector<std::shared_ptr<CWebSession>> ended;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    const double now = m_clock();
    sweep_locked(now, &ended);
    const std::string& login = session->login();
    const auto ofUser = [&login](const tEntry& entry) { return entry.session->login() == login; };
    // Counted after the sweep, so an expired session does not cost the user a live one. With
    // perUser 3 and three live, the oldest goes and the new one is the third again.
    if (unsigned(std::count_if(m_entries.begin(), m_entries.end(),
                               [&](const auto& entry) { return ofUser(entry.second); })) >= m_limits.perUser) {
      endOldest_locked(ofUser, &ended);
    }
    if (m_entries.size() >= m_limits.inAll) endOldest_locked([](const tEntry&) { return true; }, &ended);
    m_entries[*token] = {std::move(session), now};
  }
  return 1;
}

std::shared_ptr<CWebSession> CWebSessions::find(const std::string& token) {
  std::vector<std::shared_ptr<CWebSession>> ended;
  std::shared_ptr<CWebSession> found;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    const double now = m_clock();
    // Swept before the look-up, so a token past its idle time is not revived by its own request.
    sweep_locked(now, &ended);
    const auto entry = m_entries.find(token);
    if (entry != m_entries.end()) {
      entry->second.lastUse = now;
      found = entry->second.session;
    }
  }
  return found;
}

void CWebSessions::remove(const std::string& token) {
  // Declared before the guard, hence destroyed after it, when the lock is free again.
  std::shared_ptr<CWebSession> ended;
  std::lock_guard<std::mutex> guard(m_lock);
  const auto entry = m_entries.find(token);
  if (entry == m_entries.end()) return;
  ended = std::move(entry->second.session);
  m_entries.erase(entry);
}

size_t CWebSessions::count() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_entries.size();
}

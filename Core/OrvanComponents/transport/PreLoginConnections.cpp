// The connections of a server before their logins (PreLoginConnections.h).

#include "transport/PreLoginConnections.h"

#include <new>

const char* CPreLoginConnections::reasonText(tDropReason reason) {
  switch (reason) {
    case kTooManyFromAddress:
      return "connections-from-address";
    case kTooManyInAll:
      return "connections-in-all";
    case kHandshakeTimedOut:
      return "hand-shake-time-out";
    case kLoginTimedOut:
      return "login-time-out";
    case kIdleAfterAnswer:
      return "idle-after-answer";
  }
  return "";
}

CPreLoginConnections::tEntries::iterator CPreLoginConnections::oldestFrom_locked(const std::string& host) {
  for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
    if (entry->host == host) return entry;
  }
  return m_entries.end();
}

CPreLoginConnections::tEntries::iterator CPreLoginConnections::victimFor_locked(const std::string& host,
                                                                                 const tLimits& limits,
                                                                                 tDropReason* reason) {
  const auto own = m_perHost.find(host);
  const u32 ownCount = own == m_perHost.end() ? 0 : own->second;
  if (ownCount > 0 && ownCount + 1 > limits.perAddress) {
    *reason = kTooManyFromAddress;
    return oldestFrom_locked(host);
  }
  if (m_entries.empty() || m_entries.size() + 1 <= limits.inAll) return m_entries.end();
  // The address that would hold the most, the new connection counted; of
  // two that hold as many, the one whose oldest connection is older.
  const std::string* heaviest = nullptr;
  u32 most = 0;
  for (const tEntry& entry : m_entries) {
    const u32 held = m_perHost[entry.host] + (entry.host == host ? 1 : 0);
    if (held > most) {
      most = held;
      heaviest = &entry.host;
    }
  }
  *reason = kTooManyInAll;
  return oldestFrom_locked(*heaviest);
}

void CPreLoginConnections::erase_locked(tEntries::iterator entry) {
  const auto held = m_perHost.find(entry->host);
  if (held != m_perHost.end() && --held->second == 0) m_perHost.erase(held);
  m_byChannel.erase(static_cast<IChannel*>(entry->channel));
  m_entries.erase(entry);
}

CPreLoginConnections::tEntry* CPreLoginConnections::find_locked(IChannel* channel) {
  const auto found = m_byChannel.find(channel);
  return found == m_byChannel.end() ? nullptr : &*found->second;
}

void CPreLoginConnections::admit(IChannel* channel, const std::string& host, double now, const tLimits& limits,
                                 std::vector<tDropped>* dropped) {
  std::lock_guard<std::mutex> guard(m_lock);
  try {
    // Bounds lowered since the last admission may make more than one room.
    for (;;) {
      tDropReason reason = kTooManyInAll;
      const auto victim = victimFor_locked(host, limits, &reason);
      if (victim == m_entries.end()) break;
      dropped->push_back({victim->channel, reason});
      erase_locked(victim);
    }
    tEntry entry;
    entry.channel = channel;
    entry.host = host;
    entry.acceptedAt = now;
    m_entries.push_back(entry);
    m_byChannel[channel] = std::prev(m_entries.end());
    ++m_perHost[host];
  } catch (const std::bad_alloc&) {
    if (!m_entries.empty() && m_entries.back().channel == channel) erase_locked(std::prev(m_entries.end()));
    dropped->push_back({CInterfacePtr<IChannel>(channel), kTooManyInAll});
  }
}

bool CPreLoginConnections::awaitsHandshake(IChannel* channel) {
  std::lock_guard<std::mutex> guard(m_lock);
  const tEntry* entry = find_locked(channel);
  return entry && entry->handshakeEndedAt < 0;
}

void CPreLoginConnections::handshakeEnded(IChannel* channel, double now) {
  std::lock_guard<std::mutex> guard(m_lock);
  tEntry* entry = find_locked(channel);
  if (!entry || entry->handshakeEndedAt >= 0) return;
  entry->handshakeEndedAt = now;
  entry->loginDueFrom = now;
}

void CPreLoginConnections::loginAsked(IChannel* channel) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (tEntry* entry = find_locked(channel)) entry->asking = true;
}

void CPreLoginConnections::requestEnded(IChannel* channel, double now, bool answered) {
  std::lock_guard<std::mutex> guard(m_lock);
  tEntry* entry = find_locked(channel);
  if (!entry) return;
  entry->asking = false;
  entry->answered = entry->answered || answered;
  entry->loginDueFrom = now;
}

void CPreLoginConnections::loginRefused(IChannel* channel, double now) { requestEnded(channel, now, false); }

void CPreLoginConnections::requestAnswered(IChannel* channel, double now) { requestEnded(channel, now, true); }

void CPreLoginConnections::leave(IChannel* channel) {
  std::lock_guard<std::mutex> guard(m_lock);
  const auto found = m_byChannel.find(channel);
  if (found != m_byChannel.end()) erase_locked(found->second);
}

void CPreLoginConnections::takeOverdue(double now, const tLimits& limits, std::vector<tDropped>* dropped) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto entry = m_entries.begin(); entry != m_entries.end();) {
    const auto next = std::next(entry);
    tDropReason reason = kHandshakeTimedOut;
    bool overdue = false;
    if (entry->handshakeEndedAt < 0) {
      overdue = now - entry->acceptedAt > limits.handshakeSeconds;
    } else if (!entry->asking) {
      overdue = now - entry->loginDueFrom > limits.loginSeconds;
      reason = entry->answered ? kIdleAfterAnswer : kLoginTimedOut;
    }
    if (overdue) {
      dropped->push_back({entry->channel, reason});
      erase_locked(entry);
    }
    entry = next;
  }
}

size_t CPreLoginConnections::count() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_entries.size();
}

size_t CPreLoginConnections::countFrom(const std::string& host) {
  std::lock_guard<std::mutex> guard(m_lock);
  const auto held = m_perHost.find(host);
  return held == m_perHost.end() ? 0 : held->second;
}

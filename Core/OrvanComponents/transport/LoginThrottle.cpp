// The throttle of failed logins (LoginThrottle.h).

#include "transport/LoginThrottle.h"

#include <algorithm>
#include <cmath>
#include <vector>

double CLoginThrottle::waitAfter(int failures) {
  if (failures < kFreeFailures) return 0;
  // 2^25 seconds is far beyond the longest wait: no overflow of the power.
  return std::min(kLongestWait, kFirstWait * std::ldexp(1.0, std::min(failures - kFreeFailures, 25)));
}

std::string CLoginThrottle::pairKey(const std::string& login, const std::string& address) {
  return address + '\n' + login;
}

double CLoginThrottle::takeTurn(tCount* count, double now) {
  const double wait = waitAfter(count->failures);
  if (wait == 0) return now;
  // However many attempts wait already, this one waits no longer than the
  // longest wait: the turns of attempts made at once meet at that bound.
  count->nextTurn = std::min(std::max(now, count->nextTurn) + wait, now + kLongestWait);
  return count->nextTurn;
}

void CLoginThrottle::prune(tCounts* counts, double now) {
  for (auto entry = counts->begin(); entry != counts->end();) {
    entry = isStale(entry->second, now) ? counts->erase(entry) : std::next(entry);
  }
  if (counts->size() <= kMostKept) return;
  std::vector<std::pair<double, std::string>> ages;
  for (const auto& [key, count] : *counts) ages.emplace_back(count.lastFailure, key);
  std::nth_element(ages.begin(), ages.begin() + long(counts->size() - kMostKept), ages.end());
  for (size_t index = 0; index < counts->size() - kMostKept; ++index) counts->erase(ages[index].second);
}

bool CLoginThrottle::isStale(const tCount& count, double now) {
  return now - count.lastFailure > kForgetAfter && count.nextTurn <= now;
}

double CLoginThrottle::admit(const std::string& login, const std::string& address, double now) {
  std::lock_guard<std::mutex> guard(m_lock);
  double turn = now;
  const std::string pair = pairKey(login, address);
  for (auto [counts, key] : {std::pair{&m_pairs, &pair}, std::pair{&m_addresses, &address}}) {
    const auto found = counts->find(*key);
    if (found == counts->end()) continue;
    if (isStale(found->second, now)) {
      counts->erase(found);
      continue;
    }
    turn = std::max(turn, takeTurn(&found->second, now));
  }
  return turn;
}

void CLoginThrottle::failed(const std::string& login, const std::string& address, double now) {
  std::lock_guard<std::mutex> guard(m_lock);
  const std::string pair = pairKey(login, address);
  for (auto [counts, key] : {std::pair{&m_pairs, &pair}, std::pair{&m_addresses, &address}}) {
    tCount& count = (*counts)[*key];
    ++count.failures;
    count.lastFailure = now;
    if (counts->size() > kMostKept) prune(counts, now);
  }
}

void CLoginThrottle::succeeded(const std::string& login, const std::string& address) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_pairs.erase(pairKey(login, address));
  m_addresses.erase(address);
}

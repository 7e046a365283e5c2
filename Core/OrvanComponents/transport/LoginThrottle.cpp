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

double CLoginThrottle::takeTurn(tCount* count, double now) {
  const double wait = waitAfter(count->failures);
  if (wait == 0) return now;
  count->nextTurn = std::max(now, count->nextTurn) + wait;
  return count->nextTurn;
}

void CLoginThrottle::prune(tCounts* counts, double now) {
  for (auto entry = counts->begin(); entry != counts->end();) {
    const bool stale = now - entry->second.lastFailure > kForgetAfter && entry->second.nextTurn <= now;
    entry = stale ? counts->erase(entry) : std::next(entry);
  }
  if (counts->size() <= kMostKept) return;
  std::vector<std::pair<double, std::string>> ages;
  for (const auto& [key, count] : *counts) ages.emplace_back(count.lastFailure, key);
  std::nth_element(ages.begin(), ages.begin() + long(counts->size() - kMostKept), ages.end());
  for (size_t index = 0; index < counts->size() - kMostKept; ++index) counts->erase(ages[index].second);
}

double CLoginThrottle::admit(const std::string& login, const std::string& address, double now) {
  std::lock_guard<std::mutex> guard(m_lock);
  const auto name = m_logins.find(login);
  const auto from = m_addresses.find(address);
  double turn = now;
  if (name != m_logins.end()) turn = std::max(turn, takeTurn(&name->second, now));
  if (from != m_addresses.end()) turn = std::max(turn, takeTurn(&from->second, now));
  return turn;
}

void CLoginThrottle::failed(const std::string& login, const std::string& address, double now) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto [counts, key] : {std::pair{&m_logins, &login}, std::pair{&m_addresses, &address}}) {
    tCount& count = (*counts)[*key];
    ++count.failures;
    count.lastFailure = now;
    if (counts->size() > kMostKept) prune(counts, now);
  }
}

void CLoginThrottle::succeeded(const std::string& login, const std::string& address) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_logins.erase(login);
  m_addresses.erase(address);
}

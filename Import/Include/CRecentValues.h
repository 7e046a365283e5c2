// CRecentValues<tKey, tValue>: the latest values a process made, by key, in
// a locked list of at most `most` entries, so that work that is dear to
// redo (a parsed document, a decoded stream, a name lookup) is found again
// by whichever thread asks next. Keeping one more than the list holds lets
// the oldest go, or the one the list's `goesFirst` order puts first.
//
// Values are copied out under the lock (a counted reference is the usual
// value); a value the list lets go is destroyed after the lock is released,
// so that a costly teardown holds up no other thread. tKey needs ==; both
// need copying or moving. Every operation is safe from several threads.

#ifndef CRECENT_VALUES_H
#define CRECENT_VALUES_H

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

template <typename tKey, typename tValue>
class CRecentValues {
 public:
  // Whether value `first` goes before value `second` when one must go;
  // among values it does not order the oldest goes first.
  using tGoesFirst = std::function<bool(const tValue& first, const tValue& second)>;

  // REQUIRES: most >= 1.
  explicit CRecentValues(size_t most, tGoesFirst goesFirst = nullptr) : m_most(most), m_goesFirst(std::move(goesFirst)) {
    assert(most >= 1);
  }
  CRecentValues(const CRecentValues&) = delete;
  CRecentValues& operator=(const CRecentValues&) = delete;

  // Keeps `value` under `key` as the latest, in place of a value kept under
  // the same key.
  void keep(const tKey& key, tValue value) { store(key, std::move(value), true); }
  // Keeps `value` under `key` as the latest, beside the values already kept
  // under the same key (several equal things, each for one user at a time).
  void add(const tKey& key, tValue value) { store(key, std::move(value), false); }

  // The latest value of `key`, which is now the latest of all; none when no
  // value of `key` is kept.
  std::optional<tValue> find(const tKey& key) {
    const std::lock_guard<std::mutex> hold(m_lock);
    const auto found = latestOf(key);
    if (found == m_entries.rend()) return std::nullopt;
    tEntry entry = std::move(*found);
    m_entries.erase(std::next(found).base());
    m_entries.push_back(std::move(entry));
    return m_entries.back().second;
  }

  // The latest value of `key`, taken out of the list: the caller's alone
  // until it keeps or adds it again. None when no value of `key` is kept.
  std::optional<tValue> take(const tKey& key) {
    const std::lock_guard<std::mutex> hold(m_lock);
    const auto found = latestOf(key);
    if (found == m_entries.rend()) return std::nullopt;
    std::optional<tValue> taken(std::move(found->second));
    m_entries.erase(std::next(found).base());
    return taken;
  }

  // The latest entry for which `matches(key, value)` holds, the latest
  // first, which keeps its place; none when no entry does. `matches` runs
  // under the lock and must not use the list.
  template <typename tMatches>
  std::optional<std::pair<tKey, tValue>> findIf(tMatches matches) const {
    const std::lock_guard<std::mutex> hold(m_lock);
    const auto found = std::find_if(m_entries.rbegin(), m_entries.rend(),
                                    [&](const tEntry& entry) { return matches(entry.first, entry.second); });
    if (found == m_entries.rend()) return std::nullopt;
    return *found;
  }

  // Lets every value go.
  void clear() {
    std::deque<tEntry> dropped;
    const std::lock_guard<std::mutex> hold(m_lock);
    dropped.swap(m_entries);
  }

  size_t size() const {
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_entries.size();
  }

 private:
  using tEntry = std::pair<tKey, tValue>;

  // REQUIRES: m_lock held.
  typename std::deque<tEntry>::reverse_iterator latestOf(const tKey& key) {
    return std::find_if(m_entries.rbegin(), m_entries.rend(), [&](const tEntry& entry) { return entry.first == key; });
  }

  void store(const tKey& key, tValue value, bool replace) {
    // Declared before the hold: what goes is destroyed after the unlock.
    std::vector<tEntry> dropped;
    const std::lock_guard<std::mutex> hold(m_lock);
    if (replace) {
      const auto same = latestOf(key);
      if (same != m_entries.rend()) {
        dropped.push_back(std::move(*same));
        m_entries.erase(std::next(same).base());
      }
    }
    m_entries.emplace_back(key, std::move(value));
    if (m_entries.size() <= m_most) return;
    auto goes = m_entries.begin();
    if (m_goesFirst) {
      // The last entry is the new one; among the others the first by the
      // order, the oldest of equals.
      for (auto entry = m_entries.begin(); entry != std::prev(m_entries.end()); ++entry) {
        if (m_goesFirst(entry->second, goes->second)) goes = entry;
      }
    }
    dropped.push_back(std::move(*goes));
    m_entries.erase(goes);
  }

  const size_t m_most;
  const tGoesFirst m_goesFirst;
  mutable std::mutex m_lock;
  // The oldest first.
  std::deque<tEntry> m_entries;
};

#endif  // CRECENT_VALUES_H

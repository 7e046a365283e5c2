// Node directories of the B-tree store (BTreeNodeDirectory.h): their
// points, the searches over them, and the changes of the tree carried into
// them.

#include "indexes/BTreeNodeDirectory.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "common/CacheLines.h"

void CBTreeNodeDirectory::add(unsigned offset, unsigned ordinal, unsigned before, const unsigned char* kv,
                              unsigned length) {
  assert(length >= 4 && length <= kBTreeMaxKVStr);
  assert(m_points.empty() || (m_points.back().offset < offset && m_points.back().ordinal < ordinal));
  tPoint point;
  point.offset = (unsigned short)offset;
  point.ordinal = (unsigned short)ordinal;
  point.before = before;
  point.kvAt = unsigned(m_kvs.size());
  point.kvLength = length;
  m_kvs.insert(m_kvs.end(), kv, kv + length);
  m_points.push_back(point);
}

namespace {

// At most this many bytes of the points and of their KVStrs are asked for
// ahead of a search: a leaf's directory, a few dozen points, fits; an inner
// node's, which may be larger, is mostly cached.
constexpr size_t kMostPrefetched = 1024;

}  // namespace

int CBTreeNodeDirectory::lastBelow(const tKVStr& search, int orEqual) const {
  // Each step of the search waits for the point and the KVStr the step
  // before chose; over the many leaves a batch's adds pass, few of those
  // are cached. Asked for all at once, their misses overlap.
  prefetchBytes(m_points.data(), std::min(m_points.size() * sizeof(tPoint), kMostPrefetched));
  prefetchBytes(m_kvs.data(), std::min(m_kvs.size(), kMostPrefetched));
  return lastWhere([&](const tPoint& point) {
    const int c = compareKVStrBytes(kvOf(point), point.kvLength, search.bytes, search.length);
    return orEqual ? c <= 0 : c < 0;
  });
}

int CBTreeNodeDirectory::lastAtOrdinal(unsigned ordinal) const {
  return lastWhere([ordinal](const tPoint& point) { return point.ordinal <= ordinal; });
}

int CBTreeNodeDirectory::lastAtPosition(unsigned position) const {
  return lastWhere([position](const tPoint& point) { return point.before <= position; });
}

void CBTreeNodeDirectory::entryInserted(unsigned from, unsigned to, unsigned length, unsigned addedLength,
                                        unsigned ordinal, const tKVStr& added) {
  const unsigned delta = length - (to - from);
  const int appended = from == m_used;
  size_t next = m_points.size();
  for (size_t i = 0; i < m_points.size(); ++i) {
    tPoint& point = m_points[i];
    if (point.offset < from) continue;
    // The entry that stood at `from` now follows the new one; those after
    // it moved with the bytes.
    point.offset = (unsigned short)(point.offset == from ? from + addedLength : point.offset + delta);
    ++point.ordinal;
    if (next == m_points.size()) next = i;
  }
  m_used += delta;
  ++m_entries;
  // The new entry becomes a point where it falls into a long stretch
  // without one, so that no walk from a point grows beyond twice the
  // spacing however the entries are added.
  const unsigned before = next > 0 ? m_points[next - 1].ordinal : 0;
  const unsigned after = next < m_points.size() ? m_points[next].ordinal : m_entries;
  // An entry added after the last one takes along a point that stood on
  // that one, as long as it keeps the stretch before it short: the next add
  // after it, as those of ascending keys are, begins its walk there.
  tPoint* const last = appended && next > 0 ? &m_points[next - 1] : nullptr;
  if (last && last->ordinal + 1u == ordinal && last->kvLength == added.length) {
    const unsigned prior = next > 1 ? m_points[next - 2].ordinal : 0;
    if (ordinal - prior <= 2 * kSpacing) {
      last->offset = (unsigned short)from;
      last->ordinal = (unsigned short)ordinal;
      memcpy(m_kvs.data() + last->kvAt, added.bytes, added.length);
      return;
    }
  } else if (after - before <= 2 * kSpacing) {
    return;
  }
  tPoint point;
  point.offset = (unsigned short)from;
  point.ordinal = (unsigned short)ordinal;
  point.kvAt = unsigned(m_kvs.size());
  point.kvLength = added.length;
  m_kvs.insert(m_kvs.end(), added.bytes, added.bytes + added.length);
  m_points.insert(m_points.begin() + long(next), point);
}

void CBTreeNodeDirectory::entryRemoved(unsigned from, unsigned to, unsigned length, unsigned ordinal) {
  const unsigned delta = length - (to - from);
  std::vector<tPoint> kept;
  kept.reserve(m_points.size());
  for (tPoint point : m_points) {
    if (point.offset == from && point.ordinal == ordinal) continue;
    if (point.offset > from) {
      // The entry after the one removed now stands where it stood.
      point.offset = (unsigned short)(point.offset < to ? from : point.offset + delta);
      --point.ordinal;
    }
    kept.push_back(point);
  }
  m_points.swap(kept);
  m_used += delta;
  --m_entries;
}

void CBTreeNodeDirectory::countChanged(unsigned offset, unsigned delta) {
  // The points ascend by offset: those after the entry are a tail.
  const auto after = std::partition_point(m_points.begin(), m_points.end(),
                                          [offset](const tPoint& point) { return point.offset <= offset; });
  for (auto point = after; point != m_points.end(); ++point) point->before += delta;
}

int CBTreeNodeDirectory::innerEntrySpliced(unsigned from, unsigned to, unsigned length, unsigned valueLength,
                                           unsigned ordinal, int replacing, unsigned before, const tKVStr& value) {
  if (m_points.size() != m_entries || ordinal > m_entries || (replacing && ordinal == m_entries)) return 0;
  tPoint* const at = m_points.data() + ordinal;
  if (replacing) {
    if (at->offset != from || at->kvLength != value.length) return 0;
    memcpy(m_kvs.data() + at->kvAt, value.bytes, value.length);
  } else {
    if (ordinal < m_entries && at->offset != from) return 0;
    tPoint point;
    point.offset = (unsigned short)from;
    point.ordinal = (unsigned short)ordinal;
    point.before = before;
    point.kvAt = unsigned(m_kvs.size());
    point.kvLength = value.length;
    try {
      m_points.insert(m_points.begin() + long(ordinal), point);
      m_kvs.insert(m_kvs.end(), value.bytes, value.bytes + value.length);
    } catch (const std::bad_alloc&) {
      // The directory is dropped: what it holds no longer matters.
      return 0;
    }
    ++m_entries;
  }
  const unsigned delta = length - (to - from);
  for (size_t i = ordinal + 1; i < m_points.size(); ++i) {
    tPoint& point = m_points[i];
    // The entry after the value was encoded again right behind it; those
    // after it moved with the bytes.
    point.offset = (unsigned short)(point.offset < to ? from + valueLength : point.offset + delta);
    point.ordinal = (unsigned short)i;
  }
  m_used += delta;
  return 1;
}

void CBTreeNodeDirectory::entriesRewritten(unsigned from, unsigned to, unsigned length, unsigned added,
                                           const tNewPoint* points, size_t count) {
  const unsigned delta = length - (to - from);
  const auto before = [](const tPoint& point, unsigned offset) { return point.offset < offset; };
  const auto first = std::lower_bound(m_points.begin(), m_points.end(), from, before);
  const auto last = std::lower_bound(first, m_points.end(), to, before);
  for (auto it = last; it != m_points.end(); ++it) {
    it->offset = (unsigned short)(it->offset + delta);
    it->ordinal = (unsigned short)(it->ordinal + added);
  }
  // The new points take the place of those of the rewritten stretch, their
  // KVStrs appended to the store in one growth.
  const size_t at = size_t(m_points.erase(first, last) - m_points.begin());
  m_points.insert(m_points.begin() + long(at), count, tPoint());
  size_t bytes = m_kvs.size();
  for (size_t i = 0; i < count; ++i) bytes += points[i].length;
  if (bytes > m_kvs.capacity()) m_kvs.reserve(std::max(bytes, 2 * m_kvs.capacity()));
  for (size_t i = 0; i < count; ++i) {
    assert(points[i].length >= 4 && points[i].length <= kBTreeMaxKVStr);
    assert(points[i].offset >= from && points[i].offset < from + length);
    tPoint& made = m_points[at + i];
    made.offset = (unsigned short)points[i].offset;
    made.ordinal = (unsigned short)points[i].ordinal;
    made.kvAt = unsigned(m_kvs.size());
    made.kvLength = points[i].length;
    m_kvs.insert(m_kvs.end(), points[i].kv, points[i].kv + points[i].length);
  }
  m_used += delta;
  m_entries += added;
  dropUnusedKVStrs();
}

void CBTreeNodeDirectory::dropUnusedKVStrs() {
  size_t used = 0;
  for (const tPoint& point : m_points) used += point.kvLength;
  if (m_kvs.size() <= used + used / 4 + 64) return;
  std::vector<unsigned char> kept(used);
  size_t at = 0;
  for (tPoint& point : m_points) {
    memcpy(kept.data() + at, m_kvs.data() + point.kvAt, point.kvLength);
    point.kvAt = unsigned(at);
    at += point.kvLength;
  }
  m_kvs.swap(kept);
}

CBTreePageDirectories::~CBTreePageDirectories() {
  for (std::atomic<CBTreeNodeDirectory*>& node : m_nodes) delete node.load(std::memory_order_acquire);
}

CBTreeNodeDirectory* CBTreePageDirectories::publish(unsigned node, std::unique_ptr<CBTreeNodeDirectory> made) {
  CBTreeNodeDirectory* expected = nullptr;
  if (m_nodes[node].compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) return made.release();
  return expected;
}

void CBTreePageDirectories::drop(unsigned node) {
  delete m_nodes[node].exchange(nullptr, std::memory_order_acq_rel);
  m_seen.fetch_and(~(1u << node), std::memory_order_relaxed);
}

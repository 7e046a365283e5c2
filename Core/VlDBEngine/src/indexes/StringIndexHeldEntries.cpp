/*
 * Gathers (key, record ID) pairs in flat vectors and hands them back as one sorted run without
 * duplicates. Words pass through an open-addressed hash table that gives equal words one key,
 * while suffixes skip the table and may leave equal keys side by side in m_keys. Both refer to
 * their bytes by offset, so m_bytes may move as it grows. takeSorted merges the equal keys and
 * then empties everything for the next round.
 */
#include "indexes/StringIndexHeldEntries.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace {

constexpr size_t kFirstWordSlots = 1024;

size_t hashOf(const unsigned char* key, u32 length) {
  return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(key), length));
}

}  // namespace

// Packs the first eight bytes big-endian, so comparing heads as numbers agrees with comparing
// bytes: 01 02 gives 0x0102000000000000. A key ending in zero bytes can share its head with a
// shorter one, so equal heads still need the full comparison.
u32 CStringIndexHeldEntries::addKey(size_t at, u32 length) {
  const unsigned char* const bytes = m_bytes.data() + at;
  u64 head = 0;
  for (u32 i = 0; i < 8; ++i) head = head << 8 | (i < length ? bytes[i] : 0u);
  m_keys.push_back(tKey{head, u32(at), length});
  return u32(m_keys.size() - 1);
}

// Probes linearly from the hash. It needs a non-empty table whose size is a power of two, for the
// mask, and at least one empty slot, or a missing key would loop forever.
u32& CStringIndexHeldEntries::wordSlot(const unsigned char* key, u32 length) {
  const size_t mask = m_words.size() - 1;
  for (size_t i = hashOf(key, length) & mask;; i = (i + 1) & mask) {
    u32& slot = m_words[i];
    if (!slot) return slot;
    const tKey& held = m_keys[slot - 1];
    if (held.length == length && std::memcmp(m_bytes.data() + held.at, key, length) == 0) return slot;
  }
}

void CStringIndexHeldEntries::growWords() {
  std::vector<u32> old(std::max(kFirstWordSlots, 2 * m_words.size()), 0);
  old.swap(m_words);
  // Each m_wordSlots entry is read as an index into the old table, then overwritten with the key's
  // place in the new one.
  for (u32& at : m_wordSlots) {
    const u32 key = old[at];
    u32& slot = wordSlot(m_bytes.data() + m_keys[key - 1].at, m_keys[key - 1].length);
    slot = key;
    at = u32(&slot - m_words.data());
  }
}

void CStringIndexHeldEntries::holdWord(const unsigned char* key, u32 length, u32 recordID) {
  // Must run before wordSlot, since growing moves the slots. With 1024 slots, the 513th word
  // triggers it: 2 * 513 > 1024.
  if (2 * (m_wordSlots.size() + 1) > m_words.size()) growWords();
  u32& slot = wordSlot(key, length);
  if (!slot) {
    const size_t at = m_bytes.size();
    m_bytes.insert(m_bytes.end(), key, key + length);
    slot = addKey(at, length) + 1;
    m_wordSlots.push_back(u32(&slot - m_words.data()));
  }
  m_records.push_back(tRecord{slot - 1, recordID});
}

u32 CStringIndexHeldEntries::holdSuffixes(const unsigned char* key, u32 length, u32 start, u32 recordID) {
  const size_t origin = m_bytes.size();
  m_bytes.insert(m_bytes.end(), key + start, key + length);
  u32 next = start;
  // Steps by two bytes: a 7-byte key from start 0 gives suffixes at 0, 2 and 4 and returns 6. If
  // the entries fill first, the returned offset is where a later call can resume.
  for (; next + 2 <= length && !full(); next += 2) {
    const u32 key = addKey(origin + (next - start), std::min<u32>(length - next, kBTreeMaxKeyLength));
    m_records.push_back(tRecord{key, recordID});
  }
  return next;
}

std::vector<tKVStr> CStringIndexHeldEntries::takeSorted() {
  const unsigned char* const bytes = m_bytes.data();
  // Keys order as their bytes, unsigned, a prefix first.
  const auto compare = [&](const tKey& a, const tKey& b) {
    const int c = std::memcmp(bytes + a.at, bytes + b.at, std::min(a.length, b.length));
    if (c != 0) return c;
    return a.length == b.length ? 0 : a.length < b.length ? -1 : 1;
  };
  // The keys in order, each with its head beside it, so that most
  // comparisons read neither the key nor its bytes.
  struct tOrdered {
    u64 head;
    u32 key;
  };
  std::vector<tOrdered> order(m_keys.size());
  for (u32 i = 0; i < order.size(); ++i) order[i] = tOrdered{m_keys[i].head, i};
  std::sort(order.begin(), order.end(), [&](const tOrdered& a, const tOrdered& b) {
    return a.head != b.head ? a.head < b.head : compare(m_keys[a.key], m_keys[b.key]) < 0;
  });
  // Each key's records together (by counts), then key by key in order,
  // a key's records ascending and each once, equal keys as one.
  std::vector<u32> first(m_keys.size() + 1, 0);
  // Counts are stored one place up, so the running sum yields start offsets: keys with 2, 0 and 1
  // records give 0, 2, 2, 3.
  for (const tRecord& record : m_records) ++first[record.key + 1];
  for (size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
  std::vector<u32> ids(m_records.size());
  {
    std::vector<u32> next(first.begin(), first.end() - 1);
    for (const tRecord& record : m_records) ids[next[record.key]++] = record.recordID;
  }
  std::vector<tKVStr> sorted;
  sorted.reserve(m_records.size());
  std::vector<u32> run;
  for (size_t i = 0; i < order.size();) {
    const tKey& key = m_keys[order[i].key];
    const u32 from = first[order[i].key], to = first[order[i].key + 1];
    // Mostly a key of one record and unlike the next (a text's suffix).
    if (to - from == 1 &&
        (i + 1 == order.size() || order[i + 1].head != key.head || compare(m_keys[order[i + 1].key], key) != 0)) {
      sorted.push_back(buildKVStr(bytes + key.at, key.length, ids[from]));
      ++i;
      continue;
    }
    run.clear();
    for (const size_t from = i;
         i < order.size() && (i == from || (order[i].head == key.head && compare(m_keys[order[i].key], key) == 0));
         ++i) {
      // Joins the records of equal keys: 3, 7 and 3, 5 become 3, 5, 7 after the sort and unique
      // below.
      run.insert(run.end(), ids.begin() + first[order[i].key], ids.begin() + first[order[i].key + 1]);
    }
    // A key's records mostly come ascending already.
    if (!std::is_sorted(run.begin(), run.end())) std::sort(run.begin(), run.end());
    run.erase(std::unique(run.begin(), run.end()), run.end());
    for (const u32 id : run) sorted.push_back(buildKVStr(bytes + key.at, key.length, id));
  }
  // Comes last because the loop reads key bytes from m_bytes; an allocation failure earlier leaves
  // the entries held.
  clear();
  return sorted;
}

void CStringIndexHeldEntries::clear() {
  m_records.clear();
  m_keys.clear();
  // Needs m_wordSlots still filled; the table keeps its size.
  for (const u32 at : m_wordSlots) m_words[at] = 0;
  m_wordSlots.clear();
  // A long text's key bytes are not kept from one commit to the next.
  if (m_bytes.capacity() > kMostHeld * kBTreeMaxKeyLength) {
    std::vector<unsigned char>().swap(m_bytes);
  } else {
    m_bytes.clear();
  }
}

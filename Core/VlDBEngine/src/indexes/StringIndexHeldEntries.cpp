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

u32 CStringIndexHeldEntries::addKey(size_t at, u32 length) {
  const unsigned char* const bytes = m_bytes.data() + at;
  u64 head = 0;
  for (u32 i = 0; i < 8; ++i) head = head << 8 | (i < length ? bytes[i] : 0u);
  m_keys.push_back(tKey{head, u32(at), length});
  return u32(m_keys.size() - 1);
}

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
  for (const u32 key : old) {
    if (key) wordSlot(m_bytes.data() + m_keys[key - 1].at, m_keys[key - 1].length) = key;
  }
}

void CStringIndexHeldEntries::holdWord(const unsigned char* key, u32 length, u32 recordID) {
  if (2 * (m_wordCount + 1) > m_words.size()) growWords();
  u32& slot = wordSlot(key, length);
  if (!slot) {
    const size_t at = m_bytes.size();
    m_bytes.insert(m_bytes.end(), key, key + length);
    slot = addKey(at, length) + 1;
    ++m_wordCount;
  }
  m_records.push_back(tRecord{slot - 1, recordID});
}

u32 CStringIndexHeldEntries::holdSuffixes(const unsigned char* key, u32 length, u32 start, u32 recordID) {
  const size_t origin = m_bytes.size();
  m_bytes.insert(m_bytes.end(), key + start, key + length);
  u32 next = start;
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
  std::vector<u32> rank(m_keys.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const int same =
        i && order[i - 1].head == order[i].head && compare(m_keys[order[i - 1].key], m_keys[order[i].key]) == 0;
    rank[order[i].key] = same ? rank[order[i - 1].key] : u32(i);
  }
  std::vector<u64> pairs(m_records.size());
  for (size_t i = 0; i < m_records.size(); ++i) pairs[i] = u64(rank[m_records[i].key]) << 32 | m_records[i].recordID;
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  std::vector<tKVStr> sorted;
  sorted.reserve(pairs.size());
  for (const u64 pair : pairs) {
    const tKey& key = m_keys[order[pair >> 32].key];
    sorted.push_back(buildKVStr(bytes + key.at, key.length, u32(pair)));
  }
  clear();
  return sorted;
}

void CStringIndexHeldEntries::clear() {
  m_records.clear();
  m_keys.clear();
  if (m_wordCount) std::fill(m_words.begin(), m_words.end(), 0);
  m_wordCount = 0;
  // A long text's key bytes are not kept from one commit to the next.
  if (m_bytes.capacity() > kMostHeld * kBTreeMaxKeyLength) {
    std::vector<unsigned char>().swap(m_bytes);
  } else {
    m_bytes.clear();
  }
}

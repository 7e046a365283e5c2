/*
 * Keeps the distinct words of a text, first in a short array and, once that is full, in a hash
 * table with linear probing. addWord moves the array into the table on the first new word that no
 * longer fits, and from then on m_own is not read again. m_count covers both stages and includes
 * the empty word, which is never put in a slot because a null pointer marks a free one.
 */
#include "indexes/StringIndexWordList.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>

#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

namespace {

constexpr u32 kLongText = 4096;

bool sameWord(const tWordEntry& a, const tWordEntry& b) {
  return a.length == b.length && (a.length == 0 || std::memcmp(a.chars, b.chars, a.length * sizeof(u16)) == 0);
}

size_t hashOf(const tWordEntry& word) {
  return std::hash<std::string_view>()(
      std::string_view(reinterpret_cast<const char*>(word.chars), word.length * sizeof(u16)));
}

}  // namespace

tWordEntry& CStringIndexWordList::slotOf(const tWordEntry& word) {
  const size_t mask = m_slots.size() - 1;
  // Equal words hash alike, so the probe ends at the word or at the first free slot; the load
  // bound guarantees one.
  for (size_t i = hashOf(word) & mask;; i = (i + 1) & mask) {
    tWordEntry& slot = m_slots[i];
    if (!slot.chars || sameWord(slot, word)) return slot;
  }
}

int CStringIndexWordList::rehash(size_t slots) {
  std::vector<tWordEntry> old;
  old.swap(m_slots);
  try {
    m_slots.assign(slots, tWordEntry{nullptr, 0});
  } catch (const std::bad_alloc&) {
    // The old table comes back on failure, so the list still holds its words.
    m_slots.swap(old);
    return uerNoError(kdbeErrOutOfMemory);
  }
  for (const tWordEntry& word : old) {
    if (word.chars) slotOf(word) = word;
  }
  return 1;
}

int CStringIndexWordList::addWord(const u16* chars, u32 length, int* isNew) {
  const tWordEntry word = {chars, length};
  if (m_slots.empty()) {
    *isNew = std::none_of(m_own, m_own + m_count, [&](const tWordEntry& held) { return sameWord(held, word); });
    if (!*isNew) return 1;
    if (m_count < kOwnWords) {
      m_own[m_count++] = word;
      return 1;
    }
    // The table's first room holds 4096 or 512 words below its bound.
    if (!rehash(m_textLength > kLongText ? 8192 : 1024)) return 0;
    for (const tWordEntry& held : m_own) {
      if (held.length == 0 || !held.chars) {
        m_hasEmptyWord = true;
      } else {
        slotOf(held) = held;
      }
    }
  }
  if (length == 0 || !chars) {
    *isNew = !m_hasEmptyWord;
    m_count += *isNew ? 1 : 0;
    m_hasEmptyWord = true;
    return 1;
  }
  tWordEntry* slot = &slotOf(word);
  *isNew = !slot->chars;
  if (!*isNew) return 1;
  // With 1024 slots, the word after the 768th doubles the table: 4 * 769 exceeds 3 * 1024.
  if (4 * (size_t(m_count) + 1) > 3 * m_slots.size()) {
    if (!rehash(2 * m_slots.size())) return 0;
    // The rehash replaced the slots, so the earlier pointer is dangling.
    slot = &slotOf(word);
  }
  *slot = word;
  ++m_count;
  return 1;
}

// CStringIndexWordList: the distinct words of one text, so that the word
// operations of the string index touch each word of a value once. Two
// words are equal when they have the same units. The first few words are
// kept in the list itself, in the order they came, so that a short text's
// words take no memory from the heap and are found by a short walk; a
// longer list is kept in a table of open addressing by the hash of the
// units, at most three quarters full, so that a long text's words (a word
// index's every suffix of every word) are each found in a few probes and
// added without moving the others. The list points into the caller's
// text, which must outlive it.

#ifndef STRING_INDEX_WORD_LIST_H
#define STRING_INDEX_WORD_LIST_H

#include <vector>

#include "OrvanTypes.h"

struct tWordEntry {
  const u16* chars;
  u32 length;
};

class CStringIndexWordList {
 public:
  // `textLength` sizes the room taken once the list outgrows its own: for
  // 4096 words for a text longer than 4096 characters, else 512; a
  // reservation that fails only costs growth later.
  explicit CStringIndexWordList(u32 textLength) : m_textLength(textLength) {}
  CStringIndexWordList(const CStringIndexWordList&) = delete;
  CStringIndexWordList& operator=(const CStringIndexWordList&) = delete;

  // Inserts the word unless it is there; *isNew tells which. 0 only when
  // memory runs out.
  int addWord(const u16* chars, u32 length, int* isNew);
  u32 size() const { return m_count; }

 private:
  // Moves the words into a table of `slots` slots (a power of two). 0 when
  // memory runs out.
  int rehash(size_t slots);
  // The slot of `word` in the table, or the empty one where it would go.
  tWordEntry& slotOf(const tWordEntry& word);

  static constexpr u32 kOwnWords = 16;
  u32 m_textLength;
  u32 m_count = 0;
  tWordEntry m_own[kOwnWords];
  // Empty slots have no units (null); the empty word, which has none
  // either, is told by a flag of its own.
  std::vector<tWordEntry> m_slots;
  bool m_hasEmptyWord = false;
};

#endif  // STRING_INDEX_WORD_LIST_H

// CStringIndexWordList: the distinct words of one text, so that the word
// operations of the string index touch each word of a value once. Two
// words are equal when they have the same units. The first few words are
// kept in the list itself, in the order they came, so that a short text's
// words take no memory from the heap and are found by a short walk; a
// longer list is kept sorted (the shorter word first, then by the units)
// and searched by halves. The list points into the caller's text, which
// must outlive it.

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
  u32 size() const { return m_spilled ? u32(m_words.size()) : m_ownCount; }

 private:
  // Moves the words into m_words. 0 when memory runs out.
  int spill();

  static constexpr u32 kOwnWords = 16;
  u32 m_textLength;
  u32 m_ownCount = 0;
  bool m_spilled = false;
  tWordEntry m_own[kOwnWords];
  std::vector<tWordEntry> m_words;
};

#endif  // STRING_INDEX_WORD_LIST_H

// CStringIndexWordList: the distinct words of one text, so that the word
// operations of the string index touch each word of a value once. Words
// are kept sorted by code unit, the shorter first when one is a prefix of
// the other; two words are equal when they have the same units. The list
// points into the caller's text, which must outlive it.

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
  // Reserves room for 4096 words for a text longer than 4096 characters,
  // else 512; a reservation that fails only costs growth later.
  explicit CStringIndexWordList(u32 textLength);

  // Inserts the word unless it is there; *isNew tells which. 0 only when
  // memory runs out.
  int addWord(const u16* chars, u32 length, int* isNew);
  u32 size() const { return u32(m_words.size()); }

 private:
  std::vector<tWordEntry> m_words;
};

#endif  // STRING_INDEX_WORD_LIST_H

// CStringIndexKeys: how the string index turns texts into key bytes and
// cuts them into words.
//
// A key is the text's UTF-16 code units mapped through the language's sort
// map (StringIndexSortMap.h), each written high byte first, so that keys
// compare bytewise as the mapped units compare numerically. Without a map
// (an index not yet opened) the units stay as they are.
//
// Words: every code unit of the break table (isWordBreakChar) is a word of
// its own; the other units form words of the longest runs between them.
// So "ab, cd" yields "ab", ",", " " and "cd".

#ifndef STRING_INDEX_KEYS_H
#define STRING_INDEX_KEYS_H

#include "OrvanTypes.h"
#include "indexes/StringIndexSortMap.h"
#include "indexes/StringIndexWordList.h"

class CXString;

class CStringIndexKeys {
 public:
  typedef CStringIndexWordList CWordList;

  // Writes the keys of the first min(2 * count, size) / 2 units into
  // `out` and returns the number of bytes written.
  u32 mapIsoStrToKey(const u16* chars, u32 count, unsigned char* out, u32 size) const;
  // Each pair of key bytes, high byte first, as one unit; an odd last byte
  // is dropped. The map is not inverted: the result is the mapped text.
  static void mapKeyToIsoStr(const unsigned char* key, u32 bytes, CXString* out);
  static int isWordBreakChar(u16 c);
  // The next word of the `length` units of `text` from *position: 0 at the
  // end; else 1 with its start and length, and *position behind it.
  static int getNextWord(const u16* text, u32 length, u32* position, u32* start, u32* wordLength);

 protected:
  // The map of the index's language, set when the index is opened.
  const tStringIndexSortMap* m_sortMap = nullptr;
};

#endif  // STRING_INDEX_KEYS_H

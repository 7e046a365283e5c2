// CStringIndexHeldEntries: the words and substrings that a string index
// holds back until its writer's unlock (StringIndex.h), and their KVStrs
// (BTreeKVStr.h) in the order the tree takes them.
//
// The key bytes (as many as the tree keeps) go once into one store: a word
// held again for another record is found by the hash of its bytes and
// keeps its one key, and the suffixes of a text point into the text's key,
// copied once. Each held record names its key; at the unlock the keys are
// sorted (a key's first eight bytes, held as one number, order most pairs
// without their bytes), and each key's records, gathered by key, follow in
// ascending order, each pair once, equal keys as one.

#ifndef STRING_INDEX_HELD_ENTRIES_H
#define STRING_INDEX_HELD_ENTRIES_H

#include <vector>

#include "OrvanTypes.h"
#include "indexes/BTreeKVStr.h"

class CStringIndexHeldEntries {
 public:
  // The records held; the index adds them once this many are held.
  static constexpr size_t kMostHeld = 16384;

  size_t size() const { return m_records.size(); }
  int full() const { return m_records.size() >= kMostHeld; }

  // Holds (key, recordID). Throws std::bad_alloc.
  void holdWord(const unsigned char* key, u32 length, u32 recordID);
  // Holds the suffixes of `key` from byte `start` on (every second byte,
  // those of two bytes or more) until the entries are full; the offset of
  // the first suffix not held. Throws std::bad_alloc.
  u32 holdSuffixes(const unsigned char* key, u32 length, u32 start, u32 recordID);

  // The KVStrs of what is held, ascending, each once; lets the held go.
  // Throws std::bad_alloc.
  std::vector<tKVStr> takeSorted();
  // Lets the held go; the store's room too after a long text.
  void clear();

 private:
  struct tKey {
    u64 head;
    u32 at;
    u32 length;
  };
  struct tRecord {
    u32 key;
    u32 recordID;
  };

  // Appends the key of the `length` bytes at `at` in the store.
  u32 addKey(size_t at, u32 length);
  // The slot of the word table where the key of those bytes stands, or the
  // empty one where it would go.
  u32& wordSlot(const unsigned char* key, u32 length);
  void growWords();

  std::vector<unsigned char> m_bytes;
  std::vector<tKey> m_keys;
  std::vector<tRecord> m_records;
  // The held words' keys by the hash of their bytes: key number + 1, 0 for
  // an empty slot; a power of two of slots, at most half full. The slots in
  // use, so that a commit of a few words clears only theirs.
  std::vector<u32> m_words;
  std::vector<u32> m_wordSlots;
};

#endif  // STRING_INDEX_HELD_ENTRIES_H

// The key-value strings of the B-tree store (BTree.h,
// Core/VlDBEngine/doc/btree_pages.md): an entry's key, cut to 96 bytes,
// then its record ID as 4 big-endian bytes; and their order, by key bytes
// (a key that is a prefix of another is smaller), then by record ID as an
// unsigned number. Shared by the store and its node directories
// (BTreeNodeDirectory.h).

#ifndef BTREE_KVSTR_H
#define BTREE_KVSTR_H

#include <algorithm>
#include <bit>
#include <cstring>

#include "ummBytes.h"

constexpr unsigned kBTreeMaxKeyLength = 96;
constexpr unsigned kBTreeMaxKVStr = kBTreeMaxKeyLength + 4;

// Only the first `length` bytes mean anything: the rest is left as it
// comes, since KVStrs are made and copied on every step of a walk.
struct tKVStr {
  unsigned length = 0;
  unsigned char bytes[kBTreeMaxKVStr];
};

inline tKVStr buildKVStr(const unsigned char* key, unsigned keyLength, unsigned recordID) {
  tKVStr kv;
  const unsigned kept = std::min(keyLength, kBTreeMaxKeyLength);
  if (kept) memcpy(kv.bytes, key, kept);
  for (unsigned i = 0; i < 4; ++i) kv.bytes[kept + i] = (unsigned char)(recordID >> (24 - 8 * i));
  kv.length = kept + 4;
  return kv;
}

// Unsigned, as memcmp, but inline: keys are short, and the walks through
// a node compare with every entry they pass. Eight and then four bytes at
// a time, read big-endian so that the numbers order as the bytes do.
inline int compareBytes(const unsigned char* a, const unsigned char* b, unsigned length) {
  unsigned i = 0;
  for (; i + 8 <= length; i += 8) {
    const u64 x = ummReadBE64(a + i), y = ummReadBE64(b + i);
    if (x != y) return x < y ? -1 : 1;
  }
  if (i + 4 <= length) {
    const u32 x = ummReadBE32(a + i), y = ummReadBE32(b + i);
    if (x != y) return x < y ? -1 : 1;
    i += 4;
  }
  for (; i < length; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// The first n from `from` on, and below `limit`, at which the bytes of `a`
// and `b` differ; `limit` when none does. Eight bytes at a time, read
// little-endian so that the lowest differing bit lies in the first
// differing byte.
inline unsigned commonPrefixFrom(const unsigned char* a, const unsigned char* b, unsigned from, unsigned limit) {
  unsigned n = from;
  for (; n + 8 <= limit; n += 8) {
    const u64 differing = ummReadLE64(a + n) ^ ummReadLE64(b + n);
    if (differing) return n + unsigned(std::countr_zero(differing)) / 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// The order of two KVStrs given by their bytes and lengths: below 0, 0 or
// above 0. REQUIRES: both lengths are at least 4.
inline int compareKeyBytes(const unsigned char* a, unsigned aLength, const unsigned char* b, unsigned bLength) {
  const unsigned ka = aLength - 4, kb = bLength - 4;
  const int c = compareBytes(a, b, std::min(ka, kb));
  if (c != 0 || ka == kb) return c;
  return ka < kb ? -1 : 1;
}

inline int compareKVStrBytes(const unsigned char* a, unsigned aLength, const unsigned char* b, unsigned bLength) {
  // Keys of one length order as their bytes do, and then the IDs: the
  // whole KVStrs order as their bytes.
  if (aLength == bLength) return compareBytes(a, b, aLength);
  const int c = compareKeyBytes(a, aLength, b, bLength);
  return c != 0 ? c : compareBytes(a + aLength - 4, b + bLength - 4, 4);
}

inline int compareKeys(const tKVStr& a, const tKVStr& b) { return compareKeyBytes(a.bytes, a.length, b.bytes, b.length); }

inline int compareKVStr(const tKVStr& a, const tKVStr& b) {
  return compareKVStrBytes(a.bytes, a.length, b.bytes, b.length);
}

inline unsigned sharedPrefix(const tKVStr& a, const tKVStr& b) {
  return commonPrefixFrom(a.bytes, b.bytes, 0, std::min(a.length, b.length));
}

#endif  // BTREE_KVSTR_H

// What the pack functions (upkPack.h) share: the item types and their size
// rules, the walk over a pack's items, lookups, and the one primitive that
// changes a pack's size. Not exported. The layout is described in
// doc/pack_format.md.

#ifndef UPK_ITEMS_H
#define UPK_ITEMS_H

#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FourCharCode.h"
#include "OrvanTypes.h"
#include "ValueHelpers.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummHandles.h"
#include "upkPack.h"

constexpr u32 kupkRecordType = "reco"_4cc;
constexpr u32 kupkListType = "list"_4cc;
constexpr u32 kupkUnicodeType = "UChr"_4cc;  // the type of stored text
constexpr u32 kupkTypeWordSize = 4;
constexpr u32 kupkPackHeaderSize = 8;  // type word and count
constexpr u32 kupkRecordItemHeaderSize = 12;
constexpr u32 kupkListItemHeaderSize = 8;

inline bool upkIsPackType(u32 type) { return type == kupkRecordType || type == kupkListType; }
inline u32 upkItemHeaderSize(bool record) { return record ? kupkRecordItemHeaderSize : kupkListItemHeaderSize; }
// An item's length: its header and its data padded to a multiple of 4. In 64
// bits, so that a size field near 2^32 cannot wrap.
inline u64 upkItemLength(bool record, u32 size) { return upkItemHeaderSize(record) + ((u64(size) + 3) & ~u64(3)); }

// Words may lie at any address (enumeration and detection take the caller's
// bytes), so they are copied rather than dereferenced.
inline u32 upkLoadWord(const unsigned char* at) {
  u32 word;
  std::memcpy(&word, at, sizeof word);
  return word;
}
inline void upkStoreWord(unsigned char* at, u32 word) { std::memcpy(at, &word, sizeof word); }

// How the byte-order conversion treats an item type's data.
enum upkConversion : u8 {
  kupkKeepBytes,
  kupkSwap16,
  kupkSwap32,
  kupkSwap64,
  kupkSwapGUIDs,
  kupkNestedPack,
  kupkNotConvertible,
};

// An item type known to the format: its data size must be at least `minimum`
// and a multiple of `multiple`.
struct upkTypeRule {
  u32 type;
  u32 minimum;
  u32 multiple;
  upkConversion conversion;
  const char* dumpName;  // the label of the debug dump (dbgDumpPack)
};

// The known item types, in the order in which detection tries them.
inline constexpr upkTypeRule kupkTypeRules[] = {
    {"list"_4cc, 4, 1, kupkNestedPack, "List"}, {"reco"_4cc, 4, 1, kupkNestedPack, "Record"},
    {"alis"_4cc, 0, 1, kupkKeepBytes, "Alias"}, {"fs  "_4cc, 0, 1, kupkKeepBytes, "FSSpec"},
    {"text"_4cc, 0, 1, kupkKeepBytes, "Char"},  {"UChr"_4cc, 0, 2, kupkSwap16, "IsoChar"},
    {"Long"_4cc, 0, 4, kupkSwap32, "Long"},     {"Lo64"_4cc, 0, 8, kupkSwap64, "Long64"},
    {"Shrt"_4cc, 0, 2, kupkSwap16, "Short"},    {"Byte"_4cc, 0, 1, kupkKeepBytes, "Byte"},
    {"Bool"_4cc, 0, 1, kupkKeepBytes, "Bool"},  {"Fix "_4cc, 0, 4, kupkSwap32, "Fixed"},
    {"Hndl"_4cc, 0, 1, kupkKeepBytes, "Byte"},  {"gUid"_4cc, 0, 16, kupkSwapGUIDs, "GUID"},
    {"Dble"_4cc, 0, 8, kupkSwap64, "Float"},    {"PACK"_4cc, 0, 1, kupkNotConvertible, "Unknown"},
};

// The rule of `type`, or null for a type the format does not know. Inline,
// as the walks over every item of a pack ask it once per item.
inline const upkTypeRule* upkFindTypeRule(u32 type) {
  for (const upkTypeRule& rule : kupkTypeRules) {
    if (rule.type == type) return &rule;
  }
  return nullptr;
}
// True when `size` bytes of data suit `type`; any size suits an unknown type.
bool upkSizeRuleHolds(u32 type, u32 size);
constexpr bool upkMultiplesArePowersOfTwo() {
  for (const upkTypeRule& rule : kupkTypeRules) {
    if (rule.multiple == 0 || (rule.multiple & (rule.multiple - 1)) != 0) return false;
  }
  return true;
}
// The size rule is tested on every item a walk meets, so its multiple is a
// mask rather than a division.
static_assert(upkMultiplesArePowersOfTwo());

// True when `size` bytes of data suit the type of `rule`.
inline bool upkSizeRuleHolds(const upkTypeRule& rule, u32 size) {
  return size >= rule.minimum && (size & (rule.multiple - 1)) == 0;
}

// A stretch of a block that the byte-order conversion reverses as `count`
// units of `width` (2, 4 or 8) bytes, from `offset` bytes behind the block's
// start.
struct upkSwapRun {
  u32 offset;
  u32 count;
  u32 width;
};

// The runs a checking walk found, in block order; a run that continues the
// last one with units of the same width lengthens it, so that a pack's
// words are reversed in long stretches rather than item by item.
class upkSwapRuns {
 public:
  // May throw std::bad_alloc.
  void add(u32 offset, u32 width, u32 count) {
    if (count == 0) return;
    if (open_.width == width && u64(open_.offset) + u64(open_.count) * width == offset) {
      open_.count += count;
      return;
    }
    if (open_.count != 0) closed_.push_back(open_);
    open_ = {offset, count, width};
  }
  // Reverses every run within `block`, the block the walk went over.
  void apply(unsigned char* block) const;

 private:
  std::vector<upkSwapRun> closed_;
  upkSwapRun open_ = {0, 0, 0};  // the run the next one may continue
};

// A walk of the byte-order conversion over a block that starts at `block`:
// `toHost` when the block is in the external form, so that its words read
// reversed. With `runs` the walk records what to reverse there; without it
// the walk only checks. Either way it changes nothing.
struct upkConversionPass {
  bool toHost;
  const unsigned char* block;
  upkSwapRuns* runs;
};

// Checks the data of a typed block nested `depth` levels below the
// outermost pack and records its runs: 1, or 0 after error 1003 (an item
// outside its pack, an unknown or 'PACK' type, nesting deeper than
// kupkMaxNesting) or without an error (a size that breaks its type's rule).
// May throw std::bad_alloc while it records.
int upkConvertData(u32 type, const unsigned char* data, u32 size, const upkConversionPass& pass, u32 depth);

// One item as a walk found it. Offsets count from the start of the pack body
// (the count word that follows the type word).
struct upkItem {
  u32 offset;  // of the item's header
  u32 length;  // header, data and padding
  u32 key;     // 0 for list items
  u32 type;
  u32 size;
  const unsigned char* data;
};

// Walks the items of a pack body: the count word, then the items, `size`
// bytes in all. Words are read in host order, or reversed when `swapped`.
class upkItemWalker {
 public:
  // REQUIRES: the body holds at least the count word.
  upkItemWalker(const unsigned char* body, u32 size, bool record, bool swapped = false)
      : body_(body), size_(size), record_(record), swapped_(swapped) {
    assert(size >= 4);
  }

  u32 count() const { return word(0); }
  bool atEnd() const { return offset_ == size_; }
  // Moves to the item header at `offset` (from the body's start, behind
  // the count word); false, and no move, when it is not within the body.
  bool seek(u32 offset) {
    if (offset < 4 || offset > size_) return false;
    offset_ = offset;
    return true;
  }
  // Reads the item at the current position and steps behind it. False, and
  // no step, when the item (its padding included) does not lie within the
  // body. Inline, as every walk over a pack's items calls it once an item.
  bool next(upkItem* item) {
    const u32 header = upkItemHeaderSize(record_);
    if (u64(offset_) + header > size_) return false;
    const u32 size = word(offset_);
    const u64 length = upkItemLength(record_, size);
    if (offset_ + length > size_) return false;
    item->offset = offset_;
    item->length = u32(length);
    item->key = record_ ? word(offset_ + 4) : 0;
    item->type = word(offset_ + header - 4);
    item->size = size;
    item->data = body_ + offset_ + header;
    offset_ += u32(length);
    return true;
  }
  // In a record pack, steps over up to `count` items to the first under
  // `key`, which it reads as next() does: 1 found, 0 none of them has the
  // key, -1 when an item does not lie within the body. The items passed
  // over are not read out, as a lookup passes over most of a pack's items.
  int findKey(u32 key, u32 count, upkItem* item) {
    assert(record_);
    for (; count > 0; --count) {
      if (u64(offset_) + kupkRecordItemHeaderSize > size_) return -1;
      const u64 length = upkItemLength(true, word(offset_));
      if (offset_ + length > size_) return -1;
      if (word(offset_ + 4) == key) return next(item) ? 1 : -1;
      offset_ += u32(length);
    }
    return 0;
  }

 private:
  u32 word(u32 offset) const {
    const u32 value = upkLoadWord(body_ + offset);
    return swapped_ ? swap32(value) : value;
  }

  const unsigned char* body_;
  u32 size_;
  bool record_;
  bool swapped_;
  u32 offset_ = 4;
};

// Records error 1003 with the key text of `key` as parameter; returns 0.
int upkKeyError(u32 key);

// True when `pack` is a pack of `type` (at least 8 bytes); otherwise records
// error 1003.
bool upkIsPack(unsigned char** pack, u32 type);

// Finds the first item under `key` of a record pack: 1 found, 0 absent, -1
// after error 1003 (an item that does not lie within the pack).
int upkFindKey(unsigned char** pack, u32 key, upkItem* item);
// Finds the item under `key`, which must exist: 1, or 0 after error 1003
// naming the key (missing, or the pack is damaged).
int upkFindRequiredKey(unsigned char** pack, u32 key, upkItem* item);
// Finds the item at `index` of a record or list pack: 1, or 0 after error
// 1003 (index not below the count, damaged pack).
int upkFindIndex(unsigned char** pack, u32 index, bool record, upkItem* item);

// Moves the `length` bytes at `offset` behind the rest of the handle and
// resizes them to `newLength` bytes; *movedTo receives the offset at which
// they now start. Grown bytes are zero. On failure (1000, 1004) the handle
// is unchanged, so callers make room before they give anything up.
// A pack's item index stays: the caller extends or drops it (upkPackIndex.h).
int upkMoveToEndAndResize(unsigned char** handle, u32 offset, u32 length, u64 newLength, u32* movedTo);

// A new handle holding the data of the item found in the pack.
int upkCopyItemData(unsigned char** pack, const upkItem& item, unsigned char*** out);
// A new typed block of the item's type and data.
int upkCopyItemBlock(unsigned char** pack, const upkItem& item, unsigned char*** out);

// Removes the item found in the pack and lowers the count. On failure (a
// locked pack that cannot shrink: 1004) the pack keeps the item.
int upkRemoveItem(unsigned char** pack, const upkItem& item);

// Adds `delta` to the count word of a pack. REQUIRES: at least 8 bytes.
inline void upkAddToCount(unsigned char** pack, int delta) {
  upkStoreWord(*pack + kupkTypeWordSize, upkLoadWord(*pack + kupkTypeWordSize) + u32(delta));
}

// Writes an item at `at`: the header, `size` bytes of data and zero padding.
void upkWriteItem(unsigned char* at, bool record, u32 key, u32 type, const void* data, u32 size);

// Calls `store(data)` with `data`, or, when `data` lies within the pack whose
// bytes the store may move, with a copy of it. Returns the store's result.
template <class Store>
int upkWithStableData(unsigned char** pack, const void* data, u32 size, Store store) {
  const auto address = reinterpret_cast<uintptr_t>(data), start = reinterpret_cast<uintptr_t>(*pack);
  if (size == 0 || address < start || address >= start + ommGetHdlSize(pack)) return store(data);
  unsigned char** copy = nullptr;
  if (!ummNewHdlFromPtr(data, size, &copy)) return 0;
  const int result = store(*copy);
  ommDisposeHdl(copy);
  return result;
}

// Calls `store(bytes, size)` with the bytes of the handle `data`, which stays
// locked meanwhile unless it is the pack itself (whose bytes the stores copy
// before the pack changes, see upkWithStableData).
template <class Store>
int upkWithHandleData(unsigned char** pack, unsigned char** data, Store store) {
  if (data == pack) return store(*data, ommGetHdlSize(data));
  CommHdlLock lock(data);
  return store(*data, ommGetHdlSize(data));
}

// Calls `store(type, data, dataSize)` with the parts of the pack bytes
// `nested`, `size` counting the type word; fewer than 4 bytes is error 1003.
template <class Store>
int upkWithPackParts(const void* nested, u32 size, Store store) {
  if (size < kupkTypeWordSize) return uerNoError(1003);
  const auto* bytes = static_cast<const unsigned char*>(nested);
  return store(upkLoadWord(bytes), bytes + kupkTypeWordSize, size - kupkTypeWordSize);
}

#endif  // UPK_ITEMS_H

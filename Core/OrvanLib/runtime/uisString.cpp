// Counted UTF-16 strings (uisString.h).
//
// Every write is limited by the destination's byte size; the tables of
// uisCaseTables.cpp are searched with ummBinarySearch.

#include "uisString.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "ValueHelpers.h"
#include "ommMemory.h"
#include "uisCaseTables.h"
#include "ummBytes.h"
#include "ummHandles.h"
#include "ummSort.h"

namespace {

// The key is a bare unit while the second argument is a table pair. Both values fit in 16 bits, so
// the int subtraction cannot overflow: key 0x61 against `from` 0x63 gives -2.
int comparePairKey(const void* key, const void* pair, void*) {
  return int(*static_cast<const u16*>(key)) - int(static_cast<const uisCharPair*>(pair)->from);
}

// N is deduced from the array, so the entry count handed to the search cannot drift from the
// table's real length.
template <size_t N>
u16 mapUnit(u16 unit, const uisCharPair (&table)[N]) {
  void* found = nullptr;
  if (!ummBinarySearch(&unit, table, u32(N), sizeof(uisCharPair), comparePairKey, nullptr, &found)) return unit;
  return static_cast<const uisCharPair*>(found)->to;
}

// The upper-case table turned round: upper-case unit -> the lower-case unit
// of its first pair in table order.
struct LowerTable {
  // Sized for the whole table, but just the first `count` entries are meaningful; what lies behind
  // them is left over from removing duplicates.
  std::array<uisCharPair, std::size(g_uisUpperTable)> pairs;
  u32 count = 0;
};

const LowerTable& lowerTable() {
  // Built on the first call. Initialisation of a local static is thread-safe, so threads arriving
  // together wait for one finished table.
  static const LowerTable table = [] {
    LowerTable built;
    for (size_t i = 0; i < std::size(g_uisUpperTable); ++i) {
      built.pairs[i] = {g_uisUpperTable[i].to, g_uisUpperTable[i].from};
    }
    auto before = [](const uisCharPair& a, const uisCharPair& b) { return a.from < b.from; };
    auto same = [](const uisCharPair& a, const uisCharPair& b) { return a.from == b.from; };
    // The sort has to be stable: pairs sharing an upper-case unit keep their table order, so
    // std::unique below retains the one with the lowest lower-case unit. An unstable sort could
    // pick another.
    std::stable_sort(built.pairs.begin(), built.pairs.end(), before);
    built.count = u32(std::unique(built.pairs.begin(), built.pairs.end(), same) - built.pairs.begin());
    return built;
  }();
  return table;
}

u16 lowerUnit(u16 unit) {
  const LowerTable& table = lowerTable();
  void* found = nullptr;
  if (!ummBinarySearch(&unit, table.pairs.data(), table.count, sizeof(uisCharPair), comparePairKey, nullptr, &found)) {
    return unit;
  }
  return static_cast<const uisCharPair*>(found)->to;
}

// Takes int64 so that callers can subtract two u32 counts without wrapping: 2 - 5 arrives as -3,
// not as a huge positive number.
int sign(int64 value) { return (value > 0) - (value < 0); }

// Maps `count` units (or bytes) into the destination, limited by its size.
template <class Unit, class Map>
void mapUnits(const Unit* units, u32 count, u32 size, uisString255* destination, Map map) {
  // Less than four bytes cannot even hold the count, so the destination is left untouched.
  if (size < 4) return;
  count = std::min(count, uisMaxUnits(size));
  // Each unit is read before the same index is written, so a string can be mapped onto itself.
  for (u32 i = 0; i < count; ++i) destination->units[i] = map(units[i]);
  destination->count = count;
}

bool isWordSeparator(u16 unit) {
  static constexpr char kSeparators[] = " !\"%&()*+,-./;=?[]{}";
  // strchr also matches the terminating zero, hence the test for unit 0. The 0x80 limit keeps the
  // cast from folding a wide unit onto a separator: 0x0120 would otherwise become 0x20, a space.
  // Apostrophes, tabs and line breaks are not listed and so count as parts of words.
  return unit != 0 && unit < 0x80 && std::strchr(kSeparators, char(unit));
}

// ---- Counted strings in handles

constexpr u32 kCountBytes = 4;

u32 handleBytesFor(u32 count) { return kCountBytes + 2 * count; }

// The pointer holds only until the handle is next resized, since the block may move; fetch it
// again after every resize.
u16* handleUnits(unsigned char** handle) { return reinterpret_cast<u16*>(*handle + kCountBytes); }

// The handle's count, limited to the units its size holds.
u32 handleCount(unsigned char** handle) {
  const u32 size = ommGetHdlSize(handle);
  if (size < kCountBytes) return 0;
  u32 count;
  std::memcpy(&count, *handle, sizeof count);
  // A stored count is not believed beyond the block's size: 9 bytes with a count of 5 yield (9 -
  // 4) / 2 = 2 units.
  return std::min(count, (size - kCountBytes) / 2);
}

void setHandleCount(unsigned char** handle, u32 count) { std::memcpy(*handle, &count, sizeof count); }

// Sizes the handle to exactly its count's units; returns the count, or -1
// when the handle cannot be resized.
int64 normaliseHandle(unsigned char** handle) {
  // The editing functions work at byte offsets and then rewrite the count, so surplus bytes behind
  // the last unit must go first. A handle under four bytes becomes an empty string with a count of
  // 0. The int64 result keeps -1 distinct from every u32 count.
  const u32 count = handleCount(handle);
  if (ommGetHdlSize(handle) != handleBytesFor(count)) {
    if (!ommResizeHdl(handle, handleBytesFor(count))) return -1;
    setHandleCount(handle, count);
  }
  return count;
}

bool liesInHandle(const void* pointer, unsigned char** handle) {
  const auto address = reinterpret_cast<uintptr_t>(pointer);
  const auto start = reinterpret_cast<uintptr_t>(*handle);
  return address >= start && address < start + ommGetHdlSize(handle);
}

// Runs `edit` on `source`, copied out of the handle first when it lies in
// it: the handle may move while it changes size.
template <class Edit>
int editWithSource(const uisString255* source, unsigned char** handle, Edit edit) {
  if (!liesInHandle(source, handle)) return edit(source);
  unsigned char** copy = nullptr;
  // If the copy cannot be made, `edit` never runs and the handle is unchanged. Otherwise the copy
  // is disposed of whether or not `edit` succeeds.
  if (!ummNewHdlFromPtr(source, handleBytesFor(source->count), &copy)) return 0;
  const int done = edit(reinterpret_cast<const uisString255*>(*copy));
  ommDisposeHdl(copy);
  return done;
}

}  // namespace

// ---- Copying and editing

void uisCopy(const uisString255* source, uisString255* destination, u32 size) {
  uisCopyPart(source->units, source->count, 0, source->count, destination, size);
}

void uisCopyPart(const u16* units, u32 unitCount, u32 start, u32 count, uisString255* destination, u32 size) {
  if (size < 4) return;
  // `start` is clipped first so that unitCount - start cannot wrap. With 5 units, start 3 and
  // count 10, two units are copied.
  start = std::min(start, unitCount);
  count = std::min({count, unitCount - start, uisMaxUnits(size)});
  std::memmove(destination->units, units + start, count * sizeof(u16));
  destination->count = count;
}

void uisDelete(uisString255* string, u32 start, u32 count) {
  if (start >= string->count) return;
  // Comparing with what remains, instead of adding start + count, avoids overflow, so a huge count
  // simply deletes to the end. Deleting 3 units at 2 from "abcdef" moves one unit and leaves
  // "abf".
  count = std::min(count, string->count - start);
  std::memmove(string->units + start, string->units + start + count, (string->count - start - count) * sizeof(u16));
  string->count -= count;
}

void uisAppend(const uisString255* source, uisString255* destination, u32 size) {
  uisInsert(source, destination, destination->count, size);
}

void uisInsert(const uisString255* source, uisString255* destination, u32 position, u32 size) {
  if (size < 4) return;
  uisString255 copy;
  // Inserting a string into itself needs a copy, because shifting the tail would overwrite units
  // still to be read from the source.
  if (source == destination) {
    uisCopy(source, &copy, sizeof copy);
    source = &copy;
  }
  // The units in front of the position stay; the source and then the tail
  // follow as far as the size allows.
  const u32 limit = uisMaxUnits(size);
  const u32 count = destination->count;
  position = std::min(position, count);
  // With a limit of 10, 8 units present, position 6 and a source of 3, all 3 are inserted and tail
  // becomes min(2, 1) = 1: the last old unit drops off and the count ends at 10.
  const u32 inserted = position < limit ? std::min(source->count, limit - position) : 0;
  const u32 tail = position + inserted < limit ? std::min(count - position, limit - position - inserted) : 0;
  // The tail must move before the source is written over its old place.
  std::memmove(destination->units + position + inserted, destination->units + position, tail * sizeof(u16));
  std::memmove(destination->units + position, source->units, inserted * sizeof(u16));
  destination->count = position + inserted + tail;
}

void uisConcat(uisString255* destination, u32 size, ...) {
  // The arguments are gathered here first, so the destination may itself be one of them. The list
  // must end with a null pointer, and the result is limited by this buffer as well as by `size`.
  uisString255 joined;
  joined.count = 0;
  va_list strings;
  va_start(strings, size);
  while (const uisString255* string = va_arg(strings, const uisString255*)) uisAppend(string, &joined, sizeof joined);
  va_end(strings);
  uisCopy(&joined, destination, size);
}

// ---- Comparison and case

int uisCompare(const uisString255* a, const uisString255* b) {
  const int order = ummCompareWords(a->units, b->units, std::min(a->count, b->count));
  // When the common part is equal the shorter string comes first: "ab" sorts before "abc".
  return order ? order : sign(int64(a->count) - int64(b->count));
}

int uisCompareUpper(const uisString255* a, const uisString255* b) {
  const u32 common = std::min(a->count, b->count);
  for (u32 i = 0; i < common; ++i) {
    // Units are mapped one at a time, so no upper-cased copy is needed. A result of 0 means equal
    // after mapping, not identical.
    const int order = sign(int(mapUnit(a->units[i], g_uisUpperTable)) - int(mapUnit(b->units[i], g_uisUpperTable)));
    if (order) return order;
  }
  return sign(int64(a->count) - int64(b->count));
}

void uisUpper(const uisString255* source, u32 size, uisString255* destination) {
  mapUnits(source->units, source->count, size, destination, [](u16 unit) { return mapUnit(unit, g_uisUpperTable); });
}

void uisLower(const uisString255* source, u32 size, uisString255* destination) {
  mapUnits(source->units, source->count, size, destination, lowerUnit);
}

void uisStripUpper(const u16* units, u32 count, u32 size, uisString255* destination) {
  mapUnits(units, count, size, destination, [](u16 unit) { return mapUnit(unit, g_uisStripUpperTable); });
}

// ---- Searching

int uisPos(const u16* pattern, u32 patternCount, const u16* text, u32 textCount, u32 from) {
  // Keeps textCount - patternCount below from wrapping. For 5 units of text and a pattern of 2,
  // the last position tried is 3.
  if (patternCount > textCount) return -1;
  for (u32 position = from; position <= textCount - patternCount; ++position) {
    if (ummCompareWords(pattern, text + position, patternCount) == 0) return int(position);
  }
  return -1;
}

int uisPosRev(const u16* pattern, u32 patternCount, u32 before, const uisString255* string) {
  if (patternCount > string->count) return -1;
  // A match must start in front of `before` but may run past it: with 10 units, a pattern of 3 and
  // `before` 5, the search starts at min(7, 4) = 4. Signed 64-bit values let `before` 0 give -1,
  // which skips the loop.
  const int64 last = std::min(int64(string->count - patternCount), int64(before) - 1);
  for (int64 position = last; position >= 0; --position) {
    if (ummCompareWords(pattern, string->units + position, patternCount) == 0) return int(position);
  }
  return -1;
}

// ---- Bytes

void uisASCIICStrToIStr(const char* text, u32 size, uisString255* destination) {
  // The step through u8 matters where char is signed: byte 0xE9 must become 0x00E9, not 0xFFE9.
  mapUnits(text, u32(strnlen(text, uisMaxUnits(size))), size, destination, [](char byte) { return u16(u8(byte)); });
}

void uisASCII2IStr(const unsigned char* pascal, u32 size, uisString255* destination) {
  // The first byte is the length, so the text starts at the second and has at most 255 characters.
  mapUnits(pascal + 1, pascal[0], size, destination, [](unsigned char byte) { return u16(byte); });
}

void uisIStrToASCIICStr(const uisString255* source, u32 size, char* text) {
  if (size == 0) return;
  const u32 count = std::min(source->count, size - 1);
  // Just the low byte survives, so units above 0xFF turn into unrelated characters: 0x0141 becomes
  // 0x41, "A".
  for (u32 i = 0; i < count; ++i) text[i] = char(source->units[i] & 0xFF);
  text[count] = 0;
}

void uisSwapString(uisString255* string, int arrivesSwapped) {
  // The loop needs the count in native order, so it is read after swapping an arriving string but
  // before swapping a departing one.
  if (arrivesSwapped) string->count = swap32(string->count);
  const u32 count = string->count;
  if (!arrivesSwapped) string->count = swap32(string->count);
  for (u32 i = 0; i < count; ++i) string->units[i] = swap16(string->units[i]);
}

void uisSubstituteCharacters(uisString255* string, u16 from, u16 to) {
  for (u32 i = 0; i < string->count; ++i) {
    if (string->units[i] == from) string->units[i] = to;
  }
}

// Call repeatedly with the same `index`, which advances past what was returned, until the result
// is 0. A separator comes back as a word of its own: "a, b" gives "a", ",", " " and "b". A word
// too long for `size` is split, and its remainder comes with the next call.
int uisGetNextWord(const uisString255* string, u32* index, uisString255* word, u32 size) {
  if (*index >= string->count || uisMaxUnits(size) == 0) return 0;
  const u16 first = string->units[(*index)++];
  word->units[0] = first;
  word->count = 1;
  if (isWordSeparator(first)) return 1;
  while (*index < string->count && !isWordSeparator(string->units[*index]) && word->count < uisMaxUnits(size)) {
    word->units[word->count++] = string->units[(*index)++];
  }
  return 1;
}

// ---- Handle forms

int uisCopyPtrToHdl(const uisString255* source, unsigned char** handle) {
  // A source at the very start of the handle's block is already its content, so nothing needs
  // copying.
  if (static_cast<const void*>(source) == *handle) return 1;
  return uisCopyPartToHdl(source, 0, source->count, handle);
}

int uisCopyPartToHdl(const uisString255* source, u32 start, u32 count, unsigned char** handle) {
  return editWithSource(source, handle, [&](const uisString255* from) {
    start = std::min(start, from->count);
    count = std::min(count, from->count - start);
    // The resize comes before the count and units are written, and the unit pointer is taken
    // afterwards because the block may have moved.
    if (!ommResizeHdl(handle, handleBytesFor(count))) return 0;
    setHandleCount(handle, count);
    std::memcpy(handleUnits(handle), from->units + start, count * sizeof(u16));
    return 1;
  });
}

int uisDeleteFromHdl(unsigned char** handle, u32 start, u32 count) {
  const int64 units = normaliseHandle(handle);
  if (units < 0) return 0;
  if (start >= units) return 1;
  count = std::min(count, u32(units) - start);
  // Offsets are in bytes behind the count: deleting 3 units at 2 removes 6 bytes at offset 8. The
  // count is lowered after the bytes are gone, so a failed deletion does not change it.
  if (!ummDeleteBytesFromHandle(handle, int(handleBytesFor(start)), 2 * count)) return 0;
  setHandleCount(handle, u32(units) - count);
  return 1;
}

int uisInsertPtrIntoHdl(const uisString255* source, unsigned char** handle, u32 position) {
  return editWithSource(source, handle, [&](const uisString255* from) {
    const int64 units = normaliseHandle(handle);
    if (units < 0) return 0;
    // Clipping makes any position past the end an append, which uisAppendPtrToHdl relies on by
    // passing the largest u32.
    position = std::min(position, u32(units));
    if (!ummInsertBytesIntoHandle(handle, handleBytesFor(position), 2 * from->count, from->units)) return 0;
    setHandleCount(handle, u32(units) + from->count);
    return 1;
  });
}

int uisAppendPtrToHdl(const uisString255* source, unsigned char** handle) {
  return uisInsertPtrIntoHdl(source, handle, u32(-1));
}

int uisConcatToHdl(unsigned char** handle, ...) {
  va_list strings;
  va_start(strings, handle);
  int appended = 1;
  // The list must end with a null pointer. The first failure stops the loop, and strings appended
  // before it stay in the handle.
  while (const uisString255* string = va_arg(strings, const uisString255*)) {
    if (!uisAppendPtrToHdl(string, handle)) {
      appended = 0;
      break;
    }
  }
  va_end(strings);
  return appended;
}

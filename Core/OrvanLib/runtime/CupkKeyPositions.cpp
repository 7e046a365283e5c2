// The first position of each key of a record pack (CupkKeyPositions.h).
//
// Open addressing with linear probing in a power-of-two table kept at most
// three quarters full: a probe for an absent key then reads a few slots of
// one cache line as a rule, and the table stays small enough for the pack's
// whole index to be cheaper to make than the pack. Keys are four-character codes, which often differ only in
// their low or only in their high byte, so the slot comes from the top bits
// of the key times an odd constant (Fibonacci hashing), which every byte
// reaches.

#include "CupkKeyPositions.h"

#include <algorithm>
#include <bit>

namespace {

constexpr size_t kSmallestTable = 16;

// A table of a power-of-two size that holds `count` keys at most three
// quarters full.
size_t tableFor(u32 count) { return std::bit_ceil(std::max(kSmallestTable, (size_t(count) * 4 + 2) / 3)); }

bool fullerThanAllowed(size_t count, size_t slots) { return count * 4 > slots * 3; }

}  // namespace

void CupkKeyPositions::reserve(u32 count) {
  if (tableFor(count) > slots_.size()) rehash(tableFor(count));
}

void CupkKeyPositions::addFirst(u32 key, u32 position) {
  if (fullerThanAllowed(size_t(used_) + 1, slots_.size())) rehash(tableFor(used_ + 1));
  tSlot& slot = slots_[slotFor(key)];
  if (slot.position != kEmpty) return;
  slot = {key, position};
  ++used_;
}

bool CupkKeyPositions::find(u32 key, u32* position) const {
  if (slots_.empty()) return false;
  const tSlot& slot = slots_[slotFor(key)];
  if (slot.position == kEmpty) return false;
  *position = slot.position;
  return true;
}

size_t CupkKeyPositions::slotFor(u32 key) const {
  const size_t mask = slots_.size() - 1;
  const int shift = 64 - std::countr_zero(slots_.size());
  for (size_t at = size_t((u64(key) * 0x9E3779B97F4A7C15ull) >> shift);; at = (at + 1) & mask) {
    if (slots_[at].position == kEmpty || slots_[at].key == key) return at;
  }
}

void CupkKeyPositions::rehash(size_t slotCount) {
  std::vector<tSlot> old(slotCount, tSlot{0, kEmpty});
  old.swap(slots_);
  for (const tSlot& slot : old) {
    if (slot.position != kEmpty) slots_[slotFor(slot.key)] = slot;
  }
}

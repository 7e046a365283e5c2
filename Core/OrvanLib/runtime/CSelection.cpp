// Selection state of a list of elements (CSelection.h). The handle holds
// max(1, ceil(count / 8)) bytes at least; bits past the count belong to no
// element and may hold anything, so new elements are always cleared.

#include "CSelection.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "OrvanTypes.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummBits.h"
#include "ummBytes.h"

namespace {

constexpr unsigned kNotInitialised = 8000;
constexpr unsigned kBadElementArguments = 51012;

int recordError(unsigned number, unsigned line) {
  return uerNoModuleErr_func(number, nullptr, 0, 0, nullptr, nullptr, __FILE__, line);
}

u32 bytesFor(int count) { return std::max<u32>(1, (u32(count) + 7) / 8); }

}  // namespace

CSelection::~CSelection() { ommDisposeHdl(bits_); }

template <typename Op>
int CSelection::locked(Op op) {
  if (!lock_.lock()) return 0;
  const int result = op();
  lock_.unlock();
  return result;
}

template <typename Op>
int CSelection::withBits(Op op) {
  return locked([&] { return bits_ ? op(*bits_) : recordError(kNotInitialised, __LINE__); });
}

int CSelection::init(int count) {
  return locked([&] {
    ommDisposeHdl(bits_);
    bits_ = nullptr;
    count_ = 0;
    if (!ommNewHdl(bytesFor(std::max(count, 0)), 0, &bits_)) return 0;
    count_ = std::max(count, 0);
    return 1;
  });
}

int CSelection::setSelection(int select, int first, int count) {
  return withBits([&](unsigned char* bits) {
    if (first < 0 || count < 0 || int64(first) + count > count_) return 1;
    select ? ummSetBits(bits, u32(first), u32(count)) : ummClearBits(bits, u32(first), u32(count));
    return 1;
  });
}

int CSelection::isSelected(int index, int* selected) {
  return withBits([&](unsigned char* bits) {
    *selected = index >= 0 && index < count_ ? ummTestBit(bits, u32(index)) : 0;
    return 1;
  });
}

int CSelection::getNextSelect(int* position, int* found) {
  return withBits([&](unsigned char* bits) {
    if (*position < -1 || *position > count_ - 1) return 0;
    *found = 0;
    if (*position == count_ - 1) return 1;
    const u32 first = u32(*position + 1);
    const u32 next = ummFind1inBits(bits, first, u32(count_) - first);
    *position = int(next);
    *found = next < u32(count_) ? 1 : 0;
    return 1;
  });
}

int CSelection::countSelected(int* count) {
  return withBits([&](unsigned char* bits) {
    *count = int(ummCountBits(bits, 0, u32(count_)));
    return 1;
  });
}

int CSelection::selectAll(int select) {
  return withBits([&](unsigned char* bits) {
    ummSetBytes(bits, ommGetHdlSize(bits_), select ? 0xFF : 0x00);
    return 1;
  });
}

int CSelection::getSelectionBits(unsigned char* buffer, int size) {
  return withBits([&](unsigned char* bits) {
    std::memcpy(buffer, bits, std::min<u32>(ommGetHdlSize(bits_), u32(std::max(size, 0))));
    return 1;
  });
}

int CSelection::addElems(int count, int position) {
  return withBits([&](unsigned char*) {
    if (position < 0 || position > count_ || count < 0 || int64(count_) + count > INT_MAX) {
      return recordError(kBadElementArguments, __LINE__);
    }
    const u32 bytes = bytesFor(count_ + count);
    if (bytes > ommGetHdlSize(bits_) && !ommResizeHdl(bits_, bytes)) return 0;
    unsigned char* bits = *bits_;
    ummCopyBits(bits, u32(position), bits, u32(position + count), u32(count_ - position));
    ummClearBits(bits, u32(position), u32(count));
    count_ += count;
    return 1;
  });
}

int CSelection::deleteElem(int index) {
  return withBits([&](unsigned char* bits) {
    if (index < 0 || index >= count_) return 1;
    ummCopyBits(bits, u32(index + 1), bits, u32(index), u32(count_ - index - 1));
    --count_;
    CuerSilentScope silent;  // a failed shrink leaves a larger handle, which does no harm
    ommResizeHdl(bits_, bytesFor(count_));
    return 1;
  });
}

int CSelection::moveElem(int from, int to) {
  return withBits([&](unsigned char* bits) {
    if (from < 0 || from >= count_ || to < 0 || to >= count_ || from == to) return 1;
    const int selected = ummTestBit(bits, u32(from));
    ummCopyBits(bits, u32(from + 1), bits, u32(from), u32(count_ - from - 1));
    ummCopyBits(bits, u32(to), bits, u32(to + 1), u32(count_ - 1 - to));
    selected ? ummSetBit(bits, u32(to)) : ummClearBit(bits, u32(to));
    return 1;
  });
}

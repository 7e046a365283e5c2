// The give-back of freed heap memory (CHeapGiveBack.h), over the C
// library's heap statistics, trim and bounds.

#include "CHeapGiveBack.h"

#include <malloc.h>

namespace {

size_t heapFreeBytes() { return mallinfo2().fordblks; }

void heapGiveBack() { malloc_trim(0); }

const tHeapCalls kHeapCalls = {heapFreeBytes, heapGiveBack};

// glibc's own starting value of both bounds, which setting them keeps.
constexpr int kLargeBlockBytes = 128 << 10;

}  // namespace

CHeapGiveBack::CHeapGiveBack(const tHeapGiveBackBounds& bounds, const tHeapCalls* calls)
    : m_bounds(bounds), m_calls(calls ? *calls : kHeapCalls) {}

bool CHeapGiveBack::look(double now) {
  if (now < m_nextLook && now > m_nextLook - 2 * m_bounds.periodSeconds) return false;
  m_nextLook = now + m_bounds.periodSeconds;
  const size_t freeNow = m_calls.freeBytes();
  if (freeNow < m_freeAfterGiveBack) m_freeAfterGiveBack = freeNow;
  if (freeNow - m_freeAfterGiveBack < m_bounds.worthGivingBack) return false;
  m_calls.giveBack();
  m_freeAfterGiveBack = m_calls.freeBytes();
  return true;
}

void CHeapGiveBack::giveBackLargeBlocksWhenFreed() {
  // Setting either bound stops the library from raising both.
  mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
  mallopt(M_TRIM_THRESHOLD, kLargeBlockBytes);
}

// The server's give-back of freed heap memory (HeapGiveBack.h), over the C
// library's heap statistics and trim.

#include "serverroot/HeapGiveBack.h"

#include <malloc.h>

namespace {

size_t heapFreeBytes() { return mallinfo2().fordblks; }

void heapGiveBack() { malloc_trim(0); }

const tHeapCalls kHeapCalls = {heapFreeBytes, heapGiveBack};

}  // namespace

CHeapGiveBack::CHeapGiveBack(const tHeapCalls* calls) : m_calls(calls ? *calls : kHeapCalls) {}

bool CHeapGiveBack::atIdle(double now) {
  if (now < m_nextLook && now > m_nextLook - 2 * kPeriodSeconds) return false;
  m_nextLook = now + kPeriodSeconds;
  const size_t freeNow = m_calls.freeBytes();
  if (freeNow < m_freeAfterGiveBack) m_freeAfterGiveBack = freeNow;
  if (freeNow - m_freeAfterGiveBack < kWorthGivingBack) return false;
  m_calls.giveBack();
  m_freeAfterGiveBack = m_calls.freeBytes();
  return true;
}

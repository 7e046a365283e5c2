// The give-back of freed heap memory (CHeapGiveBack.h), over the C
// library's heap statistics, trim and bounds.

#include "CHeapGiveBack.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace {

// The process's resident anonymous bytes (resident less shared pages of
// /proc/self/statm), or 0 when they cannot be read.
size_t residentAnonymousBytes() {
  const int file = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (file < 0) return 0;
  char text[128];
  const ssize_t got = read(file, text, sizeof text - 1);
  close(file);
  if (got <= 0) return 0;
  text[got] = 0;
  unsigned long size = 0, resident = 0, shared = 0;
  if (std::sscanf(text, "%lu %lu %lu", &size, &resident, &shared) != 3 || shared > resident) return 0;
  return size_t(resident - shared) * size_t(sysconf(_SC_PAGESIZE));
}

// The free memory the heaps hold in resident pages, as far as it can be
// told: the resident anonymous memory less what the heaps hand out. The
// heaps' own count of free bytes (fordblks) will not do: it counts pages
// already given back as well, so memory given back, used again and freed
// again between two looks leaves it where it was while the pages are
// resident once more, and with a dozen threads decoding that is most of
// what the heaps keep. What else is anonymous (stacks, relocated library
// pages) moves little, and only growth since the last give-back counts.
size_t heapFreeBytes() {
  const struct mallinfo2 heaps = mallinfo2();
  const size_t handedOut = heaps.uordblks + heaps.hblkhd;
  const size_t resident = residentAnonymousBytes();
  return resident > handedOut ? resident - handedOut : 0;
}

void heapGiveBack() { malloc_trim(0); }

const tHeapCalls kHeapCalls = {heapFreeBytes, heapGiveBack, residentAnonymousBytes};

// Whether `now` has reached `next`, or lies so far before it that the clock
// was set back.
bool due(double now, double next, double period) { return now >= next || now <= next - 2 * period; }

}  // namespace

CHeapGiveBack::CHeapGiveBack(const tHeapGiveBackBounds& bounds, const tHeapCalls* calls)
    : m_bounds(bounds), m_calls(calls ? *calls : kHeapCalls) {}

bool CHeapGiveBack::look(double now) {
  if (!due(now, m_nextLook, m_bounds.periodSeconds)) return false;
  m_nextLook = now + m_bounds.periodSeconds;
  const size_t resident = m_calls.residentBytes();
  if (resident < m_residentAtHeapLook + m_bounds.worthGivingBack &&
      !due(now, m_nextHeapLook, m_bounds.heapsAskedAtLeastEverySeconds)) {
    return false;
  }
  m_nextHeapLook = now + m_bounds.heapsAskedAtLeastEverySeconds;
  const size_t freeNow = m_calls.freeBytes();
  if (freeNow < m_freeAfterGiveBack) m_freeAfterGiveBack = freeNow;
  if (freeNow - m_freeAfterGiveBack < m_bounds.worthGivingBack) {
    m_residentAtHeapLook = resident;
    return false;
  }
  m_calls.giveBack();
  m_freeAfterGiveBack = m_calls.freeBytes();
  m_residentAtHeapLook = m_calls.residentBytes();
  return true;
}

void CHeapGiveBack::giveBackLargeBlocksWhenFreed() {
  // Setting either bound stops the library from raising both; glibc's own
  // starting value of both is kept.
  mallopt(M_MMAP_THRESHOLD, int(kLargeBlockBytes));
  mallopt(M_TRIM_THRESHOLD, int(kLargeBlockBytes));
}

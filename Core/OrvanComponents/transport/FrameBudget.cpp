// The budget of partly received frames (FrameBudget.h).

#include "transport/FrameBudget.h"

// Keeps one shared atomic count, raised by compare-and-exchange and lowered by subtraction.
CFrameBudget& CFrameBudget::process() {
  static CFrameBudget budget;
  return budget;
}

bool CFrameBudget::reserve(u64 bytes, u64 limit) {
  u64 held = m_held.load();
  do {
    // A failed exchange reloads held, so the limit is tested afresh.
    if (held + bytes > limit) return false;
  } while (!m_held.compare_exchange_weak(held, held + bytes));
  return true;
}

void CFrameBudget::release(u64 bytes) { m_held.fetch_sub(bytes); }

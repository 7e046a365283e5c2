// The per-stage time of cataloging runs (CatalogingStageTimes.h): one
// counter per stage for the whole process, and on each thread the stage
// being counted, whose time stops while a stage inside it runs.

#include "cataloging/CatalogingStageTimes.h"

#include <cassert>
#include <chrono>

namespace {

std::atomic<u64> s_nanoseconds[kCatalogingStageCount];

// The innermost stage being counted on this thread.
thread_local CCatalogingStageScope* t_current = nullptr;

int64 nowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::atomic<bool> CCatalogingStageTimes::s_on{false};

void CCatalogingStageTimes::start() {
  for (std::atomic<u64>& counter : s_nanoseconds) counter.store(0, std::memory_order_relaxed);
  s_on.store(true, std::memory_order_relaxed);
}

void CCatalogingStageTimes::stop() { s_on.store(false, std::memory_order_relaxed); }

u64 CCatalogingStageTimes::getNanoseconds(tCatalogingStage stage) {
  assert(stage < kCatalogingStageCount);
  return s_nanoseconds[stage].load(std::memory_order_relaxed);
}

void CCatalogingStageTimes::add(tCatalogingStage stage, u64 nanoseconds) {
  s_nanoseconds[stage].fetch_add(nanoseconds, std::memory_order_relaxed);
}

void CCatalogingStageScope::enter(tCatalogingStage stage) {
  assert(stage < kCatalogingStageCount);
  const int64 now = nowNanoseconds();
  if (t_current) t_current->countUntil(now);
  m_counting = true;
  m_stage = stage;
  m_since = now;
  m_outer = t_current;
  t_current = this;
}

void CCatalogingStageScope::leave() {
  // Scopes live on the stack: the innermost one ends first.
  assert(t_current == this);
  const int64 now = nowNanoseconds();
  countUntil(now);
  t_current = m_outer;
  if (m_outer) m_outer->m_since = now;
}

void CCatalogingStageScope::countUntil(int64 now) {
  CCatalogingStageTimes::add(m_stage, u64(now - m_since));
  m_since = now;
}

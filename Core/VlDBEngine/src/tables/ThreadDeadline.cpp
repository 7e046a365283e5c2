// The per-thread time limit (ThreadDeadline.h).

#include "tables/ThreadDeadline.h"

#include "oiuTime.h"
#include "uerErrors.h"

void CThreadDeadline::arm(double* deadline) {
  // Cleared first, so that both early returns leave no pointer to an earlier caller's double.
  deadline_ = nullptr;
  if (!deadline) return;
  const u32 seconds = preference_.value();
  if (seconds == 0 || seconds >= 2147483647u) return;
  *deadline = oiuCurrentPreciseTime() + seconds;
  deadline_ = deadline;
}

int CThreadDeadline::check() const {
  const double* const deadline = deadline_;
  // Without a deadline the clock is not read; a time equal to the deadline still passes.
  return !deadline || oiuCurrentPreciseTime() <= *deadline || uerNoError(error_);
}

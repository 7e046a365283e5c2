// The per-thread time limit (ThreadDeadline.h).

#include "tables/ThreadDeadline.h"

#include "CPrefs.h"
#include "oiuTime.h"
#include "uerErrors.h"

void CThreadDeadline::arm(double* deadline) {
  deadline_ = nullptr;
  if (!deadline) return;
  const tPredefinedPref* const row = CPrefs::findPredefined(preference_);
  const u32 seconds = row ? CPrefs().getPrefInteger(row->key, row->integerDefault) : 0;
  if (seconds == 0 || seconds >= 2147483647u) return;
  *deadline = oiuCurrentPreciseTime() + seconds;
  deadline_ = deadline;
}

int CThreadDeadline::check() const {
  const double* const deadline = deadline_;
  return !deadline || oiuCurrentPreciseTime() <= *deadline || uerNoError(error_);
}

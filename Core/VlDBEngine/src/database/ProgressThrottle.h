// continueProgress: the pace of the progress reports of the catalog's long
// maintenance passes (the category tree's check and rebuild). A pass counts
// its steps; at most every half second the steps made since the previous
// report go to the progress object, which is then asked whether the user
// cancelled. Which clock is read is the caller's choice, so that tests need
// not wait for it.

#ifndef PROGRESS_THROTTLE_H
#define PROGRESS_THROTTLE_H

#include <functional>

#include "IProgress.h"
#include "oiuTime.h"

// Seconds, as the base library's precise clock counts them.
typedef std::function<double()> tProgressClock;

// The state of one pass: the steps not reported yet and when the last
// report went out. A pass starts at 0 steps and the current time.
struct tProgressPace {
  explicit tProgressPace(const tProgressClock& clock) : clock(clock), lastReport(clock()) {}
  const tProgressClock& clock;
  unsigned steps = 0;
  double lastReport;
};

// One step done. Without a progress object 1. Once more than half a second
// passed since `lastReport`, reports `steps` (addValue) and asks getCanceled,
// then starts counting again from now: 0 when either call failed, and 0
// with error 1 when the user cancelled. Otherwise 1, without a call.
int continueProgress(IProgress* progress, unsigned& steps, double& lastReport,
                     const tProgressClock& now = oiuCurrentPreciseTime);
inline int continueProgress(IProgress* progress, tProgressPace& pace) {
  return continueProgress(progress, pace.steps, pace.lastReport, pace.clock);
}

#endif  // PROGRESS_THROTTLE_H

// The pace of maintenance progress reports (ProgressThrottle.h).

#include "database/ProgressThrottle.h"

#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

namespace {

// Seconds that have to pass between two reports.
constexpr double kReportInterval = 0.5;

}  // namespace

int continueProgress(IProgress* progress, unsigned& steps, double& lastReport, const tProgressClock& now) {
  if (!progress) return 1;
  ++steps;
  const double current = now();
  // The comparison is strict: with lastReport at 10.0, a step at 10.5 is only counted, while one
  // at 10.6 reports itself and those gathered before it.
  if (current - lastReport <= kReportInterval) return 1;
  int canceled = 0;
  const int asked = !comFailed(progress->addValue(steps)) && !comFailed(progress->getCanceled(&canceled));
  // The count restarts even when a call failed, so no step is sent twice.
  lastReport = current;
  steps = 0;
  return asked && (!canceled || uerNoError(kdbeErrCanceled));
}

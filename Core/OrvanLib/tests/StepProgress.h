// A plug-in progress object (IProgressSDK.h) for tests: it records the
// maximum and every step added, and fails the step after `failAfter` of
// them, as a host whose progress window went away does. It never cancels.

#ifndef ORVANLIB_TESTS_STEP_PROGRESS_H
#define ORVANLIB_TESTS_STEP_PROGRESS_H

#include <cstddef>
#include <vector>

#include "IProgressSDK.h"
#include "SessionFakes.h"

class StepProgress : public CStackCounted<IProgressSDK> {
 public:
  StepProgress() : CStackCounted(IID_IProgressSDK) {}
  tResultCode init(const unsigned short*, int, int) override { return kcomSuccess; }
  tResultCode setMaxValue(unsigned value) override {
    maximum = value;
    return kcomSuccess;
  }
  tResultCode setString(const unsigned short*) override { return kcomSuccess; }
  tResultCode setValue(unsigned) override { return kcomSuccess; }
  tResultCode addValue(unsigned amount) override {
    steps.push_back(amount);
    return steps.size() > failAfter ? kcomFailure : kcomSuccess;
  }
  tResultCode getCanceled(int* canceled) override {
    *canceled = 0;
    return kcomSuccess;
  }

  unsigned maximum = 0;
  std::vector<unsigned> steps;
  size_t failAfter = ~size_t(0);
};

#endif  // ORVANLIB_TESTS_STEP_PROGRESS_H

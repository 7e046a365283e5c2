// CProgressShare: reports one loop of a long engine pass as a share of the
// pass's progress total. Step i of n (from 0) adds trunc((i + 1) · d) −
// trunc(i · d), d = share / n, so that the whole loop adds exactly
// trunc(share) however the steps fall. The sum goes to the progress object
// at most every half second (CReportClock) and once more at the end; when
// the loop can be canceled, each report also reads the canceled flag.

#ifndef PROGRESS_SHARE_H
#define PROGRESS_SHARE_H

#include "storage/CReportClock.h"
#include "IProgress.h"

class CProgressShare {
 public:
  // `progress` may be null (nothing is reported); `canceled` null when the
  // loop is not canceled through the progress object.
  CProgressShare(IProgress* progress, double share, unsigned steps, int* canceled = nullptr)
      : m_progress(progress), m_share(share), m_total(steps), m_perStep(steps ? share / steps : 0),
        m_canceled(canceled) {}
  CProgressShare(const CProgressShare&) = delete;
  CProgressShare& operator=(const CProgressShare&) = delete;

  void step() {
    if (!m_progress) return;
    m_pending += amountAt(m_steps + 1) - amountAt(m_steps);
    ++m_steps;
    if (m_clock.due()) report();
  }
  // Reports what the steps since the last report added.
  void finish() {
    if (m_progress) report();
  }

 private:
  // The last step lands on the share itself, whatever the rounding of the
  // steps before it.
  unsigned long long amountAt(unsigned steps) const {
    return static_cast<unsigned long long>(steps >= m_total ? m_share : steps * m_perStep);
  }
  // Progress calls report; their failures are not the pass's.
  void report() {
    if (!m_pending) return;
    m_progress->addValue(m_pending);
    m_pending = 0;
    if (m_canceled) m_progress->getCanceled(m_canceled);
  }

  IProgress* const m_progress;
  const double m_share;
  const unsigned m_total;
  const double m_perStep;
  int* const m_canceled;
  unsigned m_steps = 0;
  unsigned long long m_pending = 0;
  CReportClock m_clock;
};

#endif  // PROGRESS_SHARE_H

// CRecordPassProgress: the progress of a pass over a table's records (the
// index rebuilds): the records done since the last report, paced by
// CReportClock, and whether the progress object canceled the pass. Without
// a progress object nothing is reported and nothing cancels.

#ifndef RECORD_PASS_PROGRESS_H
#define RECORD_PASS_PROGRESS_H

#include "storage/CReportClock.h"
#include "IProgress.h"

class CRecordPassProgress {
 public:
  // With `readsCancel` false the pass cannot be canceled.
  CRecordPassProgress(IProgress* progress, bool readsCancel) : m_progress(progress), m_readsCancel(readsCancel) {}
  CRecordPassProgress(const CRecordPassProgress&) = delete;
  CRecordPassProgress& operator=(const CRecordPassProgress&) = delete;

  // One record done; false once the pass is canceled.
  bool recordDone() {
    if (!m_progress) return true;
    ++m_done;
    if (!m_clock.due()) return true;
    report();
    int canceled = 0;
    if (m_readsCancel && !comFailed(m_progress->getCanceled(&canceled))) m_canceled = canceled != 0;
    return !m_canceled;
  }
  // Reports the records not reported yet, unless the pass was canceled.
  void finish() {
    if (m_progress && !m_canceled) report();
  }
  bool canceled() const { return m_canceled; }

 private:
  void report() {
    if (m_done) m_progress->addValue(m_done);
    m_done = 0;
  }

  IProgress* m_progress;
  bool m_readsCancel;
  CReportClock m_clock;
  unsigned long long m_done = 0;
  bool m_canceled = false;
};

#endif  // RECORD_PASS_PROGRESS_H

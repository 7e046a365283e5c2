// CSaveBatch: the records that a run's storing thread saves one after
// another from what the item queue holds, committed together. The catalogs
// the records go to leave the commits of this thread's saves to the
// batch's end (IVleDBSettings::deferCommitsOfThread), and the reports of
// the records saved wait until then too, so that a record reported added
// is on disk, as far as its catalog commits at all, when its report is
// given. A catalog of a server (reached through its client) has no such
// deferral: the server commits each save before it answers, and its
// records are reported as before, one by one.
//
// A batch lives on the thread that saves; other threads' changes to the
// same catalogs commit as they always do, and with them what the batch
// wrote so far.

#ifndef SAVE_BATCH_H
#define SAVE_BATCH_H

#include <functional>
#include <vector>

#include "CInterfacePtr.h"
#include "IVleDB.h"

class CCatalog;

class CSaveBatch {
 public:
  CSaveBatch() = default;
  // Ends the batch when end() was not called.
  ~CSaveBatch();
  CSaveBatch(const CSaveBatch&) = delete;
  CSaveBatch& operator=(const CSaveBatch&) = delete;

  // The calling thread's saves into `catalog` wait for the batch's end from
  // now on. A catalog that cannot defer (a served one, or one whose
  // commits another thread defers) is left as it is, silently.
  void join(CCatalog* catalog);
  // A saved record's report (`report` fires its event), given at the end.
  void keepReport(std::function<int()> report);
  // Makes the commits the joined catalogs deferred, then gives the reports
  // in the order kept; the batch is empty afterwards and may be joined
  // again. 0 when a commit or a report failed; every one is still tried.
  int end();

 private:
  std::vector<CInterfacePtr<IVleDBSettings>> m_catalogs;
  std::vector<std::function<int()>> m_reports;
};

#endif  // SAVE_BATCH_H

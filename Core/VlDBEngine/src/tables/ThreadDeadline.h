// CThreadDeadline: a time limit per thread, armed from a predefined
// preference of whole seconds (0 and 2147483647 mean no limit), kept as
// CCachedPreference keeps it, as every search and sort arms one. The
// deadline lives in a double of the caller, which must stay valid until
// the limit is disarmed; the caller may also move it.

#ifndef THREAD_DEADLINE_H
#define THREAD_DEADLINE_H

#include "CCthLocalStorage.h"
#include "common/CachedPreference.h"

class CThreadDeadline {
 public:
  // `preference` names a predefined preference (CPrefs::findPredefined);
  // `error` is what a passed deadline raises.
  CThreadDeadline(const char* preference, int error) : preference_(preference, 0), error_(error) {}
  CThreadDeadline(const CThreadDeadline&) = delete;
  CThreadDeadline& operator=(const CThreadDeadline&) = delete;

  // With a limit set, *deadline = now + the limit and it becomes the
  // calling thread's deadline; null, or no limit, disarms the thread.
  void arm(double* deadline);
  // Fails with the error once the calling thread's deadline has passed.
  int check() const;

 private:
  CCachedPreference preference_;
  int error_;
  CCthLocalStorage<double*> deadline_{nullptr};
};

#endif  // THREAD_DEADLINE_H

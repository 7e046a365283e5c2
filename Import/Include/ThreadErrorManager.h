// CThreadErrorManager: the error list of a cataloging run, into which every
// cataloging thread merges the errors it collected while reading one asset.
// The errors of one call stay together and in their order.

#ifndef THREAD_ERROR_MANAGER_H
#define THREAD_ERROR_MANAGER_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "IOrvanErrorInfo.h"

class CThreadErrorManager {
 public:
  CThreadErrorManager() = default;
  CThreadErrorManager(const CThreadErrorManager&) = delete;
  CThreadErrorManager& operator=(const CThreadErrorManager&) = delete;

  // Appends every readable error of `errors` (null or empty: nothing),
  // making the run's list on the first error. 1, or 0 when the count cannot
  // be read or the list cannot be made.
  int addErrors(IOrvanErrorList* errors);
  // The run's list with one reference and 1; 0 and null while no error was
  // added.
  int getErrorList(IOrvanErrorList** errors);

 private:
  // REQUIRES: m_lock is held.
  int ensureList_locked();

  CCthRecursiveLock m_lock;
  CInterfacePtr<IOrvanErrorList> m_errors;
};

#endif  // THREAD_ERROR_MANAGER_H

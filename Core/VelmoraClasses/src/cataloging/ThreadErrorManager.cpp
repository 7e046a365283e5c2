// The run's error list, merged from the cataloging threads
// (ThreadErrorManager.h).

#include "ThreadErrorManager.h"

#include "CCthLockGuard.h"
#include "COrvanCOM.h"
#include "uStringUtils.h"
#include "uerErrors.h"

// Merges errors from several threads into one list, created under m_lock when the first non-empty
// batch arrives; the caller must already hold that lock.
int CThreadErrorManager::ensureList_locked() {
  if (m_errors) return 1;
  COrvanCOM* const com = comGetFramework();
  return com && !comFailed(com->CoCreateInstance(CLSID_COrvanErrorList, IID_IOrvanErrorList,
                                                 reinterpret_cast<void**>(&m_errors))) &&
         m_errors;
}

int CThreadErrorManager::addErrors(IOrvanErrorList* errors) {
  if (!errors) return 1;
  CuerSilentScope silent;
  unsigned count = 0;
  if (comFailed(errors->countErrors(&count))) return 0;
  // Returning before the list is created leaves a run without errors with no list at all, which
  // getErrorList answers with 0.
  if (count == 0) return 1;
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked() || !ensureList_locked()) return 0;
  for (unsigned i = 0; i < count; ++i) {
    unsigned short* label = nullptr;
    CInterfacePtr<IOrvanErrorInfo> error;
    // An error that cannot be read is dropped; the others still reach the
    // run's list.
    if (!comFailed(errors->getIndError(i, &label, &error))) m_errors->add(label, error);
    if (label) uStringDispose(label);
  }
  return 1;
}

int CThreadErrorManager::getErrorList(IOrvanErrorList** errors) {
  *errors = nullptr;
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked() || !m_errors) return 0;
  // The caller gets a reference of its own to the live list, not a copy, so errors merged later
  // show up in it too.
  m_errors->AddRef();
  *errors = m_errors;
  return 1;
}

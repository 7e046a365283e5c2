// The local progress without a user interface (ProgressDialog.h).

#include "transport/ProgressDialog.h"

#include "CCthLockGuard.h"
#include "ISetProgress.h"

// Texts and values are accepted and dropped; what the object keeps are a few fields behind one
// recursive lock. The init of both progress interfaces ends in setCanCancel, and the getCanceled
// of both ends in canceled(), so a caller gets the same answer through either one.
ORVAN_BEGIN_INTERFACE_MAP(CProgressDialog, COrvanTarget)
ORVAN_INTERFACE_PART(CProgressDialog, IID_IProgress, IProgress)
ORVAN_INTERFACE_PART(CProgressDialog, IID_IProgressSDK, IProgressSDK)
ORVAN_INTERFACE_PART(CProgressDialog, IID_IProgressClient, IProgressClient)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CProgressDialog, IProgress)
ORVAN_IMPLEMENT_IUNKNOWN(CProgressDialog, IProgressSDK)
ORVAN_IMPLEMENT_IUNKNOWN(CProgressDialog, IProgressClient)
ORVAN_IMPLEMENT_CREATABLE(CProgressDialog, CLSID_CProgressDialog, "Orvan.coms.ProgressDialog.1",
                          "Orvan Components - Progress Dialog Object")

CProgressDialog::CProgressDialog() : m_thread(pthread_self()) {}

void CProgressDialog::setThreadID(pthread_t thread) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  m_thread = thread;
}

void CProgressDialog::setCanCancel(int canCancel) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  m_canCancel = canCancel;
}

int CProgressDialog::canceled() {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  // A cancel counts only where init allowed one. The result is 0 or 1 whatever non-zero number
  // canCancel was, and the lock makes both fields be read as one state.
  return m_canCancel && m_canceled;
}

tResultCode CProgressDialog::XIProgress::init(const CXString&, int canCancel, int) {
  ORVAN_METHOD_PROLOGUE(CProgressDialog, IProgress);
  // The one argument that is kept; a later init overwrites it.
  pThis->setCanCancel(canCancel);
  return kcomSuccess;
}

// Success without storing anything, so that an operation which checks its progress calls goes on.
tResultCode CProgressDialog::XIProgress::setMaxValue(unsigned long long) { return kcomSuccess; }

tResultCode CProgressDialog::XIProgress::setString(const CXString&) { return kcomSuccess; }

tResultCode CProgressDialog::XIProgress::setValue(unsigned long long) { return kcomSuccess; }

tResultCode CProgressDialog::XIProgress::addValue(unsigned long long) { return kcomSuccess; }

tResultCode CProgressDialog::XIProgress::getCanceled(int* canceled) {
  ORVAN_METHOD_PROLOGUE(CProgressDialog, IProgress);
  // A null pointer is refused here, before anything is written through it.
  if (!canceled) return kcomFailure;
  *canceled = pThis->canceled();
  return kcomSuccess;
}

// The text pointer is never read, so a null one does no harm here.
tResultCode CProgressDialog::XIProgressSDK::init(const unsigned short*, int canCancel, int) {
  ORVAN_METHOD_PROLOGUE(CProgressDialog, IProgressSDK);
  pThis->setCanCancel(canCancel);
  return kcomSuccess;
}

tResultCode CProgressDialog::XIProgressSDK::setMaxValue(unsigned) { return kcomSuccess; }

tResultCode CProgressDialog::XIProgressSDK::setString(const unsigned short*) { return kcomSuccess; }

tResultCode CProgressDialog::XIProgressSDK::setValue(unsigned) { return kcomSuccess; }

tResultCode CProgressDialog::XIProgressSDK::addValue(unsigned) { return kcomSuccess; }

tResultCode CProgressDialog::XIProgressSDK::getCanceled(int* canceled) {
  ORVAN_METHOD_PROLOGUE(CProgressDialog, IProgressSDK);
  // Goes through the IProgress part, which makes the null test and takes the lock.
  return pThis->m_xIProgress.getCanceled(canceled);
}

tResultCode CProgressDialog::XIProgressClient::getDialogWindow(CP_Window** window) {
  // Success does not mean that there is a window: the caller must test the pointer it gets. A null
  // `window` is passed by and still answered with success.
  if (window) *window = nullptr;
  return kcomSuccess;
}

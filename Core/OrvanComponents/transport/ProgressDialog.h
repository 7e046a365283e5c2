// CProgressDialog: the local progress of a process without a progress of
// its own (ISetProgress.h, CLSID_CProgressDialog): it shows nothing and is
// never cancelled, so the operation it is given to always runs to its end.

#ifndef PROGRESS_DIALOG_H
#define PROGRESS_DIALOG_H

#include <pthread.h>

#include "CCthRecursiveLock.h"
#include "COrvanObjectFactory.h"
#include "IProgress.h"
#include "IProgressClient.h"
#include "IProgressSDK.h"

class CProgressDialog : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CProgressDialog)
 public:
  CProgressDialog();

  ORVAN_BEGIN_INTERFACE_PART(IProgress, IProgress)
  tResultCode init(const CXString& text, int canCancel, int option) override;
  tResultCode setMaxValue(unsigned long long maximum) override;
  tResultCode setString(const CXString& text) override;
  tResultCode setValue(unsigned long long value) override;
  tResultCode addValue(unsigned long long amount) override;
  tResultCode getCanceled(int* canceled) override;
  ORVAN_END_INTERFACE_PART(IProgress)

  ORVAN_BEGIN_INTERFACE_PART(IProgressSDK, IProgressSDK)
  tResultCode init(const unsigned short* text, int canCancel, int option) override;
  tResultCode setMaxValue(unsigned maximum) override;
  tResultCode setString(const unsigned short* text) override;
  tResultCode setValue(unsigned value) override;
  tResultCode addValue(unsigned amount) override;
  tResultCode getCanceled(int* canceled) override;
  ORVAN_END_INTERFACE_PART(IProgressSDK)

  ORVAN_BEGIN_INTERFACE_PART(IProgressClient, IProgressClient)
  tResultCode getDialogWindow(CP_Window** window) override;
  ORVAN_END_INTERFACE_PART(IProgressClient)

  // The thread that shows the progress (the creating thread until set).
  void setThreadID(pthread_t thread);

 private:
  void setCanCancel(int canCancel);
  int canceled();

  CCthRecursiveLock m_lock;
  pthread_t m_thread;
  int m_canCancel = 0;
  int m_canceled = 0;  // nothing shows a cancel button
};

#endif  // PROGRESS_DIALOG_H

// The backup scheduling thread (BackupThread.h).

#include "options/BackupThread.h"

CBackupThread::CBackupThread() : CCthThread("BackupThread") {}

CBackupThread::~CBackupThread() {
  stop();
  join(kcthWaitForever);
}

int CBackupThread::initialize() { return 1; }

int CBackupThread::stop() {
  const int wasStopped = CCthThread::stop();
  m_wake.set();
  return wasStopped;
}

void CBackupThread::run() {
  // The stop flag is set before the event, so a wake that comes before this
  // wait is not lost: the event stays signalled until the wait takes it.
  while (!shouldStop()) m_wake.wait(kcthWaitForever);
}

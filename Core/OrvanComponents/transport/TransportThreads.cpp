// The service threads of the connection manager (TransportThreads.h).

#include "transport/TransportThreads.h"

#include "jniJavaHost.h"

CTransportServiceThread::~CTransportServiceThread() {
  stop();
  join(kcthWaitForever);
}

void CIOThread::run() {
  m_manager->setIOThreadID(cthGetCurrentThreadID());
  while (!shouldStop()) {
    int handled = 0;
    // A failed round pauses as an idle one does, so that a manager whose
    // rounds fail does not keep a core busy.
    if (comFailed(m_manager->handleNextEvent(kSelectWaitMs, &handled)) || !handled) sleepMilliSecs(kIdlePauseMs);
  }
}

void CWriteThread::run() {
  while (!shouldStop()) m_manager->handlePendingWrite(kWriteWaitMs);
}

void CIdleThread::run() {
  while (!shouldStop()) {
    int moreWork = 0;
    m_manager->doIdle(&moreWork);
    if (!moreWork) sleepMilliSecs(kIdlePauseMs);
    jniDoIdle();
  }
}

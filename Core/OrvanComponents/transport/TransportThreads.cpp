// The service threads of the connection manager (TransportThreads.h).

#include "transport/TransportThreads.h"

#include "jniJavaHost.h"

CTransportServiceThread::~CTransportServiceThread() {
  stop();
  join(kcthWaitForever);
}

int CTransportServiceThread::stop() {
  const int wasAsked = CCthThread::stop();
  m_stopAsked.set();
  endLoopWait();
  return wasAsked;
}

void CTransportServiceThread::pause(u32 ms) { m_stopAsked.wait(ms); }

void CIOThread::run() {
  m_manager->setIOThreadID(cthGetCurrentThreadID());
  while (!shouldStop()) {
    int handled = 0;
    if (comFailed(m_manager->handleNextEvent(kSelectWaitMs, &handled))) pause(kIdlePauseMs);
  }
}

void CWriteThread::run() {
  while (!shouldStop()) m_manager->handlePendingWrite(kWriteWaitMs);
}

void CIdleThread::run() {
  while (!shouldStop()) {
    int moreWork = 0;
    m_manager->doIdle(&moreWork);
    if (!moreWork) pause(kIdlePauseMs);
    jniDoIdle();
  }
}

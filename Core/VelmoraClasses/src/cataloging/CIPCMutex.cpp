// Named cross-process semaphores used as mutexes (CIPCMutex.h) over POSIX
// named semaphores (sem_open, sem_trywait, sem_unlink).

#include "CIPCMutex.h"

#include <fcntl.h>

#include <cerrno>

#include "cataloging/IPCSupport.h"

namespace {

constexpr unsigned kTakenPauseMs = 5000;

}  // namespace

CIPCMutex::CIPCMutex() = default;

CIPCMutex::~CIPCMutex() {
  if (m_semaphore) sem_close(m_semaphore);
}

int CIPCMutex::initialize(unsigned key) {
  m_key = key;
  return open();
}

int CIPCMutex::initialize() { return createKey(); }

int CIPCMutex::create() {
  const tIPCShortName name(kIPCMutexPrefix, m_key);
  if (!name.valid) return 0;
  sem_t* semaphore = sem_open(name.text, O_CREAT | O_EXCL, 0600, 1);
  if (semaphore == SEM_FAILED) return 0;
  m_semaphore = semaphore;
  return 1;
}

int CIPCMutex::createKey() {
  return ipcCreateUnderNewKey(kIPCNameAttempts, &m_key, [this] { return create(); });
}

int CIPCMutex::open() {
  const tIPCShortName name(kIPCMutexPrefix, m_key);
  if (!name.valid) return 0;
  sem_t* semaphore = sem_open(name.text, 0);
  if (semaphore == SEM_FAILED) return 0;
  m_semaphore = semaphore;
  return 1;
}

int CIPCMutex::lock(unsigned timeoutMs) {
  if (!m_semaphore) return 0;
  const double start = ipcNow();
  for (;;) {
    if (sem_trywait(m_semaphore) == 0) return 1;
    if (errno == EAGAIN) ipcSleep(kTakenPauseMs);
    if (ipcWholeSecondsPassed(start, timeoutMs)) return 0;
  }
}

int CIPCMutex::unlock() { return m_semaphore && sem_post(m_semaphore) == 0 ? 1 : 0; }

int CIPCMutex::close() {
  if (m_semaphore) {
    sem_close(m_semaphore);
    m_semaphore = nullptr;
  }
  const tIPCShortName name(kIPCMutexPrefix, m_key);
  return name.valid && sem_unlink(name.text) == 0 ? 0 : -1;
}

int CIPCMutex::destroy() { return close(); }

// The reader/writer lock, built from two automatic-reset events: the gate,
// which a reader passes and opens again behind itself while a writer passes
// and keeps closed, and the no-readers event, which the last reader to leave
// signals and a writer consumes.

#include "CCthReadWriteLock.h"

#include "ptuThreadUtils.h"

CCthReadWriteLock::CCthReadWriteLock() {
  m_gate.set();
  m_noReaders.set();
}

CCthReadWriteLock::~CCthReadWriteLock() = default;

bool CCthReadWriteLock::callerIsWriter() { return m_hasWriter && pthread_equal(m_writer, pthread_self()); }

int CCthReadWriteLock::enterReader(unsigned gateWait) {
  if (!lock()) return 0;
  if (callerIsWriter()) {
    ++m_readers;
    return unlock();
  }
  unlock();

  if (!m_gate.wait(gateWait)) return 0;
  // The count and the no-readers event change together under the lock, so a
  // reader leaving at this moment cannot signal "no readers" after the reset
  // and let a writer in beside this reader.
  int result = lock();
  if (result) {
    result = m_noReaders.reset();
    ++m_readers;
    unlock();
  }
  return m_gate.set() && result ? 1 : 0;
}

int CCthReadWriteLock::readlock() { return enterReader(kcthWaitForever); }

int CCthReadWriteLock::tryReadlock() { return enterReader(0); }

int CCthReadWriteLock::readunlock() {
  if (!lock()) return 0;
  int result = 1;
  if (m_readers > 0 && --m_readers == 0 && !m_hasWriter) result = m_noReaders.set();
  unlock();
  return result;
}

int CCthReadWriteLock::enterWriter(unsigned wait) {
  if (!m_gate.wait(wait)) return 0;
  if (!m_noReaders.wait(wait) || !lock()) {
    m_gate.set();
    return 0;
  }
  m_writer = pthread_self();
  m_hasWriter = true;
  return unlock();
}

int CCthReadWriteLock::writelock() { return enterWriter(kcthWaitForever); }

int CCthReadWriteLock::tryWritelock() { return enterWriter(0); }

int CCthReadWriteLock::writeunlock() {
  if (!lock()) return 0;
  m_hasWriter = false;
  // Read locks the writer still holds keep the next writer out until the
  // last of them is released (readunlock then signals).
  const int result = m_readers == 0 ? m_noReaders.set() : 1;
  unlock();
  return m_gate.set() && result ? 1 : 0;
}

int CCthReadWriteLock::isHeld() {
  if (!lock()) return 1;
  const int held = m_hasWriter || m_readers > 0 ? 1 : 0;
  unlock();
  return held;
}

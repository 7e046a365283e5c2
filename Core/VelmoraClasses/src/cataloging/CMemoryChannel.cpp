// The worker channel's byte transport (CMemoryChannel.h) over non-blocking
// local sockets: a pass without progress waits on the socket's descriptor,
// so a transfer goes on the moment the peer has read or written, and the
// wait's bound is only the time-out or the parent's next liveness check.

#include "CMemoryChannel.h"

#include <poll.h>

#include <algorithm>

#include "CIPCProcess.h"
#include "cataloging/IPCSupport.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kConnectRetryMs = 10;
constexpr double kLivenessInterval = 0.2;

double seconds(unsigned timeoutMs) { return timeoutMs / 1000.0; }

// The milliseconds from now until `when` (ipcNow), rounded up, so that a
// wait that ends at them has reached `when`; 0 once it has passed.
unsigned millisecondsUntil(double when) {
  const double left = when - ipcNow();
  return left > 0 ? unsigned(left * 1000) + 1 : 0;
}

}  // namespace

CMemoryChannel::CMemoryChannel() = default;

CMemoryChannel::~CMemoryChannel() {
  if (m_parent) {
    destroy();
  } else {
    close();
  }
}

int CMemoryChannel::initialize(CIPCProcess* process) {
  m_parent = 1;
  m_process = process;
  return m_primary.initialize();
}

int CMemoryChannel::initialize(unsigned key) {
  m_parent = 0;
  m_process = nullptr;
  m_key = key;
  return m_primary.initialize(int(key));
}

int CMemoryChannel::listen(unsigned timeoutMs) {
  if (!m_parent) return 0;
  return m_primary.accept(&m_connection, timeoutMs);
}

int CMemoryChannel::connect(unsigned timeoutMs) {
  if (m_parent) return 0;
  const double deadline = ipcNow() + seconds(timeoutMs);
  for (;;) {
    const double remaining = deadline - ipcNow();
    const unsigned attemptMs = remaining > 0 ? unsigned(remaining * 1000) : 0;
    if (m_primary.connect(int(m_key), attemptMs)) return 1;
    ipcSleep(kConnectRetryMs);
    if (ipcNow() >= deadline) return 0;
  }
}

int CMemoryChannel::write(const void* data, unsigned length, unsigned timeoutMs) {
  const char* next = static_cast<const char*>(data);
  unsigned remaining = length;
  double deadline = ipcNow() + seconds(timeoutMs);
  while (m_alive && remaining > 0 && ipcNow() < deadline) {
    unsigned written = 0;
    if (!dataSocket().write(next, remaining, &written)) return 0;
    if (written > 0) {
      next += written;
      remaining -= written;
      deadline = ipcNow() + seconds(timeoutMs);
    } else {
      ipcWaitForDescriptor(dataSocket().getDescriptor(), POLLOUT, millisecondsUntil(deadline));
    }
  }
  if (remaining == 0) return 1;
  m_alive = 0;
  return uerNoError(kChannelTimedOut);
}

int CMemoryChannel::read(void* buffer, unsigned length, unsigned timeoutMs) {
  char* next = static_cast<char*>(buffer);
  unsigned remaining = length;
  double deadline = ipcNow() + seconds(timeoutMs);
  double nextLivenessCheck = ipcNow() + kLivenessInterval;
  // Set once the socket reported data that a read then found to be none:
  // the peer has closed its end, the descriptor stays ready for ever, and
  // the wait becomes a pause until the time-out or the next liveness check.
  bool peerClosed = false;
  bool reportedReady = false;
  while (remaining > 0) {
    if (ipcNow() >= deadline) return uerNoError(kChannelTimedOut);
    unsigned done = 0;
    if (!dataSocket().read(next, remaining, &done)) return 0;
    if (done > 0) {
      next += done;
      remaining -= done;
      deadline = ipcNow() + seconds(timeoutMs);
      // Only a ready report that no bytes followed tells of a closed end.
      reportedReady = false;
      continue;
    }
    if (reportedReady) peerClosed = true;
    const unsigned waitMs = millisecondsUntil(m_parent ? std::min(deadline, nextLivenessCheck) : deadline);
    if (peerClosed) {
      ipcSleep(waitMs);
    } else {
      reportedReady = ipcWaitForDescriptor(dataSocket().getDescriptor(), POLLIN, waitMs) != 0;
    }
    if (m_parent && ipcNow() >= nextLivenessCheck) {
      if (workerHasEnded()) return 0;
      nextLivenessCheck += kLivenessInterval;
    }
  }
  return 1;
}

void CMemoryChannel::close() { m_primary.close(); }

void CMemoryChannel::destroy() {
  m_primary.destroy();
  m_connection.destroy();
}

u32 CMemoryChannel::getKey() const { return m_parent ? m_primary.getKey() : m_key; }

bool CMemoryChannel::workerHasEnded() { return m_process && !m_process->isAlive(); }

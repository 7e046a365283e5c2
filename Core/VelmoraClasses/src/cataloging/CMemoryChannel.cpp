// The worker channel's byte transport (CMemoryChannel.h) over non-blocking
// local sockets, polled: a pass without progress sleeps 10 ms, so data
// flows at full speed and a stall costs at most 10 ms of latency.

#include "CMemoryChannel.h"

#include "CIPCProcess.h"
#include "cataloging/IPCSupport.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kIdlePauseMs = 10;
constexpr double kLivenessInterval = 0.2;

double seconds(unsigned timeoutMs) { return timeoutMs / 1000.0; }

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
    ipcSleep(kIdlePauseMs);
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
      ipcSleep(kIdlePauseMs);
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
  while (remaining > 0) {
    if (ipcNow() >= deadline) return uerNoError(kChannelTimedOut);
    unsigned done = 0;
    if (!dataSocket().read(next, remaining, &done)) return 0;
    if (done > 0) {
      next += done;
      remaining -= done;
      deadline = ipcNow() + seconds(timeoutMs);
      continue;
    }
    ipcSleep(kIdlePauseMs);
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

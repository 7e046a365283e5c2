// The wake-up descriptor of select waits (SelectWakeUp.h).

#include "transport/SelectWakeUp.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "CCthThread.h"

CSelectWakeUp::CSelectWakeUp() {
  m_descriptor = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (m_descriptor >= FD_SETSIZE) {
    close(m_descriptor);
    m_descriptor = -1;
  }
}

CSelectWakeUp::~CSelectWakeUp() {
  if (m_descriptor >= 0) close(m_descriptor);
}

void CSelectWakeUp::wakeUp() {
  if (m_descriptor < 0) return;
  const uint64_t one = 1;
  // A counter at its limit is woken already; nothing else can fail here.
  while (write(m_descriptor, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void CSelectWakeUp::take() {
  if (m_descriptor < 0) return;
  uint64_t count = 0;
  while (read(m_descriptor, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

void CSelectWakeUp::pause(unsigned ms) {
  if (m_descriptor < 0) {
    CCthThread::sleepMilliSecs(ms);
    return;
  }
  pollfd wait{m_descriptor, POLLIN, 0};
  if (poll(&wait, 1, int(ms)) > 0) take();
}

// The wake-up descriptor of poll waits (PollWakeUp.h).

#include "transport/PollWakeUp.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "CCthThread.h"

CPollWakeUp::CPollWakeUp() : m_descriptor(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CPollWakeUp::~CPollWakeUp() {
  if (m_descriptor >= 0) close(m_descriptor);
}

void CPollWakeUp::wakeUp() {
  if (m_descriptor < 0) return;
  const uint64_t one = 1;
  // A counter at its limit is woken already; nothing else can fail here.
  while (write(m_descriptor, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void CPollWakeUp::take() {
  if (m_descriptor < 0) return;
  uint64_t count = 0;
  while (read(m_descriptor, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

void CPollWakeUp::pause(unsigned ms) {
  if (m_descriptor < 0) {
    CCthThread::sleepMilliSecs(ms);
    return;
  }
  pollfd wait{m_descriptor, POLLIN, 0};
  if (poll(&wait, 1, int(ms)) > 0) take();
}

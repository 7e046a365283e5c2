// The thread class over POSIX threads. A mutex guards the alive, joined and
// stop flags; joiners wait on a condition that the thread procedure
// broadcasts when the body has returned.

#include "CCthThread.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "CCthLocalStorage.h"
#include "cthPosix.h"
#include "uiuLanguage.h"

namespace {

// The thread that loaded the base library: static initialisation runs there.
const pthread_t gMainThreadID = pthread_self();

// The CCthThread running on the calling thread.
CCthLocalStorage<CCthThread*> g_pThread(nullptr);

}  // namespace

CCthThread::CCthThread(const char* name) : m_language(uiuGetModuleDefaultLanguage()) {
  std::snprintf(m_name, sizeof m_name, "%s", name ? name : "<noNameThread>");
}

CCthThread::~CCthThread() {
  stop();
  bool unjoined;
  {
    CthMutexGuard guard(&m_mutex);
    unjoined = m_created && !m_joined;
    m_joined = 1;
  }
  // Without the mutex: the body may still poll shouldStop() until it returns.
  // An auto-delete thread deletes itself and cannot wait for its own end.
  if (unjoined && pthread_equal(m_handle, pthread_self())) {
    pthread_detach(m_handle);
  } else if (unjoined) {
    pthread_join(m_handle, nullptr);
  }
  pthread_cond_destroy(&m_condition);
  pthread_mutex_destroy(&m_mutex);
}

int CCthThread::stop() {
  CthMutexGuard guard(&m_mutex);
  const int previous = m_stop;
  m_stop = 1;
  return previous;
}

void CCthThread::run() {}

int CCthThread::start() {
  CthMutexGuard guard(&m_mutex);
  if (!guard.locked()) return 0;
  if (m_alive) return 1;
  // A previous run that nobody joined still holds its POSIX thread; its body
  // has returned, so this waits only for the procedure's last steps.
  if (m_created && !m_joined) pthread_join(m_handle, nullptr);
  // Priorities are switched off in this system: default attributes.
  m_created = pthread_create(&m_handle, nullptr, threadProc, this) == 0;
  m_joined = 0;
  m_alive = m_created ? 1 : 0;
  return m_alive;
}

void* CCthThread::threadProc(void* thread) {
  auto* self = static_cast<CCthThread*>(thread);
  if (self->runBody()) delete self;
  const CXString none;
  uiuSetCurrentLocale(&none);
  return nullptr;
}

bool CCthThread::runBody() {
  if (m_language) uiuSetModuleDefaultLanguage(int(m_language));
  if (!m_locale.isEmpty()) uiuSetCurrentLocale(&m_locale);
  g_pThread = this;
  run();
  g_pThread = nullptr;

  CthMutexGuard guard(&m_mutex);
  m_alive = 0;
  pthread_cond_broadcast(&m_condition);
  // Past the guard's release the object belongs to the joiner (or to this
  // thread alone, when it deletes itself).
  return m_autoDelete != 0;
}

int CCthThread::shouldStop() {
  CthMutexGuard guard(&m_mutex);
  return m_stop;
}

int CCthThread::isAlive() {
  CthMutexGuard guard(&m_mutex);
  return m_alive;
}

int CCthThread::join(unsigned ms) {
  CthMutexGuard guard(&m_mutex);
  if (!guard.locked() || !m_created) return 0;
  if (!cthWaitUntil(&m_condition, &m_mutex, ms, [this] { return m_alive == 0; })) return 0;
  // The body has returned and the procedure no longer takes the mutex, so
  // joining under it is safe; it keeps a second joiner from joining again.
  if (!m_joined) m_joined = pthread_join(m_handle, nullptr) == 0 ? 1 : 0;
  return m_joined;
}

// The body reads the flag once, as it ends, under the mutex: a body that has
// already returned saw none, so the object is deleted here instead.
void CCthThread::setAutoDelete() {
  bool ended;
  {
    CthMutexGuard guard(&m_mutex);
    ended = m_created && !m_alive;
    m_autoDelete = 1;
  }
  if (ended) delete this;
}

int CCthThread::adjustPriority(tThreadPriority priority) {
  CthMutexGuard guard(&m_mutex);
  m_priority = priority;
  return 1;
}

int CCthThread::sleepMilliSecs(unsigned ms) {
  timespec remaining{time_t(ms / 1000), long(ms % 1000) * 1000000};
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
  return 1;
}

int cthInit() { return 1; }

void cthExit() {}

pthread_t cthGetMainThreadID() { return gMainThreadID; }

int cthIsMainThread() { return pthread_equal(pthread_self(), gMainThreadID) ? 1 : 0; }

pthread_t cthGetCurrentThreadID() { return pthread_self(); }

CCthThread* cthGetCurrentThread() { return g_pThread; }

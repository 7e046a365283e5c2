// Marks of a thread's waits for another process (CCthOutsideWait.h).

#include "CCthOutsideWait.h"

#include <cassert>

namespace {

thread_local ICthOutsideWaitListener* t_listener = nullptr;
// How many marks of the thread are open: the listener hears the outermost.
thread_local unsigned t_depth = 0;

}  // namespace

CCthOutsideWait::CCthOutsideWait() : m_listener(t_listener) {
  if (m_listener && t_depth++ == 0) m_listener->outsideWaitBegins();
}

CCthOutsideWait::~CCthOutsideWait() {
  if (m_listener && --t_depth == 0) m_listener->outsideWaitEnds();
}

void CCthOutsideWait::listenOnThisThread(ICthOutsideWaitListener* listener) {
  assert(t_depth == 0);
  t_listener = listener;
}

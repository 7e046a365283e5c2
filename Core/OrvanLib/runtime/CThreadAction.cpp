// Main-thread actions (CThreadAction.h). Requests from other threads go
// through a process-wide list of actions under a simple lock; each request
// also posts an application-defined event to the main-thread event queue
// (osMainEventQueue.h), whose handler runs the whole list. An action is
// queued only when its event can be posted too, so that a waiting caller
// never waits for an action that nothing will run.

#include "CThreadAction.h"

#include <cassert>
#include <utility>

#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CCthThread.h"
#include "COrvanCOM.h"
#include "CStdVector.h"
#include "osMainEventQueue.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

// The request could not be handed to the main thread.
constexpr int kErrNotHandedOver = 502;

CCthSimpleLock g_threadActionListLock;
CStdVector<CThreadAction*> g_threadActionList;

}  // namespace

CThreadAction::CThreadAction(int waitFinished, int deleteWhenDone)
    : m_waitFinished(waitFinished), m_deleteWhenDone(deleteWhenDone) {
  assert(!(waitFinished && deleteWhenDone));
}

CThreadAction::~CThreadAction() = default;

int CThreadAction::executeInMainThreadInternal(const char*, unsigned) {
  // Read before the hand-over: from then on an action that deletes itself
  // may be gone.
  const int wait = m_waitFinished;
  if (wait && cthIsMainThread()) {
    doAction();
  } else {
    if (!updProductIsVelmoraTool() || !queueForMainThread()) return uerNoError(kErrNotHandedOver);
    if (!wait) return 1;
    waitFinished();
  }
  if (m_error) {
    uerSetErrorInfoAsError(m_error);
    return 0;
  }
  return m_result;
}

int CThreadAction::queueForMainThread() {
  {
    CCthLockGuard<CCthSimpleLock> guard(g_threadActionListLock);
    if (!guard.locked()) return 0;
    // The list's own error (1002) gives way to the caller's 502.
    CuerSilentScope silent;
    if (!g_threadActionList.add(this)) return 0;
  }
  const tMainEvent event = {kosEventApplicationDefined, 0, reinterpret_cast<intptr_t>(this), 0};
  if (osPostMainEvent(&event)) return 1;
  // Take the action back. When the main thread has taken it already (a pass
  // for an earlier event), it runs there and the hand-over stands; so it
  // does when the lock fails, which leaves it queued for the next event.
  CCthLockGuard<CCthSimpleLock> guard(g_threadActionListLock);
  if (!guard.locked()) return 1;
  int removed = 0;
  g_threadActionList.removeValue(this, &removed);
  return removed ? 0 : 1;
}

int CThreadAction::doAction() {
  const int deleteWhenDone = m_deleteWhenDone;
  // Nothing is shown in the main thread on the requester's behalf.
  const int previousShow = uerSetShow(kuerShowNever);
  const int result = doActionSelf();
  // The main thread keeps no error of the action's: a failure's error
  // travels with the action to the requester.
  IOrvanErrorInfo* error = nullptr;
  if (COrvanCOM* const com = comGetFramework()) com->GetErrorInfo(&error);
  if (!result) m_error = error;
  if (error) error->Release();
  m_result = result;
  uerSetShow(previousShow);
  m_done = 1;
  // A waiting requester may destroy the action as soon as the event is set.
  m_doneEvent.set();
  if (deleteWhenDone) delete this;
  return result;
}

int CThreadAction::waitFinished() {
  if (cthIsMainThread() && m_done) return 1;
  m_doneEvent.wait(kcthWaitForever);
  return 1;
}

unsigned CThreadAction::getThreadActionListSize() {
  CCthLockGuard<CCthSimpleLock> guard(g_threadActionListLock);
  return guard.locked() ? g_threadActionList.size() : 0;
}

void CThreadAction::processThreadActionList() {
  static bool running = false;
  if (running) return;
  running = true;
  CStdVector<CThreadAction*> batch;
  {
    CCthLockGuard<CCthSimpleLock> guard(g_threadActionListLock);
    if (guard.locked()) {
      batch = std::move(g_threadActionList);
      g_threadActionList.clear();
    }
  }
  CStdVector<CThreadAction*>::CIterator it;
  batch.iterator(&it);
  for (CThreadAction* action = nullptr; it.next(&action);) action->doAction();
  running = false;
}

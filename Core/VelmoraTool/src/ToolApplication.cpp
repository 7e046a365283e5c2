// The main thread's loop (ToolApplication.h).

#include "ToolApplication.h"

#include "CThreadAction.h"
#include "ptuThreadUtils.h"

void CToolApplication::run() {
  for (;;) {
    tMainEvent event;
    if (osWaitMainEvent(&event, kcthWaitForever)) sendEvent(event);
  }
}

int CToolApplication::sendEvent(const tMainEvent& event) {
  if (event.type != kosEventApplicationDefined) return 0;
  CThreadAction::processThreadActionList();
  return 1;
}

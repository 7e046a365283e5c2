// The main thread's loop of VelmoraTool. The main thread runs no command:
// it waits on the process's main-thread event queue (osMainEventQueue.h)
// and runs the main-thread actions that other threads post to it
// (CThreadAction.h), until the command thread ends the process.

#ifndef VELMORA_TOOL_TOOL_APPLICATION_H
#define VELMORA_TOOL_TOOL_APPLICATION_H

#include "osMainEventQueue.h"

class CToolApplication {
 public:
  CToolApplication() = delete;

  // Waits for events and dispatches each; never returns. REQUIRES: called
  // on the main thread.
  [[noreturn]] static void run();

  // Dispatches one event: an application-defined event (type 15) runs every
  // queued main-thread action and is consumed (1); any other event is
  // dropped (0), as the tool has no use for it.
  static int sendEvent(const tMainEvent& event);
};

#endif  // VELMORA_TOOL_TOOL_APPLICATION_H

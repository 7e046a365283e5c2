// CIPCProcess: a worker program started as a child process: its start,
// whether it still runs, its kill, and the reaping of children that the
// parent let go.
//
// The first CIPCProcess constructed in a process adds the application
// folder (the folder that holds the library folder, ospGetLibDir) to the
// library search path LD_LIBRARY_PATH, once, so that every worker started
// later inherits it; the programs also find their libraries through their
// run paths, so this only widens the search.
//
// A child that was let go (setTerminated, terminate) waits in
// g_lostChildren until doIdle reaps it; the destructor neither stops nor
// reaps a running child.

#ifndef C_IPC_PROCESS_H
#define C_IPC_PROCESS_H

#include "CCthSimpleLock.h"
#include "CStdVector.h"

class CIPCProcess {
 public:
  // No process (ID -1), not managed.
  CIPCProcess();
  ~CIPCProcess();
  CIPCProcess(const CIPCProcess&) = delete;
  CIPCProcess& operator=(const CIPCProcess&) = delete;

  // Stands for an existing child of this process. Returns 1.
  int initialize(int pid);
  // Stands for the own process, which is always alive. Returns 1.
  int initialize();
  // Nothing to do. Returns 1.
  int finalize();

  // The process ID; -1 when there is none.
  int getKey() const { return m_pid; }

  // Starts the program at `path` with the following texts as arguments,
  // ended by a null pointer (at most 254 arguments). The child works in the
  // application folder, has only descriptors 0 to 2 open and inherits the
  // environment; when the program cannot be executed it ends with status 1.
  // Returns 1 when the child was created, 0 when the fork failed or the
  // arguments do not fit. Between fork and exec the child allocates nothing
  // and takes no lock.
  int start(const char* path, ...);

  // 1 while the child runs (always 1 for the own process or when nothing was
  // started); 0 once it has ended, which this query reaps, or was let go.
  int isAlive();

  // Lets the child go: its ID moves to g_lostChildren (unless isAlive has
  // already reaped it) and the object has no process. Returns 1.
  int setTerminated();
  // Kills a running child (SIGKILL) and lets it go; nothing for the own
  // process or without a process. Returns 1.
  int terminate();

  // Reaps the lost children that have ended. 0 when g_lostChildrenLock was
  // held by another thread, else 1.
  static int doIdle();

 private:
  int m_pid = -1;
  // 1 for a child that the object started or was given, 0 for the own
  // process (or none).
  int m_managed = 0;
  // The child has been reaped by isAlive: its ID may already belong to
  // another process, so it is neither signalled nor waited for again.
  int m_reaped = 0;
};

// The children let go and not yet reaped, guarded by g_lostChildrenLock.
extern CStdVector<int> g_lostChildren;
extern CCthSimpleLock g_lostChildrenLock;

#endif  // C_IPC_PROCESS_H

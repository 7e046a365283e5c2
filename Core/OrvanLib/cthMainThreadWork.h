// Running a piece of work on the main thread of the process, as movie
// creation needs (CCreateQTMovieThreadAction.h). The main thread runs the
// work at once. No process of the system runs an event loop that takes
// work handed over from other threads yet, so from any other thread the
// hand-over fails with error 502; main-thread actions take that over.
// Not exported.
#ifndef CTH_MAIN_THREAD_WORK_H
#define CTH_MAIN_THREAD_WORK_H

// 1 when the calling thread is the thread that loaded the base library.
int cthIsMainThread();
typedef int (*tMainThreadWork)(void* context);
// Runs `work(context)` on the main thread and waits for it; its result, or
// 0 with error 502 when it cannot run there.
int cthRunInMainThread(tMainThreadWork work, void* context);

#endif  // CTH_MAIN_THREAD_WORK_H

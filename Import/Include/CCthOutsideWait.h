// CCthOutsideWait: a thread about to wait for another process to do its part
// of the work (a headless browser drawing a page) marks the wait for its
// length, so that the pool the thread works in can let another of its
// threads use the processor meanwhile. The pool hears of it through the
// listener it set on its thread; a thread of no pool pays one thread-local
// read.
//
// Marks nest: only the outermost one reaches the listener, which hears every
// begin followed by its end, both on the waiting thread.

#ifndef CCTH_OUTSIDE_WAIT_H
#define CCTH_OUTSIDE_WAIT_H

class ICthOutsideWaitListener {
 public:
  // The calling thread is about to wait, and has waited. A listener may
  // block in outsideWaitEnds until the pool lets the thread go on; it
  // never fails.
  virtual void outsideWaitBegins() = 0;
  virtual void outsideWaitEnds() = 0;

 protected:
  ~ICthOutsideWaitListener() = default;
};

class CCthOutsideWait {
 public:
  // Tells the calling thread's listener, if any, that the wait begins.
  CCthOutsideWait();
  // Tells the same listener that the wait has ended.
  ~CCthOutsideWait();
  CCthOutsideWait(const CCthOutsideWait&) = delete;
  CCthOutsideWait& operator=(const CCthOutsideWait&) = delete;

  // The listener of the calling thread's waits from now on; null for none.
  // REQUIRES: no wait of the calling thread is marked; `listener` lives
  // until it is replaced or the thread ends.
  static void listenOnThisThread(ICthOutsideWaitListener* listener);

 private:
  ICthOutsideWaitListener* m_listener;
};

#endif  // CCTH_OUTSIDE_WAIT_H

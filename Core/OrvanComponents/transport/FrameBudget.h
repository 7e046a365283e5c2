// CFrameBudget: the bytes that a server's channels hold of frames they
// have only partly received, all connections together, against the
// setting "IncomingFramesBudget". A frame reader that counts in it
// (PackFrameReader.h) reserves each growth of its buffers before it makes
// it, and gives the bytes back when the frame is complete or the reader
// goes; a reservation that would exceed the limit is refused, and the
// channel that asked for it is closed, so that many connections sending
// large frames slowly cannot make the server hold more than the budget.

#ifndef FRAME_BUDGET_H
#define FRAME_BUDGET_H

#include <atomic>

#include "OrvanTypes.h"

class CFrameBudget {
 public:
  // The budget of this process's server channels.
  static CFrameBudget& process();

  // Reserves `bytes` when the bytes held stay within `limit`; whether it
  // did.
  bool reserve(u64 bytes, u64 limit);
  void release(u64 bytes);
  u64 held() const { return m_held.load(); }

 private:
  std::atomic<u64> m_held{0};
};

#endif  // FRAME_BUDGET_H

// CPendingRequests: the requests of each connection that a server has read
// and not yet served, so that a client that sends without waiting for the
// answers cannot fill the server's memory with its queue while the other
// connections wait behind it.
//
// Every request read is admitted with a slot that counts it for its
// channel until the request's last copy goes (served, dropped at shut-down,
// or given back by a throttled login's hold). A request past the bound is
// not served: one that wants an answer gets error 121, which names the
// bound; one that wants none (a target freed, a close, a notice) is served
// all the same, since dropping it would keep what it lets go of.
// Thread-safe; slots may outlive the object.

#ifndef PENDING_REQUESTS_H
#define PENDING_REQUESTS_H

#include <map>
#include <memory>
#include <mutex>

#include "IChannel.h"

class CPendingRequests {
 public:
  // At most `most` requests of one channel waiting; 0: no bound.
  explicit CPendingRequests(unsigned most);
  CPendingRequests(const CPendingRequests&) = delete;
  CPendingRequests& operator=(const CPendingRequests&) = delete;

  // A slot that counts one more request of `channel`; *withinBound false
  // when the channel had as many waiting as the bound allows. The caller
  // keeps a reference of the channel for as long as the slot lives.
  std::shared_ptr<void> admit(IChannel* channel, bool* withinBound);
  // The requests of `channel` waiting now.
  unsigned pendingOf(IChannel* channel) const;
  unsigned bound() const { return m_most; }

 private:
  struct tCounts {
    std::mutex lock;
    std::map<IChannel*, unsigned> pending;
  };

  const unsigned m_most;
  const std::shared_ptr<tCounts> m_counts;
};

#endif  // PENDING_REQUESTS_H

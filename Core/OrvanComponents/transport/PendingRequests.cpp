// The pending requests of a server's connections (PendingRequests.h).

#include "transport/PendingRequests.h"

CPendingRequests::CPendingRequests(unsigned most) : m_most(most), m_counts(std::make_shared<tCounts>()) {}

std::shared_ptr<void> CPendingRequests::admit(IChannel* channel, bool* withinBound) {
  {
    const std::lock_guard<std::mutex> guard(m_counts->lock);
    unsigned& pending = m_counts->pending[channel];
    *withinBound = m_most == 0 || pending < m_most;
    ++pending;
  }
  const std::shared_ptr<tCounts> counts = m_counts;
  // The slot is a token: only its deleter, run with its last copy, counts.
  return std::shared_ptr<void>(channel, [counts](void* named) {
    const std::lock_guard<std::mutex> guard(counts->lock);
    const auto found = counts->pending.find(static_cast<IChannel*>(named));
    if (found != counts->pending.end() && --found->second == 0) counts->pending.erase(found);
  });
}

unsigned CPendingRequests::pendingOf(IChannel* channel) const {
  const std::lock_guard<std::mutex> guard(m_counts->lock);
  const auto found = m_counts->pending.find(channel);
  return found == m_counts->pending.end() ? 0 : found->second;
}

// The bound on the pictures a process decodes at once
// (CPictureDecodeBound.h).

#include "CPictureDecodeBound.h"

#include <cassert>

namespace {

// The shares the calling thread holds, of any bound.
thread_local unsigned t_sharesHeld = 0;

}  // namespace

CPictureDecodeBound::CPictureDecodeBound(size_t boundBytes) : m_boundBytes(boundBytes) {}

CPictureDecodeBound& CPictureDecodeBound::process() {
  static CPictureDecodeBound bound(kProcessBoundBytes);
  return bound;
}

size_t CPictureDecodeBound::takenBytes() const {
  const std::lock_guard<std::mutex> guard(m_lock);
  return m_takenBytes;
}

unsigned CPictureDecodeBound::waitingShares() const {
  const std::lock_guard<std::mutex> guard(m_lock);
  return m_waiting;
}

void CPictureDecodeBound::take(size_t bytes) {
  std::unique_lock<std::mutex> guard(m_lock);
  if (t_sharesHeld == 0) {
    const u64 ticket = m_nextTicket++;
    const auto granted = [&] {
      return ticket == m_servedTicket &&
             (m_takenBytes == 0 || (m_takenBytes <= m_boundBytes && bytes <= m_boundBytes - m_takenBytes));
    };
    if (!granted()) {
      ++m_waiting;
      m_givenBack.wait(guard, granted);
      --m_waiting;
    }
    ++m_servedTicket;
  }
  m_takenBytes += bytes;
  // The next in line may fit as well.
  if (m_waiting > 0) m_givenBack.notify_all();
}

void CPictureDecodeBound::giveBack(size_t bytes) {
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    assert(bytes <= m_takenBytes);
    m_takenBytes -= bytes;
  }
  m_givenBack.notify_all();
}

CPictureDecodeBound::CShare::CShare(CPictureDecodeBound& bound, size_t bytes) {
  if (bytes == 0) return;
  bound.take(bytes);
  m_bound = &bound;
  m_bytes = bytes;
  ++t_sharesHeld;
}

CPictureDecodeBound::CShare::~CShare() {
  if (!m_bound) return;
  --t_sharesHeld;
  m_bound->giveBack(m_bytes);
}

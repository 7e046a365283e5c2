// CPictureDecodeBound: a bound on the working memory of the pictures a
// process decodes at once. A cataloging run decodes on a dozen threads, and
// a few pictures cost far more than their thumbnails: a progressive JPEG
// holds its whole image's coefficients while it decodes, whatever size it
// is drawn at (15 MB for 2955 x 1663 pixels). When several such decodes
// meet, as the pictures of one presentation template do, their memory adds
// up to the run's high. A decode asks for its share, known from the
// picture's header, before it allocates; a share that does not fit beside
// those taken waits until they are given back.
//
// Shares are granted in the order asked, so a large one is not passed over
// for ever by small ones that fit; one is always granted when no other is
// taken, so one picture larger than the bound still decodes. A thread that
// already holds a share never waits for another (a decode within a
// decode): a waiting thread holds nothing, so no wait waits on itself.

#ifndef CPICTURE_DECODE_BOUND_H
#define CPICTURE_DECODE_BOUND_H

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "OrvanTypes.h"

class CPictureDecodeBound {
 public:
  // What the process's decodes share: room for the largest picture met in
  // practice (a progressive JPEG's 15 MB of coefficients) beside a few
  // smaller ones, while the threads decoding small pictures go unhindered.
  static constexpr size_t kProcessBoundBytes = size_t(24) << 20;

  explicit CPictureDecodeBound(size_t boundBytes);
  CPictureDecodeBound(const CPictureDecodeBound&) = delete;
  CPictureDecodeBound& operator=(const CPictureDecodeBound&) = delete;

  // The bound every picture decoder of the process shares.
  static CPictureDecodeBound& process();

  // A share of a bound, given back when it ends. An empty share (0 bytes)
  // takes nothing and never waits.
  class CShare {
   public:
    CShare() = default;
    // Waits until the shares asked before it are granted and `bytes` fit
    // in `bound` beside the shares taken, or none is taken; does not wait
    // when this thread holds one.
    CShare(CPictureDecodeBound& bound, size_t bytes);
    ~CShare();
    CShare(const CShare&) = delete;
    CShare& operator=(const CShare&) = delete;

   private:
    CPictureDecodeBound* m_bound = nullptr;
    size_t m_bytes = 0;
  };

  // The bytes of the shares taken now, and how many shares wait.
  size_t takenBytes() const;
  unsigned waitingShares() const;

 private:
  void take(size_t bytes);
  void giveBack(size_t bytes);

  const size_t m_boundBytes;
  mutable std::mutex m_lock;
  std::condition_variable m_givenBack;
  size_t m_takenBytes = 0;
  unsigned m_waiting = 0;
  // The ticket of the next share asked, and of the next to be granted.
  u64 m_nextTicket = 0;
  u64 m_servedTicket = 0;
};

#endif  // CPICTURE_DECODE_BOUND_H

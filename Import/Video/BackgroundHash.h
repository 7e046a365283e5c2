#pragma once

// The name hash of an extracted file (CTmpFileHandling::hash) folded on a
// thread of its own while the extraction reads and writes the next chunk.
// The hash is a serial chain of one step per byte and costs more than the
// demultiplexing beside it, so overlapping the two is most of what an
// extraction can gain on a machine with a second core.
//
// The chunks are the object's own buffers: `nextChunk` hands out one to
// fill and `fold` queues it. Three buffers let the thread go straight from
// one chunk to the next queued one while the caller fills the third, so
// neither waits for the other to be woken. Without a thread (none could be
// started) every chunk is folded at once by the caller.

#include <array>
#include <semaphore>
#include <thread>
#include <vector>

#include "OrvanTypes.h"

class CBackgroundHash {
 public:
  static constexpr u64 kChunkSize = 1 << 18;

  explicit CBackgroundHash(u32 code);
  ~CBackgroundHash();
  CBackgroundHash(const CBackgroundHash&) = delete;
  CBackgroundHash& operator=(const CBackgroundHash&) = delete;

  // A buffer of kChunkSize bytes, the caller's until the next `fold`.
  u8* nextChunk();

  // Folds the first `length` bytes of the buffer `nextChunk` gave last
  // (nothing when no buffer is out). A buffer still out when the next is
  // asked for, the code is read or the object goes is folded as empty.
  void fold(u64 length);

  // The code of everything folded, once the queued chunks are done.
  u32 code();

 private:
  static constexpr u32 kChunks = 3;

  void run();

  std::vector<u8> m_buffers;
  std::array<u64, kChunks> m_lengths{};
  std::counting_semaphore<kChunks> m_free{kChunks};
  std::counting_semaphore<kChunks> m_queued{0};
  u32 m_filling = 0;
  u32 m_folding = 0;
  bool m_chunkHeld = false;
  bool m_stopping = false;
  u32 m_code;
  std::thread m_worker;
};

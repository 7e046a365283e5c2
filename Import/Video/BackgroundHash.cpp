/*
 * Passes three buffers round a ring between the caller and a worker thread, using one semaphore
 * for free buffers and one for queued ones. The caller advances m_filling and the worker m_folding
 * in the same order, so chunks enter the hash in sequence. Calls to nextChunk and fold therefore
 * have to come from one thread at a time.
 */
#include "BackgroundHash.h"

#include <system_error>

#include "TmpFileHandling.h"

CBackgroundHash::CBackgroundHash(u32 code) : m_buffers(kChunks * kChunkSize), m_code(code) {
  try {
    m_worker = std::thread(&CBackgroundHash::run, this);
  } catch (const std::system_error&) {
    // No thread: the chunks are folded by the caller.
  }
}

CBackgroundHash::~CBackgroundHash() {
  if (!m_worker.joinable()) return;
  if (m_chunkHeld) fold(0);
  // Called for its wait: once the queue is drained, the wake-up below can only mean stopping.
  code();
  m_stopping = true;
  m_queued.release();
  m_worker.join();
}

u8* CBackgroundHash::nextChunk() {
  if (m_chunkHeld) fold(0);
  if (m_worker.joinable()) m_free.acquire();
  m_chunkHeld = true;
  return m_buffers.data() + m_filling * kChunkSize;
}

void CBackgroundHash::fold(u64 length) {
  if (!m_chunkHeld) return;
  m_chunkHeld = false;
  u8* const chunk = m_buffers.data() + m_filling * kChunkSize;
  if (!m_worker.joinable()) {
    CTmpFileHandling::hash(chunk, length, &m_code);
    return;
  }
  m_lengths[m_filling] = length;
  m_filling = (m_filling + 1) % kChunks;
  // Publishes the length stored above to the worker, which reads it after its acquire.
  m_queued.release();
}

u32 CBackgroundHash::code() {
  if (m_chunkHeld) fold(0);
  if (!m_worker.joinable()) return m_code;
  // Every buffer free again means every queued chunk is folded.
  for (u32 i = 0; i < kChunks; ++i) m_free.acquire();
  const u32 code = m_code;
  m_free.release(kChunks);
  return code;
}

void CBackgroundHash::run() {
  for (;;) {
    m_queued.acquire();
    if (m_stopping) return;
    CTmpFileHandling::hash(m_buffers.data() + m_folding * kChunkSize, m_lengths[m_folding], &m_code);
    m_folding = (m_folding + 1) % kChunks;
    m_free.release();
  }
}

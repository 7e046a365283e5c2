#include "BackgroundHash.h"

#include <system_error>

#include "TmpFileHandling.h"

CBackgroundHash::CBackgroundHash(u32 code) : m_buffers(kPieces * kPieceSize), m_code(code) {
  try {
    m_worker = std::thread(&CBackgroundHash::run, this);
  } catch (const std::system_error&) {
    // No thread: the pieces are folded by the caller.
  }
}

CBackgroundHash::~CBackgroundHash() {
  if (!m_worker.joinable()) return;
  if (m_pieceHeld) fold(0);
  code();
  m_stopping = true;
  m_queued.release();
  m_worker.join();
}

u8* CBackgroundHash::nextPiece() {
  if (m_pieceHeld) fold(0);
  if (m_worker.joinable()) m_free.acquire();
  m_pieceHeld = true;
  return m_buffers.data() + m_filling * kPieceSize;
}

void CBackgroundHash::fold(u64 length) {
  if (!m_pieceHeld) return;
  m_pieceHeld = false;
  u8* const piece = m_buffers.data() + m_filling * kPieceSize;
  if (!m_worker.joinable()) {
    CTmpFileHandling::hash(piece, length, &m_code);
    return;
  }
  m_lengths[m_filling] = length;
  m_filling = (m_filling + 1) % kPieces;
  m_queued.release();
}

u32 CBackgroundHash::code() {
  if (m_pieceHeld) fold(0);
  if (!m_worker.joinable()) return m_code;
  // Every buffer free again means every queued piece is folded.
  for (u32 i = 0; i < kPieces; ++i) m_free.acquire();
  const u32 code = m_code;
  m_free.release(kPieces);
  return code;
}

void CBackgroundHash::run() {
  for (;;) {
    m_queued.acquire();
    if (m_stopping) return;
    CTmpFileHandling::hash(m_buffers.data() + m_folding * kPieceSize, m_lengths[m_folding], &m_code);
    m_folding = (m_folding + 1) % kPieces;
    m_free.release();
  }
}

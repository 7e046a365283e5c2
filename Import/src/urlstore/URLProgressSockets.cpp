// The socket wrappers of the session progress (CURLProgress.h): each
// repeats a non-blocking socket call (CBufferSocket.h) while it would
// block, polling the progress after every would-block and stopping at once
// when the user cancels.

#include <algorithm>
#include <memory>
#include <new>
#include <thread>

#include "CBufferSocket.h"
#include "CSockInAddr.h"
#include "CURLProgress.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummHandles.h"

namespace {

// The most bytes tryReadBlock asks of one receive, and the receive buffer
// it asks the system for.
constexpr unsigned kBlockPiece = 16384;

}  // namespace

int CURLProgress::tryConnect(PtrReference<CBufferSocket>& socket, PtrReference<CSockInAddr>& address,
                             int* cancelled) {
  *cancelled = 0;
  for (;;) {
    int wouldBlock = 0;
    if (!socket->connect(*address, &wouldBlock)) return 0;
    if (!wouldBlock) return 1;
    getProgressStatus(cancelled);
    if (*cancelled) return 1;
    std::this_thread::yield();
  }
}

int CURLProgress::trySend(PtrReference<CBufferSocket>& socket, const char* data, unsigned length, int* cancelled) {
  *cancelled = 0;
  unsigned sent = 0;
  while (sent < length) {
    unsigned taken = length - sent;
    int wouldBlock = 0;
    if (!socket->send(data + sent, &taken, &wouldBlock)) return 0;
    if (wouldBlock) {
      // A send that would block took nothing, whatever the count says.
      getProgressStatus(cancelled);
      if (*cancelled) return 1;
      std::this_thread::yield();
      continue;
    }
    // A socket that takes nothing without blocking would never finish.
    if (taken == 0) return 0;
    sent += std::min(taken, length - sent);
  }
  return 1;
}

int CURLProgress::tryReadLine(PtrReference<CBufferSocket>& socket, unsigned char** handle, const char* eol,
                              u32 maxLength, int* endOfStream, int* cancelled, int* tooLong) {
  *cancelled = 0;
  *tooLong = 0;
  if (!ommResizeHdl(handle, 0)) return 0;
  for (;;) {
    int wouldBlock = 0;
    if (!socket->readLine(handle, eol, maxLength, endOfStream, &wouldBlock, tooLong)) return 0;
    if (!wouldBlock || *tooLong) return 1;
    getProgressStatus(cancelled);
    if (*cancelled) return 1;
    std::this_thread::yield();
  }
}

int CURLProgress::tryReadBulk(PtrReference<CBufferSocket>& socket, unsigned char** handle, u32 maxLength,
                              int* cancelled, int* tooLong) {
  *cancelled = 0;
  *tooLong = 0;
  if (!ommResizeHdl(handle, 0)) return 0;
  for (;;) {
    int wouldBlock = 0;
    int endOfStream = 0;
    if (!socket->readBulk(handle, maxLength, &endOfStream, &wouldBlock, tooLong)) return 0;
    if (endOfStream || *tooLong) return 1;
    if (wouldBlock) {
      getProgressStatus(cancelled);
      if (*cancelled) return 1;
      std::this_thread::yield();
    }
  }
}

int CURLProgress::tryReadBlock(PtrReference<CBufferSocket>& socket, unsigned char** handle, unsigned count,
                               int* endOfStream, int* cancelled) {
  *cancelled = 0;
  *endOfStream = 0;
  if (!ommResizeHdl(handle, 0)) return 0;
  const std::unique_ptr<char[]> piece(new (std::nothrow) char[kBlockPiece + 1]);
  if (!piece) return uerNoError(1000);
  socket->growReceiveBuffer(int(kBlockPiece));
  unsigned remaining = count;
  while (remaining > 0) {
    unsigned copied = 0;
    int wouldBlock = 0;
    if (!socket->readBlock(piece.get(), std::min(kBlockPiece, remaining), &copied, &wouldBlock, endOfStream)) {
      return 0;
    }
    if (copied > remaining) return 0;
    if (copied && !ummAppendPtrToHdl(piece.get(), copied, handle)) return 0;
    remaining -= copied;
    if (*endOfStream) return 1;
    getProgressStatus(cancelled);
    if (*cancelled) return 1;
    if (wouldBlock) std::this_thread::yield();
  }
  return 1;
}

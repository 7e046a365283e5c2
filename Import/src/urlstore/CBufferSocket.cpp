// The buffered socket: lines, blocks and whole streams out of one receive
// buffer, appended to the caller's memory handles.

#include "CBufferSocket.h"

#include <cassert>
#include <cstring>

#include "ommMemory.h"
#include "ummHandles.h"

int CBufferSocket::createBufferSocket(tSocketFamily family, tSocketType type, tSocketProtocol protocol,
                                      PtrReference<CBufferSocket>& out) {
  return createWrapped(family, type, protocol, out);
}

CBufferSocket::CBufferSocket(int descriptor, tSocketFamily family, tSocketType type, tSocketProtocol protocol)
    : CSocket(descriptor, family, type, protocol) {}

int CBufferSocket::resetBuffer() {
  std::memset(m_buffer, 0, sizeof m_buffer);
  m_filled = 0;
  m_readPosition = 0;
  return 1;
}

bool CBufferSocket::isEOL(unsigned position, const char* eol) const {
  return terminatorEndsAt(position, eol, 0, nullptr);
}

bool CBufferSocket::terminatorEndsAt(unsigned position, const char* eol, unsigned lineStart,
                                     unsigned char** handle) const {
  const unsigned length = unsigned(std::strlen(eol));
  if (length == 0 || position >= m_filled) return false;
  const u32 earlier = handle ? ommGetHdlSize(handle) : 0;
  // Byte k of the terminator, counted back from its last, lies in the
  // buffer at position - k while that is not before the line's start in
  // the buffer, and before that in the handle's tail.
  for (unsigned k = 0; k < length; ++k) {
    const char expected = eol[length - 1 - k];
    if (position >= lineStart + k) {
      if (m_buffer[position - k] != expected) return false;
      continue;
    }
    const u32 back = lineStart + k - position;  // 1 is the handle's last byte
    if (back > earlier || char((*handle)[earlier - back]) != expected) return false;
  }
  return true;
}

int CBufferSocket::refill(unsigned* received, int* wouldBlock) {
  resetBuffer();
  if (!recv(m_buffer, int(kBufferSize), received, wouldBlock)) return 0;
  m_filled = *received;
  return 1;
}

int CBufferSocket::appendUnread(unsigned end, unsigned char** handle) const {
  assert(end >= m_readPosition && end <= m_filled);
  if (end == m_readPosition) return 1;
  return ummAppendPtrToHdl(m_buffer + m_readPosition, end - m_readPosition, handle);
}

unsigned CBufferSocket::takeUnread(char* destination, unsigned size) {
  const unsigned unread = m_filled - m_readPosition;
  const unsigned count = size < unread ? size : unread;
  std::memcpy(destination, m_buffer + m_readPosition, count);
  if (count == unread) {
    resetBuffer();
  } else {
    m_readPosition += count;
  }
  return count;
}

bool CBufferSocket::wouldPass(unsigned char** handle, u64 count, u32 maxLength) {
  return u64(ommGetHdlSize(handle)) + count > maxLength;
}

int CBufferSocket::readLine(unsigned char** handle, const char* eol, u32 maxLength, int* endOfStream,
                            int* wouldBlock, int* tooLong) {
  assert(handle && eol && *eol && wouldBlock && tooLong);
  if (endOfStream) *endOfStream = 0;
  *wouldBlock = 0;
  *tooLong = 0;
  unsigned received = 0;
  for (;;) {
    if (isEmpty()) {
      if (!refill(&received, wouldBlock)) return 0;
      if (*wouldBlock) return 1;
      if (received == 0) {
        if (endOfStream) *endOfStream = 1;
        return 1;
      }
    }
    const unsigned lineStart = m_readPosition;
    for (unsigned position = lineStart; position < m_filled; ++position) {
      if (!terminatorEndsAt(position, eol, lineStart, handle)) continue;
      if (wouldPass(handle, position + 1 - lineStart, maxLength)) {
        *tooLong = 1;
        return 1;
      }
      if (!appendUnread(position + 1, handle)) return 0;
      m_readPosition = position + 1;
      return 1;
    }
    // The terminator ends in a later receive, so the line holds at least
    // one byte more than is here.
    if (wouldPass(handle, u64(m_filled - lineStart) + 1, maxLength)) {
      *tooLong = 1;
      return 1;
    }
    if (!appendUnread(m_filled, handle)) return 0;
    resetBuffer();
  }
}

int CBufferSocket::readBulk(unsigned char** handle, u32 maxLength, int* endOfStream, int* wouldBlock,
                            int* tooLong) {
  assert(handle && endOfStream && wouldBlock && tooLong);
  *endOfStream = 0;
  *wouldBlock = 0;
  *tooLong = 0;
  unsigned received = 0;
  for (;;) {
    if (!isEmpty()) {
      if (wouldPass(handle, m_filled - m_readPosition, maxLength)) {
        *tooLong = 1;
        return 1;
      }
      if (!appendUnread(m_filled, handle)) return 0;
    }
    if (!refill(&received, wouldBlock)) return 0;
    if (*wouldBlock) return 1;
    if (received == 0) {
      *endOfStream = 1;
      return 1;
    }
  }
}

int CBufferSocket::readBlock(char* destination, unsigned size, unsigned* copied, int* wouldBlock, int* endOfStream) {
  assert(destination && copied && wouldBlock && endOfStream);
  *copied = 0;
  *wouldBlock = 0;
  *endOfStream = 0;
  if (isEmpty()) {
    unsigned received = 0;
    if (!refill(&received, wouldBlock)) return 0;
    if (*wouldBlock) return 1;
    if (received == 0) {
      *endOfStream = 1;
      return 1;
    }
  }
  *copied = takeUnread(destination, size);
  return 1;
}

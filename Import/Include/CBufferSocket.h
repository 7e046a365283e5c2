// CBufferSocket: a socket with a receive buffer of 4096 bytes that hands the
// protocol code what it receives as lines ending in a given terminator, as
// blocks of a given size, or as everything up to the end of the stream.
//
// Invariant: the bytes from the read position up to the filled count are
// unread; the buffer is empty when the filled count is 0 or not above the
// read position. Lines and bulk data are appended to the caller's memory
// handle; bytes after what a call returns stay buffered for the next call.
//
// End of stream (the peer closed it), would-block and too long (a line or
// stream past the caller's limit) are flags, cleared on entry, with a
// result of 1; 0 is a failed receive or append.

#ifndef C_BUFFER_SOCKET_H
#define C_BUFFER_SOCKET_H

#include "CSocket.h"

// The most bytes of one reply that the URL store's HTTP and FTP sessions
// read into memory; what a server sends past them fails the request, so
// that no server can make the process hold more. Downloads into streams
// keep nothing in memory and have no limit.
constexpr u32 kReplyLimitHTTPHeader = 64 * 1024;  // up to and including its empty line
constexpr u32 kReplyLimitChunkLine = 4 * 1024;    // a chunk-size line, or the line ending a chunk
constexpr u32 kReplyLimitFTPLine = 64 * 1024;     // one line of a reply
constexpr u32 kReplyLimitFTPReply = 1024 * 1024;  // all lines of a multi-line reply together
constexpr u32 kReplyLimitBody = 256u * 1024 * 1024;  // a WebDAV answer kept for its parser, an FTP listing
// The parameter text of the session error that refuses such a reply.
inline constexpr char kReplyTooLongText[] = "reply too long";

class CBufferSocket : public CSocket {
 public:
  static constexpr unsigned kBufferSize = 4096;

  // As createSocket, with an empty buffer.
  static int createBufferSocket(tSocketFamily family, tSocketType type, tSocketProtocol protocol,
                                PtrReference<CBufferSocket>& out);

  CBufferSocket(int descriptor, tSocketFamily family, tSocketType type, tSocketProtocol protocol);

  bool isEmpty() const { return m_filled == 0 || m_filled <= m_readPosition; }
  // Zeroes the bytes, the filled count and the read position; 1.
  int resetBuffer();
  // Whether the buffered bytes from `position` - strlen(eol) + 1 to
  // `position` are `eol`.
  bool isEOL(unsigned position, const char* eol) const;

  // Appends to `handle` every byte up to and including the next `eol`. A
  // terminator that straddles two receives is found. On would-block the
  // bytes read so far stay appended, and the next call continues the line;
  // at the end of the stream the partial line is appended. `endOfStream`
  // may be null. A line that would make the handle hold more than
  // `maxLength` bytes (with what it held before) sets *tooLong as soon as
  // the bytes received show it, without waiting for the terminator; the
  // line is then left unfinished. REQUIRES: eol is not empty.
  int readLine(unsigned char** handle, const char* eol, u32 maxLength, int* endOfStream, int* wouldBlock,
               int* tooLong);
  // Appends everything until the peer closes the stream. Bytes that would
  // make the handle hold more than `maxLength` are not appended: *tooLong
  // is set instead.
  int readBulk(unsigned char** handle, u32 maxLength, int* endOfStream, int* wouldBlock, int* tooLong);
  // Copies at most `size` bytes: the buffered ones when there are any (no
  // receive then), else those of one receive; the rest stays buffered.
  int readBlock(char* destination, unsigned size, unsigned* copied, int* wouldBlock, int* endOfStream);

 private:
  // Empties the buffer and receives into it; *received 0 is end of stream.
  int refill(unsigned* received, int* wouldBlock);
  // Appends the unread bytes up to (not including) `end`.
  int appendUnread(unsigned end, unsigned char** handle) const;
  // Whether `count` more bytes would make `handle` hold more than
  // `maxLength`.
  static bool wouldPass(unsigned char** handle, u64 count, u32 maxLength);
  // Copies at most `size` unread bytes out and consumes them.
  unsigned takeUnread(char* destination, unsigned size);
  // Whether `eol` ends at `position`, taking the bytes before
  // `lineStart` from the end of `handle` (the earlier part of the line).
  bool terminatorEndsAt(unsigned position, const char* eol, unsigned lineStart, unsigned char** handle) const;

  char m_buffer[kBufferSize + 1] = {};
  unsigned m_filled = 0;
  unsigned m_readPosition = 0;
};

#endif  // C_BUFFER_SOCKET_H

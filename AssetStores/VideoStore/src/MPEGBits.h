// CMPEGBits: the MPEG reader's ways of taking bits out of a stream and of
// finding start codes. Values are big-endian and bits are taken most
// significant first.
//
// Two readers share the stream. Headers go through a 64-bit register that
// takes 8 bytes of the stream at a time, so the stream runs ahead of the
// bit position until releaseHeaderRegister() moves it back. Picture data
// go through a 4096-byte buffer that is refilled from the stream when used
// up; while it is in use the stream stands just behind the buffered bytes.
//
// Every operation answers 1, or 0 when the stream fails or ends before the
// bits; an output is written only on success. The scans read the stream in
// chunks through the bounded reader and stand behind what they found.

#ifndef VIDEO_STORE_MPEG_BITS_H
#define VIDEO_STORE_MPEG_BITS_H

#include "CByteReader.h"
#include "OrvanTypes.h"

class IDataStream;

class CMPEGBits {
 public:
  static constexpr u32 kBufferSize = 4096;
  // How far a limited scan looks: code ends from `start` to before
  // start + kScanWindow.
  static constexpr u64 kScanWindow = 1000000;

  // REQUIRES: the stream outlives the reader (or is replaced first).
  explicit CMPEGBits(IDataStream* stream = nullptr) : m_stream(stream) {}
  CMPEGBits(const CMPEGBits&) = delete;
  CMPEGBits& operator=(const CMPEGBits&) = delete;

  // Reads from `stream` from now on, with both readers emptied.
  void setStream(IDataStream* stream);
  IDataStream* stream() const { return m_stream; }

  // ---- Header fields
  // The next 4 bytes of the stream shifted right by `shift` (0 a whole
  // start code, 8 its prefix, 28 an extension identifier); the stream
  // stays where it is.
  int getNextBits(u32* value, unsigned shift);
  // Takes `n` bits (1 to 8, or 1 to 32) from the header register.
  int readBits8(u8* value, unsigned n);
  int readBits32(u32* value, unsigned n);
  // The next `n` (1 to 32) bits of the register, not taken.
  int getBits32(u32* value, unsigned n);
  // Ends header reading: the stream moves back by the register's unread
  // whole bytes (a byte of which some bits were taken stays behind it).
  int releaseHeaderRegister();

  // ---- Picture data
  // Fills the buffer with the next 4096 bytes at the stream position, or
  // with the rest of the stream when fewer remain (failing when none do).
  int prepareBufferedReading();
  // Take `n` bits (1 to 8, or 1 to 32), refilling the buffer when it is
  // used up.
  int readBufferedBits8(u8* value, unsigned n);
  int readBufferedBits32(u32* value, unsigned n) {
    if (n < 1 || n > 32 || m_bitPosition / 8 + 8 > m_fill) return readBitsAtEnd(value, n);
    *value = bufferedWindow(n);
    m_bitPosition += n;
    return 1;
  }
  // The next `n` bits, not taken; past the buffer's end they come from the
  // stream, which is moved back afterwards.
  int getBufferedBits8(u8* value, unsigned n);
  int getBufferedBits32(u32* value, unsigned n);
  // As getBufferedBits32, but bits past the stream's end read as 0 and
  // `available` tells how many of the `n` are real; fails only when the
  // stream does.
  int peekBufferedBits(u32* value, unsigned n, unsigned* available) {
    // Eight bytes in the buffer hold any 32 bits at any bit offset.
    if (n < 1 || n > 32 || m_bitPosition / 8 + 8 > m_fill) return peekBitsAtEnd(value, n, available);
    *value = bufferedWindow(n);
    *available = n;
    return 1;
  }
  // Takes `n` bits without their value.
  int skipBufferedBits(unsigned n) {
    if (n < 1 || n > 32 || m_bitPosition / 8 + 8 > m_fill) {
      u32 value = 0;
      return readBitsAtEnd(&value, n);
    }
    m_bitPosition += n;
    return 1;
  }
  // The stream position of the next unread picture-data bit's byte (the
  // bits taken so far rounded down to whole bytes).
  u64 bufferedBytePosition() const { return m_bufferStart + m_bitPosition / 8; }
  // Whether the bits taken so far end on a byte boundary.
  bool bufferedAtByte() const { return m_bitPosition % 8 == 0; }

  // ---- Start codes
  // Moves the stream on, a byte at a time, to the next 00 00 01.
  int findNextStartCode();
  // Finds the 32-bit `code` whose last byte lies at or behind `start`
  // (within kScanWindow of it when `limited`, else up to the end of the
  // stream); foundPosition() then gives that last byte's position and the
  // stream stands behind it.
  int findCodeValue(u32 code, u64 start, int limited);
  u64 foundPosition() const { return m_found; }
  // The first picture (0x100), sequence end (0x1B7) or group (0x1B8) start
  // code whose prefix begins at or behind `start`: its code and the
  // position just behind it. Other start codes are passed over. `atEnd`
  // becomes 1 when the scan reached the end of the stream (then without a
  // code, answering 0).
  int findPositionOfStartCode(u64 start, int* atEnd, u64* position, u32* code);
  // From 4 bytes before the stream position, the next picture start code
  // and the 4 bytes behind it as one value; the stream then stands behind
  // those 8 bytes.
  int findNextPictureAndGetCode(u64* word);

  // Decides whether the start code ending at a scanned position (`word`,
  // 00 00 01 xx, the first byte highest) is what a scan looks for; other
  // 4-byte values are never offered.
  using tAccept = bool (*)(u32 word, u32 context);
  // The first position p in [from, to) whose 4 bytes p - 3 to p are
  // accepted, with p - 3 >= `earliest`: p in `last` and the bytes in
  // `word`. `to` is cut to the end of the stream, and `atEnd` (when given)
  // becomes 1 when the scan reached it. The stream position is undefined
  // afterwards.
  static int scanCodes(IDataStream* stream, u64 earliest, u64 from, u64 to, tAccept accept, u32 context, u64* last,
                       u32* word, int* atEnd);

  // Up to `count` bytes at the stream position into `out`, as many as the
  // stream holds; their number.
  static u32 readUpTo(IDataStream* stream, u8* out, u32 count);

 private:
  // Fills the header register with the next 8 bytes (or the rest).
  int fillRegister();
  // The register's next `n` bits, crossing into a new fill when needed;
  // `take` consumes them.
  int registerBits(u32* value, unsigned n, bool take);
  u32 bufferedBitsLeft() const { return m_fill * 8 - m_bitPosition; }
  // The next `n` (1 to 32) bits of the buffer. REQUIRES: 8 bytes from the
  // bit position's byte lie in the buffer.
  u32 bufferedWindow(unsigned n) const {
    const u64 window = CByteReader(m_buffer + m_bitPosition / 8, 8).readBE64();
    return u32((window << (m_bitPosition % 8)) >> (64 - n));
  }
  // peekBufferedBits and readBufferedBits32 near the buffer's end, where
  // bits may come from the stream or a refill.
  int peekBitsAtEnd(u32* value, unsigned n, unsigned* available);
  int readBitsAtEnd(u32* value, unsigned n);

  IDataStream* m_stream;

  u64 m_register = 0;
  unsigned m_registerValid = 0;  // bits read into the register
  unsigned m_registerUsed = 0;   // of them taken

  u8 m_buffer[kBufferSize] = {};
  u32 m_fill = 0;         // valid bytes in the buffer
  u32 m_bitPosition = 0;  // bits taken from the buffer
  u64 m_bufferStart = 0;  // stream position of the buffer's first byte

  u64 m_found = 0;
};

#endif  // VIDEO_STORE_MPEG_BITS_H

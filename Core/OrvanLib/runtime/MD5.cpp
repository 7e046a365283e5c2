// The MD5 message digest, written from RFC 1321 (MD5.h). Words are read and
// written little-endian whatever the host's byte order, through the base
// library's byte-order helpers (CByteReader.h, ummBytes.h).

#include "MD5.h"

#include <cstdio>
#include <cstring>

#include "CByteReader.h"
#include "ummBytes.h"

namespace {

// Per-round shift amounts, four per round.
constexpr unsigned kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The sine table T[i] = floor(2^32 * |sin(i + 1)|).
constexpr u32 kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Needs n from 1 to 31, since a shift by 32 is undefined; kShifts holds 4 to 23.
u32 rotateLeft(u32 x, unsigned n) { return (x << n) | (x >> (32 - n)); }

// Hashes one 64-byte block into the state.
void transform(u32 state[4], const unsigned char block[64]) {
  u32 x[16];
  CByteReader words(block, 64);
  for (u32& word : x) word = words.readLE32();
  u32 a = state[0], b = state[1], c = state[2], d = state[3];
  for (unsigned i = 0; i < 64; ++i) {
    const unsigned round = i / 16;
    u32 f;
    unsigned word;
    switch (round) {
      case 0:
        // Each bit of b picks the bit of c where set and that of d where clear.
        f = (b & c) | (~b & d);
        word = i;
        break;
      case 1:
        f = (b & d) | (c & ~d);
        // Rounds after the first visit the same 16 words in another order: here i = 16, 17, 18
        // read words 1, 6, 11.
        word = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        // Steps 32, 33, 34 read words 5, 8, 11.
        word = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        // Steps 48, 49, 50 read words 0, 7, 14.
        word = (7 * i) % 16;
        break;
    }
    // Computed before the four variables move along, as it needs the old a and b. The sums wrap at
    // 32 bits, which the digest relies on. Step 17, for example, is in round 1 and rotates by 9.
    const u32 rotated = b + rotateLeft(a + f + x[word] + kSines[i], kShifts[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b = rotated;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void MD5Init(tMD5Context* context) {
  // The count is the message length in bits, as 64 bits with the low word first.
  context->count[0] = context->count[1] = 0;
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
}

void MD5Update(tMD5Context* context, const char* data, int length) {
  if (length <= 0) return;
  const auto* input = reinterpret_cast<const unsigned char*>(data);
  const u32 inputLength = u32(length);
  // Bytes waiting in the buffer, taken before the count moves on: after 70 bytes the count is 560
  // bits, and 70 modulo 64 gives 6.
  u32 index = (context->count[0] >> 3) & 0x3F;
  // Joined into 64 bits so that a carry out of the low word reaches the high one.
  const u64 bits = (u64(context->count[1]) << 32 | context->count[0]) + u64(inputLength) * 8;
  context->count[0] = u32(bits);
  context->count[1] = u32(bits >> 32);

  u32 used = 0;
  const u32 room = 64 - index;
  // With 60 bytes waiting and 100 coming in, room is 4: those 4 complete the buffered block, the
  // next 64 are hashed straight from the input, and the last 32 go to the start of the buffer.
  if (inputLength >= room) {
    std::memcpy(context->buffer + index, input, room);
    transform(context->state, context->buffer);
    for (used = room; used + 63 < inputLength; used += 64) transform(context->state, input + used);
    index = 0;
  }
  // At most 63 bytes are left here, so the buffer never stays full between calls.
  std::memcpy(context->buffer + index, input + used, inputLength - used);
}

void MD5Final(unsigned char digest[16], tMD5Context* context) {
  unsigned char bitCount[8];
  // Saved before padding, because the MD5Update calls below advance the count as well.
  ummWriteLE32(bitCount, context->count[0]);
  ummWriteLE32(bitCount + 4, context->count[1]);

  // Pad with 0x80 and zeros to 56 bytes modulo 64, then append the length.
  static const unsigned char padding[64] = {0x80};
  const u32 index = (context->count[0] >> 3) & 0x3F;
  // The padding is 1 to 64 bytes long. With 3 bytes waiting it is 53; with 60 there is no room
  // left for the length, so it is 60 and runs into a further block (60 + 60 + 8 = 128).
  const u32 padLength = index < 56 ? 56 - index : 120 - index;
  MD5Update(context, reinterpret_cast<const char*>(padding), int(padLength));
  MD5Update(context, reinterpret_cast<const char*>(bitCount), 8);

  for (int i = 0; i < 4; ++i) ummWriteLE32(digest + 4 * i, context->state[i]);
  // The context holds no usable state after this; MD5Init must run before it takes another
  // message.
  std::memset(context, 0, sizeof(*context));
}

// `out` needs 33 bytes: each step writes two digits and a NUL, which the next step overwrites, and
// the last NUL ends the string.
void MD5Print(char* out, const unsigned char digest[16]) {
  for (int i = 0; i < 16; ++i) std::snprintf(out + 2 * i, 3, "%02x", digest[i]);
}

// A length of zero or less gives the digest of the empty message.
void MD5String(char* out, const void* data, int length) {
  tMD5Context context;
  unsigned char digest[16];
  MD5Init(&context);
  MD5Update(&context, static_cast<const char*>(data), length);
  MD5Final(digest, &context);
  MD5Print(out, digest);
}

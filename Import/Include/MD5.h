// The MD5 message digest (RFC 1321) and two functions that print a digest
// as 32 lower-case hexadecimal digits.
//
// MD5 serves here to derive stable identifiers from text (name-based GUIDs)
// and to compare contents; it is no protection against a forger.

#ifndef MD5_H
#define MD5_H

#include "OrvanTypes.h"

struct tMD5Context {
  u32 state[4];
  u32 count[2];  // number of bits hashed, modulo 2^64, low word first
  unsigned char buffer[64];
};
static_assert(sizeof(tMD5Context) == 88, "the context is exchanged by size");

extern "C" {

void MD5Init(tMD5Context* context);
// Hashes `length` more bytes (nothing for a length of 0 or less).
void MD5Update(tMD5Context* context, const char* data, int length);
// Writes the digest and clears the context.
void MD5Final(unsigned char digest[16], tMD5Context* context);

// Writes the digest as 32 lower-case hexadecimal digits and a NUL into
// `out`, which holds at least 33 bytes.
void MD5Print(char* out, const unsigned char digest[16]);
// The digest of `length` bytes of `data`, printed as MD5Print does.
void MD5String(char* out, const void* data, int length);

}  // extern "C"

#endif  // MD5_H

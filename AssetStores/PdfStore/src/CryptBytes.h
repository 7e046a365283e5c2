// AES in CBC mode as PDF documents store it: the 16-byte initialisation
// vector first, then the cipher text of the data with PKCS #7 padding; and
// the random source of the initialisation vectors. CCryptFilter's
// per-object en- and decryption of strings and streams (CryptBytes.cpp)
// is built on them.
//
// Results are 1 on success and 0 on failure.

#ifndef CRYPT_BYTES_H
#define CRYPT_BYTES_H

#include "OrvanTypes.h"

struct tAESContext;

// Decrypts `length` bytes with `ctx` (a decryption key). An input that is
// not a multiple of 16 bytes is copied unchanged (up to `capacity`); one
// of 0 or 16 bytes gives nothing. Padding is removed leniently: the last
// byte p counts only when it is 1 to 16 and the p - 1 bytes before it are
// p as well; otherwise the plain text keeps its length. Fails when
// `output` has room for less than length - 16 bytes. `output` may be
// `input`.
int aesDecode(const unsigned char* input, u32 length, unsigned char* output, u32 capacity, const tAESContext* ctx,
              u32* outLength);
// The room aesEncode needs for `length` bytes: the IV, the data and 1 to
// 16 bytes of padding.
u64 aesEncodedSize(u32 length);
// Encrypts `length` bytes with `ctx` (an encryption key) under a fresh
// random IV. Fails when `capacity` is below aesEncodedSize(length) or no
// random bytes can be had. REQUIRES: `output` does not overlap `input`.
int aesEncode(const unsigned char* input, u32 length, unsigned char* output, u32 capacity, const tAESContext* ctx,
              u32* outLength);

// `n` bytes from the system's random source; 0 when it fails. Safe to call
// from any thread.
int fillrand(unsigned char* buffer, u32 n);

#endif  // CRYPT_BYTES_H

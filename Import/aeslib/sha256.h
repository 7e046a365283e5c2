// SHA-256 (FIPS 180-2) over Nettle: the digest of a message, and the
// compression of one 64-byte block into a running state.

#ifndef AESLIB_SHA256_H
#define AESLIB_SHA256_H

#include "OrvanTypes.h"

constexpr unsigned kSHA256DigestSize = 32;
constexpr unsigned kSHA256BlockSize = 64;

// The 32-byte digest of `length` bytes of `data`.
void sha256(const unsigned char* data, u64 length, unsigned char digest[32]);
// Compresses one 64-byte block into the eight state words (the initial
// values of FIPS 180-2 start a message); no padding is added.
void sha256HashBlock(const unsigned char block[64], u32 state[8]);

#endif  // AESLIB_SHA256_H

// The AES block cipher (FIPS-197) with 16-, 24- and 32-byte keys, one
// 16-byte block at a time, over Nettle. The modes of operation are the
// callers' (the PDF encryption chains blocks in CBC mode itself).
//
// Results are 1 on success and a value below 1 on failure.

#ifndef AESLIB_AES_H
#define AESLIB_AES_H

#include <nettle/aes.h>

#include "OrvanTypes.h"

constexpr unsigned kAESBlockSize = 16;

// One expanded key for one direction: the schedule and its key length,
// which selects the number of rounds (10, 12 or 14).
struct tAESContext {
  union {
    aes128_ctx key128;
    aes192_ctx key192;
    aes256_ctx key256;
  };
  u32 keyLength = 0;  // 16, 24 or 32; 0 until a key was expanded
  bool decrypting = false;
};

// Expand `key` of `length` bytes for encryption or for decryption. Fail for
// any length but 16, 24 and 32, leaving the context without a key.
int aes_enc_key(const unsigned char* key, unsigned length, tAESContext* ctx);
int aes_dec_key(const unsigned char* key, unsigned length, tAESContext* ctx);

// One block from `in` to `out` (which may be the same 16 bytes). Fail when
// the context holds no key of that direction.
int aes_enc_blk(const unsigned char in[16], unsigned char out[16], const tAESContext* ctx);
int aes_dec_blk(const unsigned char in[16], unsigned char out[16], const tAESContext* ctx);

#endif  // AESLIB_AES_H

// The AES block operations over Nettle's fixed-size contexts: the key length
// chosen at expansion picks the context of the union.

#include "aes.h"

namespace {

// Both public expanders end here. The key length is cleared first and stored only once a schedule
// has been written, so a failed call leaves no usable key, even in a context that held one before.
int expandKey(const unsigned char* key, unsigned length, bool decrypting, tAESContext* ctx) {
  ctx->keyLength = 0;
  if (!key) return 0;
  switch (length) {
    case AES128_KEY_SIZE:
      decrypting ? aes128_set_decrypt_key(&ctx->key128, key) : aes128_set_encrypt_key(&ctx->key128, key);
      break;
    case AES192_KEY_SIZE:
      decrypting ? aes192_set_decrypt_key(&ctx->key192, key) : aes192_set_encrypt_key(&ctx->key192, key);
      break;
    case AES256_KEY_SIZE:
      decrypting ? aes256_set_decrypt_key(&ctx->key256, key) : aes256_set_encrypt_key(&ctx->key256, key);
      break;
    default:
      return 0;
  }
  ctx->keyLength = length;
  // Nettle's decryption schedule differs from its encryption schedule, so the direction is kept
  // for the block functions to refuse a mismatched context.
  ctx->decrypting = decrypting;
  return 1;
}

}  // namespace

int aes_enc_key(const unsigned char* key, unsigned length, tAESContext* ctx) {
  return expandKey(key, length, false, ctx);
}

int aes_dec_key(const unsigned char* key, unsigned length, tAESContext* ctx) {
  return expandKey(key, length, true, ctx);
}

int aes_enc_blk(const unsigned char in[16], unsigned char out[16], const tAESContext* ctx) {
  // A context that never received a key passes this test, since decrypting starts false; its key
  // length of 0 then ends in the default case.
  if (ctx->decrypting) return 0;
  switch (ctx->keyLength) {
    case AES128_KEY_SIZE:
      // Nettle takes the length in bytes, then the destination before the source, the reverse of
      // this function's order.
      aes128_encrypt(&ctx->key128, kAESBlockSize, out, in);
      return 1;
    case AES192_KEY_SIZE:
      aes192_encrypt(&ctx->key192, kAESBlockSize, out, in);
      return 1;
    case AES256_KEY_SIZE:
      aes256_encrypt(&ctx->key256, kAESBlockSize, out, in);
      return 1;
    default:
      return 0;
  }
}

int aes_dec_blk(const unsigned char in[16], unsigned char out[16], const tAESContext* ctx) {
  // A context without any key usually stops here already; one whose decryption key was refused
  // reaches the default case.
  if (!ctx->decrypting) return 0;
  switch (ctx->keyLength) {
    case AES128_KEY_SIZE:
      aes128_decrypt(&ctx->key128, kAESBlockSize, out, in);
      return 1;
    case AES192_KEY_SIZE:
      aes192_decrypt(&ctx->key192, kAESBlockSize, out, in);
      return 1;
    case AES256_KEY_SIZE:
      aes256_decrypt(&ctx->key256, kAESBlockSize, out, in);
      return 1;
    default:
      return 0;
  }
}

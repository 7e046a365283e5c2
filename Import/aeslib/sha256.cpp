// SHA-256 over Nettle. Nettle keeps its compression function private; a
// context whose state is the caller's and whose buffer is empty compresses
// a whole block as soon as it is given one, which serves the block form.

#include "sha256.h"

#include <nettle/sha2.h>

#include <cstring>

void sha256(const unsigned char* data, u64 length, unsigned char digest[32]) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, size_t(length), data);
  sha256_digest(&context, kSHA256DigestSize, digest);
}

void sha256HashBlock(const unsigned char block[64], u32 state[8]) {
  sha256_ctx context;
  sha256_init(&context);
  static_assert(sizeof(context.state) == 8 * sizeof(u32), "eight state words");
  std::memcpy(context.state, state, sizeof(context.state));
  sha256_update(&context, kSHA256BlockSize, block);
  std::memcpy(state, context.state, sizeof(context.state));
}

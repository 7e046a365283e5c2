// The RC4 keystream (ARCFOUR) over Nettle: a key schedule, then a
// keystream XORed over buffers in place, continuing from call to call.

#ifndef AESLIB_RC4_H
#define AESLIB_RC4_H

#include <nettle/arcfour.h>

#include "OrvanTypes.h"

// The 256-byte permutation and the two indices.
struct tRC4State {
  arcfour_ctx cipher;
};

// The key schedule of `key`, 1 to 256 bytes long; 0 for any other length,
// the state then unusable.
int prepare_key(const unsigned char* key, unsigned length, tRC4State* state);
// XORs `length` bytes of `buffer` with the keystream, in place.
void rc4(unsigned char* buffer, u64 length, tRC4State* state);

#endif  // AESLIB_RC4_H

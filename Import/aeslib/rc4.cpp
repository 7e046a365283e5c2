// RC4 over Nettle's ARCFOUR context.

#include "rc4.h"

int prepare_key(const unsigned char* key, unsigned length, tRC4State* state) {
  if (!key || length < ARCFOUR_MIN_KEY_SIZE || length > ARCFOUR_MAX_KEY_SIZE) return 0;
  arcfour_set_key(&state->cipher, length, key);
  return 1;
}

void rc4(unsigned char* buffer, u64 length, tRC4State* state) {
  // Source and destination are the same buffer; a zero length leaves the keystream position as it
  // was for the next call.
  if (length) arcfour_crypt(&state->cipher, size_t(length), buffer, buffer);
}

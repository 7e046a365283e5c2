// The hash of objects whose identity is their address: references and
// their parts are equal only to themselves.

#ifndef ADDRESS_HASH_H
#define ADDRESS_HASH_H

#include <cstdint>

inline unsigned addressHashCode(const void* object) {
  return 17u * unsigned(reinterpret_cast<std::uintptr_t>(object)) + 13u;
}

#endif  // ADDRESS_HASH_H

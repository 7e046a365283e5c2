// Helpers for passwords, digests and other secret bytes: a work block that
// is wiped before it is freed, so that no copy lingers in freed memory, and
// a comparison whose time does not depend on where two texts differ.

#ifndef USC_SECRETS_H
#define USC_SECRETS_H

#include <cstring>

#include "OrvanTypes.h"
#include "ommMemory.h"

class CuscSecretBlock {
 public:
  // Allocates `size` bytes; on failure (error 1000 recorded) data() is null.
  explicit CuscSecretBlock(u32 size) : m_size(size) { ommNewPtr(size, reinterpret_cast<void**>(&m_data)); }
  ~CuscSecretBlock() {
    if (!m_data) return;
    explicit_bzero(m_data, m_size);
    ommDisposePtr(m_data);
  }
  CuscSecretBlock(const CuscSecretBlock&) = delete;
  CuscSecretBlock& operator=(const CuscSecretBlock&) = delete;

  unsigned char* data() const { return m_data; }
  u32 size() const { return m_size; }

 private:
  u32 m_size;
  unsigned char* m_data = nullptr;
};

// Whether two NUL-terminated texts are equal, reading every byte of the
// shorter length whatever the first difference (the lengths themselves are
// no secret).
inline bool uscSecretsEqual(const char* first, const char* second) {
  const size_t length = std::strlen(first);
  if (length != std::strlen(second)) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < length; ++i) difference |= static_cast<unsigned char>(first[i] ^ second[i]);
  return difference == 0;
}

#endif  // USC_SECRETS_H

// The session identifier of the internal login (SessionIdentifier.h).

#include "authentication/SessionIdentifier.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "common/VelmoraComponentsErrors.h"
#include "uerErrors.h"

namespace {

// Draws the session identifier from the system's random bytes and later checks a password against
// the text built from that same GUID. The caller's GUID is written only once all 16 bytes have
// arrived, so a failed draw leaves it untouched.
constexpr u32 kGUIDTextLength = 38;

// Reads all `size` bytes, retrying reads that a signal cut short.
bool fillRandom(unsigned char* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = getrandom(bytes + done, size - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(got);
  }
  return true;
}

}  // namespace

int createSessionIdentifier(_GUID* identifier) {
  unsigned char bytes[16];
  if (!fillRandom(bytes, sizeof bytes)) return uerNoErrorNative(kgdbErrNoRandomSource, errno);
  _GUID made{};
  std::memcpy(&made.Data1, bytes, 4);
  std::memcpy(&made.Data2, bytes + 4, 2);
  std::memcpy(&made.Data3, bytes + 6, 2);
  std::memcpy(made.Data4, bytes + 8, 8);
  // Fixes the version nibble and keeps the other 12 random bits: 0xABCD becomes 0x4BCD.
  made.Data3 = (made.Data3 & 0x0FFF) | 0x4000;
  made.Data4[0] = (made.Data4[0] & 0x3F) | 0x80;
  *identifier = made;
  return 1;
}

bool isSessionPassword(const _GUID& identifier, const CXString& password) {
  // Checked first so that charAt stays in range for both strings below.
  if (password.length() != kGUIDTextLength) return false;
  const CXString expected(identifier);
  unsigned difference = 0;
  for (u32 index = 0; index < kGUIDTextLength; ++index) {
    // Collects differing bits without an early exit; a single mismatch leaves the result nonzero.
    difference |= unsigned(password.charAt(index) ^ expected.charAt(index));
  }
  return difference == 0;
}

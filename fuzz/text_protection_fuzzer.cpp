// Feeds arbitrary bytes to the unprotecting of protected text. The first
// byte chooses the room in the output buffer (0 to 255 bytes); the rest is
// the protected text. Whatever it unprotects must fit the room, and must be
// protected and unprotected again to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CommHdlOwner.h"
#include "uerErrors.h"
#include "ummHandles.h"
#include "uscTextProtection.h"

namespace {

constexpr int kVariant = 0x2A;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int room = data[0];
  CommHdlOwner in;
  if (!ummNewHdlFromPtr(data + 1, u32(size - 1), in.out())) return 0;
  std::vector<char> out(size_t(room) + 1);
  int length = room;
  if (!uscDecryptText(kVariant, in.get(), out.data(), &length)) {
    uerResetError();
    return 0;
  }
  if (length < 0 || length > room) std::abort();

  CommHdlOwner again;
  std::vector<char> back(size_t(length) + 1);
  int backLength = length;
  if (!ommNewHdl(0, 0, again.out()) || !uscEncryptText(kVariant, out.data(), length, again.get()) ||
      !uscDecryptText(kVariant, again.get(), back.data(), &backLength) || backLength != length ||
      std::memcmp(back.data(), out.data(), size_t(length)) != 0)
    std::abort();
  return 0;
}

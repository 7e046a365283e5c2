// Feeds arbitrary byte streams to a channel's frame reader in arbitrary
// pieces: plain and compressed frames, chunks, HTTP request heads, and
// anything else. The first byte steers: with bit 0 set the pieces are
// one byte each, else each piece's length is the next byte (1 to 256);
// the rest is the stream. Besides running clean, it checks what the reader
// promises: a pack only on success, nothing read beyond what is there,
// and memory bounded by the largest pack it accepts (1 MiB here; run with
// -rss_limit_mb and -malloc_limit_mb to hold it to that).
//
// Packs and the zlib codec come from the built OrvanComponents
// (TRANSPORT_FUZZER_COMPONENTS_MODULE); the reader is compiled in.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "ICodec.h"
#include "IPack.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "transport/PackFrameReader.h"
#include "uerErrors.h"

namespace {

constexpr u32 kLargestPack = 1 << 20;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(TRANSPORT_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size < 1) return 0;
  const bool byteByByte = data[0] & 1;
  const uint8_t* stream = data + 1;
  const size_t length = size - 1;

  CInterfacePtr<ICodec> codec;
  auto codecSource = [&codec]() -> ICodec* {
    if (!codec) comGetFramework()->CoCreateInstance(CLSID_ZLibCodec, IID_ICodec, reinterpret_cast<void**>(&codec));
    return codec;
  };
  CPackFrameReader reader(kLargestPack, codecSource);
  // The bytes "arrived" so far and those the reader took.
  size_t arrived = 0, taken = 0;
  auto source = [&](unsigned char* buffer, u32 count) -> int {
    fuzzCheck(taken + count <= arrived);
    std::memcpy(buffer, stream + taken, count);
    taken += count;
    return 1;
  };
  size_t steer = 0;
  while (arrived < length) {
    const size_t piece = byteByByte ? 1 : 1 + stream[steer++ % length];
    arrived = std::min(length, arrived + piece);
    // Read until the reader takes nothing more of what is there.
    for (;;) {
      const size_t before = taken;
      CInterfacePtr<IPack> pack;
      const int read = reader.readPack(source, u32(arrived - taken), &pack);
      if (!read) {
        fuzzCheck(!pack);
        uerResetError();
        return 0;
      }
      if (!pack && taken == before) break;
    }
  }
  return 0;
}

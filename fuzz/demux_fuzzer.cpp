// Opens a demultiplexing stream over arbitrary bytes and reads it to the
// end in reads of varying size, then seeks back with the index it
// recorded through a second stream that starts without parsing from 0.
// The leading selector byte forces a container kind by writing its
// signature over the first bytes (or leaves them), and chooses the MPEG-2
// program stream over the MPEG-1 system stream. Besides running clean it
// checks that the estimated size never falls below what was presented,
// that the exact size is what was read, and that a failed read keeps the
// position.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "TransportDataStream.h"

namespace {

const uint8_t kSignatures[][6] = {
    {0x00, 0x00, 0x01, 0xBA}, {0x00, 0x00, 0x01, 0xE0}, {0x00, 0x00, 0x00, 0x00, 0x01, 0xBC},
    {0x41, 0x56, 0x01, 0x00}, {0x47},
};
const size_t kSignatureLengths[] = {4, 4, 6, 4, 1};

// Reads everything in reads whose sizes the bytes choose; the count read.
uint64_t readToEnd(CTransportDataStream1* demux, const uint8_t* sizes, size_t count) {
  std::vector<uint8_t> buffer(70000);
  uint64_t total = 0;
  for (size_t k = 0;; ++k) {
    const uint64_t want = count ? (uint64_t(sizes[k % count]) << (k % 9)) + 1 : 4096;
    uint64_t estimate = 0, got = 0;
    fuzzCheck(demux->stream()->getSize(&estimate) == kcomSuccess && estimate >= total);
    if (!demux->readAvailable(buffer.data(), std::min<uint64_t>(want, buffer.size()), &got) || got == 0) break;
    total += got;
  }
  uint64_t position = 0, exact = 0;
  fuzzCheck(demux->getExactlySize(&exact) && exact == total);
  fuzzCheck(demux->stream()->read(buffer.data(), 1) != kcomSuccess);
  fuzzCheck(demux->stream()->getPos(&position) == kcomSuccess && position == total);
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t selector = data[0];
  std::vector<uint8_t> bytes(data + 1, data + size);
  const size_t kind = selector % 8;
  if (kind < 5) std::memcpy(bytes.data(), kSignatures[kind], std::min(kSignatureLengths[kind], bytes.size()));
  CBytesStream source(bytes.data(), bytes.size());

  CTransportDataStream1* const first = CTransportDataStream1::create();
  first->setIsMPEG2(selector & 8);
  if (first->initialize(&source, (selector & 16) ? 0 : 16, 1)) {
    const uint64_t total = readToEnd(first, bytes.data(), std::min<size_t>(bytes.size(), 64));
    const tPackage1* list = nullptr;
    uint32_t count = 0;
    first->getPackage1(&list, &count);
    CTransportDataStream1* const second = CTransportDataStream1::create();
    if (count && total && second->initialize(&source, 16, 0) && second->setPackage1(list, count, total)) {
      uint8_t a[64], b[64];
      const uint64_t at = total - std::min<uint64_t>(total, 64);
      const uint64_t n = std::min<uint64_t>(total - at, sizeof a);
      const bool read = second->stream()->setPos(at) == kcomSuccess && second->stream()->read(a, n) == kcomSuccess;
      fuzzCheck(first->stream()->setPos(at) == kcomSuccess && first->stream()->read(b, n) == kcomSuccess);
      if (read) fuzzCheck(std::memcmp(a, b, n) == 0);
    }
    second->ExternalRelease();
  }
  first->ExternalRelease();
  return 0;
}

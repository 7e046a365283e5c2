// Walking the frames of ADTS sound (ADTSFrames.h). The headers are read
// through the bounded reader from windows of the stream, so that a long
// file is walked in few reads.

#include "ADTSFrames.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CByteReader.h"
#include "IDataStream.h"

namespace {

constexpr unsigned kSampleRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                     22050, 16000, 12000, 11025, 8000,  7350};
// Configuration 7 is the 7.1 layout.
constexpr unsigned kChannels[] = {0, 1, 2, 3, 4, 5, 6, 8};
constexpr u64 kWindowBytes = 64 * 1024;

// A tag that may follow the frames: ID3 version 1 ("TAG") or APE.
bool isTrailingTag(const u8* bytes, u64 count) {
  return (count >= 3 && std::memcmp(bytes, "TAG", 3) == 0) || (count >= 8 && std::memcmp(bytes, "APETAGEX", 8) == 0);
}

}  // namespace

bool readADTSHeader(const u8* bytes, tADTSHeader* header) {
  CByteReader reader(bytes, kADTSHeaderBytes);
  const u64 bits = reader.readBEN(kADTSHeaderBytes);
  const auto field = [bits](unsigned first, unsigned count) {
    return unsigned(bits >> (56 - first - count) & ((u64(1) << count) - 1));
  };
  const bool checksum = field(15, 1) == 0;
  const unsigned rateIndex = field(18, 4);
  const unsigned frameBytes = field(30, 13);
  if (reader.failed() || field(0, 12) != 0xFFF || field(13, 2) != 0 || rateIndex >= std::size(kSampleRates) ||
      frameBytes < kADTSHeaderBytes + (checksum ? 2 : 0)) {
    return false;
  }
  header->sampleRate = kSampleRates[rateIndex];
  header->channels = kChannels[field(23, 3)];
  header->frameBytes = frameBytes;
  header->blocks = field(54, 2) + 1;
  return true;
}

tADTSWalk walkADTSFrames(IDataStream* stream, u64 start, u64 size) {
  tADTSWalk walk;
  std::vector<u8> window;
  u64 windowStart = 0;
  u64 at = start;
  while (at < size) {
    // The next header's bytes, from the window or a new one from `at`.
    const u64 wanted = std::min<u64>(8, size - at);
    if (at < windowStart || at + wanted > windowStart + window.size()) {
      window.resize(size_t(std::min(kWindowBytes, size - at)));
      windowStart = at;
      if (stream->setPos(at) != kcomSuccess || stream->read(window.data(), window.size()) != kcomSuccess) {
        walk.broken = true;
        break;
      }
    }
    const u8* bytes = window.data() + (at - windowStart);
    tADTSHeader header;
    if (isTrailingTag(bytes, wanted)) break;
    if (wanted < kADTSHeaderBytes || !readADTSHeader(bytes, &header)) {
      // A header cut off by the end is a frame cut short.
      walk.cutShort = wanted < kADTSHeaderBytes && bytes[0] == 0xFF;
      walk.broken = !walk.cutShort;
      walk.expectedEnd = at + kADTSHeaderBytes;
      break;
    }
    if (header.frameBytes > size - at) {
      walk.cutShort = true;
      walk.expectedEnd = at + header.frameBytes;
      break;
    }
    ++walk.frames;
    walk.blocks += header.blocks;
    walk.frameBytes += header.frameBytes;
    at += header.frameBytes;
  }
  walk.end = std::min(at, size);
  return walk;
}

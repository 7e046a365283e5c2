// Feeds arbitrary bytes to the Windows Media filter's header reader
// (Filters/AsfImport WMVReader.h) as a stream. Besides running clean, it
// checks what the reader promises: every getter answers whether the header
// was read, an unread header leaves the values reset, and a frame rate is
// a finite number.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "WMVReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CBytesStream stream(data, size);
  CWMVReader reader;
  const int read = reader.initialize(&stream);
  fuzzCheck(bool(read) == reader.valid());
  u32 width = 0, height = 0, maximum = 0, video = 0, audio = 0, channels = 0, samples = 0;
  double horizontal = 0, vertical = 0, frameRate = 0;
  u64 duration = 0;
  fuzzCheck(reader.getImageSizes(&width, &height, &horizontal, &vertical) == read);
  fuzzCheck(reader.getWMVInfo(&duration, &frameRate) == read);
  fuzzCheck(reader.getWMVDataRates(&maximum, &video, &audio, &channels, &samples) == read);
  const CXString *content = nullptr, *strings = nullptr;
  const u32* numbers = nullptr;
  const CWMVReader::tCodec *videoCodec = nullptr, *audioCodec = nullptr;
  bool videoIsVBR = false, audioIsVBR = false;
  fuzzCheck(reader.getDescriptors(&content, &strings, &numbers, &videoCodec, &audioCodec, &videoIsVBR, &audioIsVBR) ==
            read);
  if (read) {
    fuzzCheck(std::isfinite(frameRate) && frameRate >= 0);
    fuzzCheck(horizontal == 72.0 && vertical == 72.0);
  } else {
    fuzzCheck(width == 0 && duration == 0 && content == nullptr);
  }
  return 0;
}

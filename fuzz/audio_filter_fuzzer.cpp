// Outside bytes through the sound filter plug-in, created by class ID from
// the built module as the filter manager creates it: every format (WAVE,
// AIFF, Sun audio, FLAC, Ogg Vorbis, Opus, MPEG-4 sound, raw AAC) reads
// the input's properties, tags and cover art into a recording information
// through the tag library. Nothing may crash, hang, throw, or read or write outside its
// buffers.

#include <cstddef>
#include <cstdint>

#include "FuzzFilterPlugIn.h"
#include "TestPaths.h"

namespace {

// {3F0C5D52-7B1E-4C38-9A57-2E6B8D41C0A3}
constexpr _GUID kAudioImportClass = {0x3F0C5D52, 0x7B1E, 0x4C38, {0x9A, 0x57, 0x2E, 0x6B, 0x8D, 0x41, 0xC0, 0xA3}};
constexpr unsigned kFormats = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IFilter1* const filter =
      startFuzzFilter(kAudioImportClass, AUDIO_FILTER_FUZZER_COMPONENTS_MODULE, AUDIO_FILTER_FUZZER_MODULE);
  if (!filter) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  readFuzzAsset(filter, fields, kFormats, fuzzStreamOf(data, size), nullptr, tFuzzPixels::kRgbPixels);
  uerResetError();
  return 0;
}

// Feeds arbitrary bytes to the zlib, bzip2 and xz decoders of
// OrvanComponents, in one call and as streamed parts. The first byte
// steers: bit 0 zlib or another codec, bit 1 raw deflate for zlib and xz
// rather than bzip2 for the others, bit 2 one call or parts, bits 3-7 the
// part length (1 to 32 bytes); the rest is the compressed stream.
// Output room is bounded; besides running clean, it checks the codec's
// contract: consumed and produced counts never exceed what was given, and
// a stream fed its last part ends or stops making progress.
//
// The codecs are made by class ID from the built module
// (CODEC_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "ICodec.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

// The most bytes a stream may expand to here.
constexpr size_t kMostOutput = 1 << 20;
constexpr unsigned kRoom = 4096;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(CODEC_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

void decodeOnce(ICodec* codec, const unsigned char* stream, unsigned length) {
  std::vector<unsigned char> output(kMostOutput);
  unsigned consumed = length;
  unsigned produced = unsigned(output.size());
  if (!comFailed(codec->decode(stream, &consumed, output.data(), &produced))) {
    fuzzCheck(consumed <= length && produced <= output.size());
  }
}

void decodeInParts(ICodec* codec, const unsigned char* stream, unsigned length, unsigned part) {
  CInterfacePtr<ICodec2> state;
  fuzzCheck(!comFailed(codec->QueryInterface(IID_ICodec2, reinterpret_cast<void**>(&state))));
  unsigned char output[kRoom];
  size_t total = 0;
  unsigned at = 0;
  while (total <= kMostOutput) {
    const unsigned count = std::min(part, length - at);
    const int final = at + count == length;
    unsigned consumed = count;
    unsigned produced = kRoom;
    if (comFailed(codec->decodePart(stream + at, &consumed, output, &produced, final))) return;
    fuzzCheck(consumed <= count && produced <= kRoom);
    at += consumed;
    total += produced;
    int finished = 0;
    state->hasDecodeFinished(&finished);
    if (finished || (consumed == 0 && produced == 0 && (final || count == 0))) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size < 1) return 0;
  const uint8_t steer = data[0];
  CInterfacePtr<ICodec> codec;
  const _GUID& clsid = !(steer & 1) ? CLSID_ZLibCodec : steer & 2 ? CLSID_XZCodec : CLSID_BZip2Codec;
  fuzzCheck(comGetFramework()->CoCreateInstance(clsid, IID_ICodec, reinterpret_cast<void**>(&codec)) == kcomSuccess);
  if (!(steer & 1)) {
    const int raw = (steer >> 1) & 1;
    fuzzCheck(codec->setOption(kcodecOptionRaw, &raw, sizeof raw) == kcomSuccess);
  }
  const unsigned char* stream = data + 1;
  const unsigned length = unsigned(size - 1);
  if (steer & 4) {
    decodeInParts(codec, stream, length, 1 + (steer >> 3));
  } else {
    decodeOnce(codec, stream, length);
  }
  uerResetError();
  return 0;
}

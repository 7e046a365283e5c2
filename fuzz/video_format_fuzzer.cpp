// Runs the video reader's format tests over arbitrary bytes, reads them as
// an SWF header (FWS, or CWS with its body inflated) and makes the
// background preview, and inflates them as a CWS file into memory.
// Besides running clean it checks that the size an SWF header gives fits
// its rectangle's fields and that the inflated copy is a file of the
// length its header states, never longer than the source declared. The zlib codec is made by the framework over
// the built OrvanComponents (VIDEO_FORMAT_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "COrvanCOM.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "IPixmap.h"
#include "TestPaths.h"
#include "TestStreams.h"
#include "VideoReader.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(VIDEO_FORMAT_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CBytesStream source(data, size);
  CVideoReader::isQT(&source);
  CVideoReader::isMOV(&source);
  CVideoReader::isMPEGQT(&source);
  CVideoReader::is3GP(&source, 0);
  CVideoReader::is3GP(&source, 1);
  CVideoReader::isDV(&source);
  CVideoReader::isSWF(&source);
  CBytesAsset asset(&source);
  CVideoReader::isWMV(&asset);

  CVideoReader reader(&source);
  double duration = 0, rate = 0;
  u32 width = 0, height = 0;
  if (reader.getSWFInfo(&duration, &rate, &width, &height)) {
    // Fields of at most 30 bits: a difference below 2^31 twips.
    fuzzCheck(width < (1u << 31) / 20 && height < (1u << 31) / 20);
    IPixmap* preview = nullptr;
    if (reader.getSWFPreview(&preview, 3, 2)) preview->Release();
  }

  MemoryStream copy;
  u32 hash = 1;
  u64 length = 0;
  // The copy stops at the length the header declares, which is kept small
  // here since it grows in memory.
  const bool small = size >= 8 && (data[7] == 0 && data[6] == 0);
  if (small && std::memcmp(data, "CWS", 3) == 0 && CVideoReader::inflateFlash(&source, &copy, &hash, &length)) {
    fuzzCheck(length == copy.bytes.size() && copy.bytes.size() >= 8 && std::memcmp(copy.bytes.data(), "FWS", 3) == 0);
    u32 stated = 0;
    for (int i = 0; i < 4; ++i) stated |= u32(u8(copy.bytes[4 + i])) << (8 * i);
    fuzzCheck(stated == copy.bytes.size());
    fuzzCheck(copy.bytes.size() <= (u32(data[4]) | u32(data[5]) << 8));
  }
  return 0;
}

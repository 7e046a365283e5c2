// Reads arbitrary bytes as an FLV file: the format test with the codec of
// the first video tag, the metadata, both frame rates, the previews at 0
// and 2 seconds and the Screen Video frames from the first video tag to the
// end. Besides running clean it checks that the size reported is the
// file's, that a preview is always handed out, no larger than the decoders
// take (4096 pixels a side), and that a Screen Video picture is the size the
// reader remembers. The zlib codec is made by the framework over the built
// OrvanComponents (FLV_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "COrvanCOM.h"
#include "FLVReader.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "IPixmap.h"
#include "MetadataStrings.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(FLV_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

void checkPreview(CFLVReader* reader, u32 seconds) {
  IPixmap* preview = nullptr;
  fuzzCheck(reader->getPreview(&preview, 4, seconds) == 1 && preview);
  unsigned bits = 0, width = 0, height = 0;
  preview->getInfo(&bits, &width, &height);
  fuzzCheck(width <= 4096 && height <= 4096);
  preview->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CBytesStream source(data, size);
  CBytesAsset asset(&source);
  int isScreenVideo = 0;
  CFLVReader::isFLV(&asset, &isScreenVideo);
  double values[CFLVReader::kValues] = {};
  u64 fileSize = 0;
  CMetadataStrings strings(CFLVReader::kRows, 0);
  CFLVReader::getMetadata(nullptr, &source, values, &fileSize, &strings);
  fuzzCheck(fileSize == size);
  double rate = 0;
  CFLVReader::getFrameRate(&asset, &rate);
  CFLVReader::getFrameRateInStream(nullptr, &source, &rate);

  CFLVReader reader(&source);
  checkPreview(&reader, 0);
  checkPreview(&reader, 2);
  u32 codec = 0;
  u64 position = 0;
  if (CFLVReader::getVideoCodec(&source, &codec, &position)) {
    std::vector<u8> image;
    int key = 0, ended = 0;
    if (reader.decodeScreenVideoFrame(&source, size, 1000, &position, &image, &key, &ended)) {
      fuzzCheck(image.size() == u64(reader.width()) * reader.height() * 3);
    }
  }
  return 0;
}

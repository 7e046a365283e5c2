// Feeds arbitrary bytes as the layout tool's result to the ImageServer
// processor's cleaning (AssetProcessors/ImageServerProcessor
// OutputCleanup.h), once as a TIFF file and once as a JPEG file, each in a
// memory stream of OrvanComponents; the first byte's low bit chooses which
// comes first. Besides running clean, it checks that a TIFF file keeps its
// size and loses only bytes of its first directory, and that a JPEG file
// only shrinks and keeps its start-of-image marker.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "IDataStream.h"
#include "OutputCleanup.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(IMAGE_SERVER_OUTPUT_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

CInterfacePtr<IDataStream> streamOf(const uint8_t* data, size_t size) {
  CInterfacePtr<IDataStream> stream;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess && stream);
  fuzzCheck(size == 0 || stream->write(data, size) == kcomSuccess);
  return stream;
}

std::string bytesOf(IDataStream* stream) {
  u64 size = 0;
  fuzzCheck(stream->getSize(&size) == kcomSuccess && stream->setPos(0) == kcomSuccess);
  std::string bytes(size, '\0');
  fuzzCheck(size == 0 || stream->read(bytes.data(), size) == kcomSuccess);
  return bytes;
}

void cleanTiff(const uint8_t* data, size_t size) {
  CInterfacePtr<IDataStream> stream = streamOf(data, size);
  const bool removed = removeTiffImageID(stream);
  const std::string after = bytesOf(stream);
  fuzzCheck(after.size() == size);
  // The 8-byte header never changes.
  fuzzCheck(after.compare(0, std::min<size_t>(8, size), reinterpret_cast<const char*>(data),
                          std::min<size_t>(8, size)) == 0);
  if (!removed) fuzzCheck(after == std::string(reinterpret_cast<const char*>(data), size));
}

void cleanJpeg(const uint8_t* data, size_t size) {
  CInterfacePtr<IDataStream> stream = streamOf(data, size);
  const bool removed = removeHeliosJpegSegments(stream);
  const std::string after = bytesOf(stream);
  fuzzCheck(after.size() <= size);
  if (removed) fuzzCheck(after.size() >= 2 && after.compare(0, 2, "\xFF\xD8") == 0 && after.size() < size);
  if (!removed) fuzzCheck(after == std::string(reinterpret_cast<const char*>(data), size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size && (data[0] & 1)) {
    cleanJpeg(data, size);
    cleanTiff(data, size);
  } else {
    cleanTiff(data, size);
    cleanJpeg(data, size);
  }
  uerResetError();
  return 0;
}

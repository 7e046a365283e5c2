// Feeds arbitrary bytes to the PNG filter's chunk scan (Filters/PngImport
// PNGInfo.h) through its loader over a memory stream, and every prefix
// after a text keyword to the text decoding of each kind. Besides running
// clean, it checks what the scan promises: an XMP packet is kept only
// with its chunk located, and never holds more bytes than the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "IDataStream.h"
#include "PNGInfo.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(PNG_INFO_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CInterfacePtr<IDataStream> stream;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess);
  fuzzCheck(size == 0 || stream->write(data, size) == kcomSuccess);
  CPNGInfo info;
  pngGetInfo(stream, &info);
  u64 offset = 0;
  u32 length = 0;
  if (info.getXMPData()) {
    fuzzCheck(info.getXMPChunkInfo(&offset, &length) == 1);
    fuzzCheck(info.getXMPDataSize() <= size);
  }
  for (const int kind : {kPngLatin1, kPngZlibLatin1, kPngUTF8, kPngZlibUTF8}) {
    CXString text;
    getCompressedText(kind, data, size, &text);
  }
  uerResetError();
  return 0;
}

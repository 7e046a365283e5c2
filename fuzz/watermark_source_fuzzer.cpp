// Feeds arbitrary bytes to the watermark processor as its source file: the
// format is told from the first bytes (PNG files walked chunk by chunk),
// the converter's parameter string made, and the JPEG and TIFF metadata
// found. Whatever the bytes, each step answers, and every range it hands
// on lies inside the file: a metadata stream can be read whole. Memory and
// sub-streams are objects of OrvanComponents: the fuzzer registers the
// built module (WATERMARK_SOURCE_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "AssetFormatInfo.h"
#include "COrvanCOM.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool started() {
  static const bool done = [] {
    fuzzCheck(comInit() == 1);
    const osFileSpec module(WATERMARK_SOURCE_FUZZER_COMPONENTS_MODULE);
    fuzzCheck(comregRegisterModule(&module) == 1);
    return true;
  }();
  return done;
}

// The stream, when there is one, reads whole.
void readWhole(IDataStream* stream) {
  if (!stream) return;
  u64 size = 0;
  fuzzCheck(stream->getSize(&size) == kcomSuccess && stream->setPos(0) == kcomSuccess);
  std::vector<u8> bytes(size);
  fuzzCheck(size == 0 || stream->read(bytes.data(), size) == kcomSuccess);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  started();
  CBytesStream stream(data, size);
  CBytesAsset asset(&stream);
  CAssetFormatInfo info;
  if (!info.readInfo(&asset)) {
    uerResetError();
    return 0;
  }
  fuzzCheck(info.m_format <= CAssetFormatInfo::kGIF && info.m_format != CAssetFormatInfo::kPDF);
  CXString parameters;
  fuzzCheck(info.createParametersString(&parameters) == 1);
  for (const CAssetFormatInfo::tDataPart& part : info.m_parts)
    fuzzCheck(part.offset <= size && part.length <= size - part.offset);
  fuzzCheck(info.m_insertPosition < size);
  CInterfacePtr<IDataStream> iptc, xmp;
  fuzzCheck(info.getMetadataStreams(&asset, std::addressof(iptc), std::addressof(xmp)) == 1);
  readWhole(iptc);
  readWhole(xmp);
  for (const CAssetFormatInfo::tDataPart& part : info.m_parts)
    fuzzCheck(part.offset <= size && part.length <= size - part.offset);
  uerResetError();
  return 0;
}

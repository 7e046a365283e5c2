// Feeds arbitrary bytes to the font filter's readers (Filters/FontImport)
// as the data of an asset: the sfnt, Type 1 and Windows font recognition,
// then each reader's initialisation and its properties. Besides running
// clean, it checks what the readers promise: the sfnt kind from the bytes
// agrees with the asset tests, a reader opens only what its recognition
// takes, and an opened reader hands out a stream of the whole input.

#include <cstddef>
#include <cstdint>

#include "CCoffReader.h"
#include "CFontProperties.h"
#include "CSfntReader.h"
#include "CType1Reader.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "IDataStream.h"
#include "uerErrors.h"

namespace {

// Opens the reader; when it opens, its properties and its stream.
void readWith(CFontReader* reader, IAssetAccess* asset, bool recognised, size_t size) {
  if (!reader->initialize(asset)) return;
  fuzzCheck(recognised);
  CFontProperties properties;
  (void)reader->getFontProperties(&properties);
  IDataStream* stream = nullptr;
  fuzzCheck(reader->getDataStream(&stream) == 1);
  u64 streamSize = 0;
  fuzzCheck(stream->getSize(&streamSize) == kcomSuccess && streamSize == size);
  stream->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int silenced = uerSetMode(kuerModeSilent);
  (void)silenced;
  CBytesStream stream(data, size);
  CBytesAsset asset(&stream);
  const tSfntType kind = CSfntReader::kindOf(data, size);
  fuzzCheck(bool(CSfntReader::isTrueTypeFont(&asset, nullptr)) == (kind == kSfntTrueType));
  fuzzCheck(bool(CSfntReader::isOpenTypeFont(&asset, nullptr)) == (kind == kSfntOpenType));
  CSfntReader sfnt;
  readWith(&sfnt, &asset, kind != kSfntNone, size);
  CType1Reader type1;
  readWith(&type1, &asset, CType1Reader::isType1(&asset, nullptr, nullptr), size);
  CCoffReader coff;
  readWith(&coff, &asset, CCoffReader::isCoff(&asset), size);
  uerResetError();
  return 0;
}

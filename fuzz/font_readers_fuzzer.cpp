// Feeds arbitrary bytes to the font filter's readers (Filters/FontImport)
// as the data of an asset: the sfnt, Type 1 and Windows font recognition,
// then each reader's initialisation and its properties. Besides running
// clean, it checks what the readers promise: the sfnt kind from the bytes
// agrees with the asset tests, a reader opens only what its recognition
// takes, and an opened reader of the data hands out a stream of the whole
// input. The input is never a resource fork (the asset has none), but it
// may be a resource file of 'sfnt' resources.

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

// Opens the reader; when it opens, its properties and its stream, which
// holds `size` bytes unless that is 0 (a font gathered from resources).
void readWith(CFontReader* reader, IAssetAccess* asset, bool recognised, size_t size) {
  if (!reader->initialize(asset)) return;
  fuzzCheck(recognised);
  CFontProperties properties;
  (void)reader->getFontProperties(&properties);
  IDataStream* stream = nullptr;
  fuzzCheck(reader->getDataStream(&stream) == 1);
  u64 streamSize = 0;
  fuzzCheck(stream->getSize(&streamSize) == kcomSuccess && (size == 0 || streamSize == size));
  stream->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int silenced = uerSetMode(kuerModeSilent);
  (void)silenced;
  CBytesStream stream(data, size);
  CBytesAsset asset(&stream);
  // Bytes of no sfnt kind may still be a resource file of 'sfnt' resources.
  const tSfntType kind = CSfntReader::kindOf(data, size);
  int trueTypeInResources = 0, openTypeInResources = 0;
  const bool trueType = CSfntReader::isTrueTypeFont(&asset, &trueTypeInResources);
  const bool openType = CSfntReader::isOpenTypeFont(&asset, &openTypeInResources);
  if (kind != kSfntNone) {
    fuzzCheck(trueType == (kind == kSfntTrueType) && !trueTypeInResources);
    fuzzCheck(openType == (kind == kSfntOpenType) && !openTypeInResources);
  }
  CSfntReader sfnt;
  readWith(&sfnt, &asset, trueType || openType, kind != kSfntNone ? size : 0);
  CType1Reader type1;
  readWith(&type1, &asset, CType1Reader::isType1(&asset, nullptr, nullptr), size);
  CCoffReader coff;
  readWith(&coff, &asset, CCoffReader::isCoff(&asset), size);
  uerResetError();
  return 0;
}

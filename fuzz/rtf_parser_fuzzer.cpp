// Feeds arbitrary bytes to the RTF parser (Filters/RtfImport) as the data
// of an asset: the full parse without text, with text and no limit, and
// with a limit of 7 units, then the quick parse of the sizes. Besides
// running clean, it checks what the parser promises: a limit caps the
// body and side text (the separator aside), every parse of the same bytes
// agrees on success, and the sizes of a successful parse are never 0.

#include <cstddef>
#include <cstdint>

#include "CRTFParser.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "uerErrors.h"

namespace {

constexpr u32 kLimit = 7;
// The "\r\r" between the body and the side text.
constexpr u32 kSeparatorUnits = 2;

int parseWith(IAssetAccess* asset, int extract, u32 limit) {
  CRTFParser parser;
  const int result = parser.initialize(asset, 0, extract, limit);
  CRTFProperties properties;
  parser.getProperties(&properties);
  fuzzCheck(extract || properties.documentText.isEmpty());
  fuzzCheck(limit == 0 || properties.documentText.length() <= limit + kSeparatorUnits);
  if (result) {
    fuzzCheck(properties.paperWidth != 0 && properties.paperHeight != 0);
    fuzzCheck(properties.marginLeft != 0 && properties.marginTop != 0);
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int silenced = uerSetMode(kuerModeSilent);
  (void)silenced;
  CBytesStream stream(data, size);
  CBytesAsset asset(&stream);
  const int plain = parseWith(&asset, 0, 0);
  fuzzCheck(parseWith(&asset, 1, 0) == plain);
  fuzzCheck(parseWith(&asset, 1, kLimit) == plain);
  CRTFParser quick;
  (void)quick.initialize(&asset, 1, 0, 0);
  uerResetError();
  return 0;
}

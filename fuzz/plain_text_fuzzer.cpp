// Feeds arbitrary bytes to the plain-text filter's units
// (Filters/TextImport) as the data of an asset named x.txt: its
// recognition, then the text read with the limits 0, 3 and 16000, with and
// without ignored empty lines. Besides running clean, it checks what the
// reading promises: every read of bytes in memory succeeds, a limit caps
// the units, the text has at most two UTF-16 units per unit read, and with
// ignored empty lines no two line breaks follow each other.

#include <cstddef>
#include <cstdint>

#include "CTextBuffer.h"
#include "CXString.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "TextImport.h"
#include "uerErrors.h"

namespace {

bool hasAdjacentLineBreaks(const CXString& text) {
  const unsigned short* const units = text.getUCharPtrReadOnlyTerminated();
  for (u32 i = 0; units && i + 1 < text.length(); ++i)
    if ((units[i] == 13 || units[i] == 10) && (units[i + 1] == 13 || units[i + 1] == 10)) return true;
  return false;
}

void readWith(IAssetAccess* asset, u32 limit, bool ignoreEmptyLines) {
  CTextBuffer buffer;
  fuzzCheck(buffer.initFromAsset(asset, limit, ignoreEmptyLines) == 1);
  fuzzCheck(limit == 0 || buffer.count() <= limit);
  CXString text;
  fuzzCheck(buffer.getCXString(&text) == 1);
  fuzzCheck(text.length() <= 2 * u64(buffer.count()));
  fuzzCheck(!ignoreEmptyLines || !hasAdjacentLineBreaks(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int silenced = uerSetMode(kuerModeSilent);
  (void)silenced;
  CBytesStream stream(data, size);
  CNamedBytesAsset asset(&stream, "txt");
  (void)CTextImport::quickTest(&asset);
  for (const u32 limit : {0u, 3u, 16000u})
    for (const bool ignoreEmptyLines : {false, true}) readWith(&asset, limit, ignoreEmptyLines);
  uerResetError();
  return 0;
}

// Feeds arbitrary bytes as the ImageServer processor's parameter string
// (AssetProcessors/ImageServerProcessor ConversionParameters.h), which
// arrives in asset actions' options and in other machines' conversion
// requests. Besides running clean, it checks that every value read lies in
// its range, and that a string that parses is written back into one that
// reads to the same values and writes the same again. Backslashes are not
// escaped in the format (a text ending in one, or holding one before a
// quote, does not read back as written), and very large numbers are
// written in a form the number reader does not read: texts with
// backslashes and numbers of 10^9 and more are left out of that check.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ConversionParameters.h"
#include "FuzzCheck.h"
#include "uerErrors.h"

namespace {

void checkRanges(const tParameters& p) {
  fuzzCheck(p.format == kheliosUnknownImageType || p.format < kheliosImageTypeCount - 1);
  fuzzCheck(p.compression < kheliosCompressionCount && p.colorSpace < kheliosColorSpaceCount);
  fuzzCheck(p.rotate % 90 == 0 && p.rotate >= 0 && p.rotate < 360);
  fuzzCheck(p.compressQuality >= 1 && p.compressQuality <= 100 && p.pageNumber >= 1);
  fuzzCheck(p.cropLeft >= 0 && p.cropTop >= 0 && p.cropRight >= 0 && p.cropBottom >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uerSetMode(kuerModeSilent);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  tParameters parsed;
  const int good = parseParameterString(CXString(bytes.c_str()), &parsed);
  checkRanges(parsed);
  const auto plain = [](const CXString& text) { return text.getUTF8String().find('\\') == std::string::npos; };
  const bool modest = parsed.xResolution < 1e9 && parsed.cropLeft < 1e9 && parsed.cropTop < 1e9 &&
                      parsed.cropRight < 1e9 && parsed.cropBottom < 1e9;
  if (good && modest && plain(parsed.profilePath) && plain(parsed.additionalLayoutParameters)) {
    CXString written;
    fuzzCheck(createParameterString(parsed, &written) == 1);
    tParameters again;
    fuzzCheck(parseParameterString(written, &again) == 1);
    CXString rewritten;
    createParameterString(again, &rewritten);
    fuzzCheck(rewritten.getUTF8String() == written.getUTF8String());
    fuzzCheck(again.format == parsed.format && again.profilePath.getUTF8String() == parsed.profilePath.getUTF8String());
  }
  uerResetError();
  return 0;
}

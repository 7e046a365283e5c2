// Feeds arbitrary bytes, read as UTF-16 units in host order (U+0000
// included), to the page merge processor's parameter text as action
// parameters bring it. The name parsed is written back and parsed again to
// the same name; a name the processor would write holds no "/" and no
// U+0000, is neither "." nor "..", and ends with ".pdf"; a refused one
// gives no name.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CXString.h"
#include "FuzzCheck.h"
#include "PDFPageMergeParams.h"
#include "uerErrors.h"

namespace {

bool silenceErrors() {
  uerSetMode(kuerModeSilent);
  return true;
}

void checkOutputName(const CPDFPageMergeParams& params) {
  CXString output("stale");
  if (!params.outputName(&output)) {
    fuzzCheck(output.isEmpty());
    return;
  }
  fuzzCheck(output.countUChar('/') == 0 && output.countUChar(0) == 0);
  fuzzCheck(output != CXString(".") && output != CXString(".."));
  fuzzCheck(output.endsWith(CXString(".pdf"), kStringCompareIgnoreCase));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silenced = silenceErrors();
  (void)silenced;
  std::vector<unsigned short> units(size / 2);
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
  CXString text;
  text.setUChars(units.data(), u32(units.size()), 0);
  CPDFPageMergeParams params;
  fuzzCheck(params.parseParameterString(text) == 1);
  CXString written;
  params.createParametersString(&written);
  fuzzCheck(written.isEmpty() == params.fileName().isEmpty());
  CPDFPageMergeParams again;
  fuzzCheck(again.parseParameterString(written) == 1);
  fuzzCheck(again.fileName() == params.fileName());
  checkOutputName(params);
  return 0;
}

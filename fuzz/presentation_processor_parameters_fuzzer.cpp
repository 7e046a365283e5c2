// Feeds arbitrary text to the Office Open XML presentation processor's
// parameter reader: the first byte's lowest bit turns validation on, the
// rest is UTF-8. Whatever the reading gave is written and read again
// (without validation, which the first reading already had its chance to
// apply) and must write the same string: the written form is the
// reader's own. Texts holding a double quote cannot be written between
// two, and margins of 1e15 and more have no decimals left to write, so
// those readings are only written.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "CXString.h"
#include "FuzzCheck.h"
#include "OpenXMLPresentationProcessorParams.h"
#include "uerErrors.h"

namespace {

bool silenceErrors() {
  uerSetMode(kuerModeSilent);
  return true;
}

constexpr double kLargestCompared = 1e15;

bool writesBack(const COpenXMLPresentationProcParams& p) {
  for (const CXString* text : {&p.m_fileName, &p.m_mediaDir, &p.m_imageMaster, &p.m_slideMaster}) {
    if (text->indexOf('"') >= 0) return false;
  }
  for (const double margin : {p.m_left, p.m_right, p.m_top, p.m_bottom}) {
    if (!(std::fabs(margin) < kLargestCompared)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silenced = silenceErrors();
  (void)silenced;
  if (size == 0) return 0;
  CXString text;
  text.setChars(reinterpret_cast<const char*>(data + 1), u32(size - 1), nullptr);
  COpenXMLPresentationProcParams read;
  read.initFromString(text, data[0] & 1);
  CXString written;
  fuzzCheck(read.getAsString(&written) == 1);
  if (!writesBack(read)) return 0;
  COpenXMLPresentationProcParams again;
  fuzzCheck(again.initFromString(written, 0) == 1);
  CXString rewritten;
  fuzzCheck(again.getAsString(&rewritten) == 1);
  fuzzCheck(rewritten == written);
  return 0;
}

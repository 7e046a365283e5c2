// Feeds arbitrary text to the PowerPoint processor's parameter reader: the
// first byte's lowest bit chooses the adjustment of the insert mode, the
// rest is UTF-8. Whatever the reading gave is written and read again
// (without the adjustment, which the first reading already had its chance
// to apply) and must give the same fields; margins come back to three
// decimals, and those closer to 0 than 0.001 as 0.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "CXString.h"
#include "FuzzCheck.h"
#include "PowerPointProcParams.h"
#include "uerErrors.h"

namespace {

bool silenceErrors() {
  uerSetMode(kuerModeSilent);
  return true;
}

// Margins so large that no decimals fit in the written number are not
// compared: the reader's numbers have no exponent to carry them.
constexpr double kLargestCompared = 1e15;

bool anyMarginWritten(const CPowerPointProcParams& p) {
  for (const double margin : {p.m_marginLeft, p.m_marginRight, p.m_marginTop, p.m_marginBottom}) {
    if (std::fabs(margin) >= 0.001) return true;
  }
  return false;
}

void checkMargin(double read, double again) {
  if (std::fabs(read) >= kLargestCompared) return;
  if (std::fabs(read) < 0.001) {
    fuzzCheck(again == 0);
    return;
  }
  fuzzCheck(std::fabs(read - again) <= 0.0005 + std::fabs(read) * 1e-9);
}

void checkSameFields(const CPowerPointProcParams& read, const CPowerPointProcParams& again) {
  fuzzCheck(read.m_fileName == again.m_fileName);
  fuzzCheck(read.m_mediaFolder == again.m_mediaFolder);
  fuzzCheck(read.m_pixelConverterText == again.m_pixelConverterText);
  fuzzCheck(read.m_acceptPresentations == again.m_acceptPresentations);
  fuzzCheck(read.m_firstPage == again.m_firstPage);
  fuzzCheck(read.m_retainDesign == again.m_retainDesign);
  fuzzCheck(read.m_mediaFolderWithName == again.m_mediaFolderWithName);
  fuzzCheck(read.m_insertMode == again.m_insertMode);
  fuzzCheck(read.m_scaleDown == again.m_scaleDown);
  fuzzCheck(read.m_scaleUp == again.m_scaleUp);
  fuzzCheck(read.m_preprocessPictures == again.m_preprocessPictures);
  fuzzCheck(read.m_horizontalPlacement == again.m_horizontalPlacement);
  fuzzCheck(read.m_verticalPlacement == again.m_verticalPlacement);
  checkMargin(read.m_marginLeft, again.m_marginLeft);
  checkMargin(read.m_marginRight, again.m_marginRight);
  checkMargin(read.m_marginTop, again.m_marginTop);
  checkMargin(read.m_marginBottom, again.m_marginBottom);
  if (anyMarginWritten(read)) fuzzCheck(read.m_marginUnit == again.m_marginUnit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silenced = silenceErrors();
  (void)silenced;
  if (size == 0) return 0;
  CXString text;
  text.setChars(reinterpret_cast<const char*>(data + 1), u32(size - 1), nullptr);
  CPowerPointProcParams read;
  read.initFromString(text, data[0] & 1);
  CXString written;
  fuzzCheck(read.getAsString(&written) == 1);
  CPowerPointProcParams again;
  fuzzCheck(again.initFromString(written, 0) == 1);
  checkSameFields(read, again);
  return 0;
}

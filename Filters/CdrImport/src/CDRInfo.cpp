// CCDRInfo (CDRInfo.h): the texts made readable.

#include "CDRInfo.h"

namespace {

constexpr double kInchesPerTenthMicrometre = 3.937007874015748e-06;
constexpr u32 kLengthDecimals = 4;

void oneValueALine(CXString* text) {
  text->replaceAllSubstrings(CXString(";"), CXString("\r"));
  text->replaceAllSubstrings(CXString(","), CXString("\r"));
}

void toInches(CXString* length) {
  if (length->isEmpty()) return;
  double value = 0;
  length->stringToFloat(&value);
  length->floatToString(value * kInchesPerTenthMicrometre, kLengthDecimals);
}

}  // namespace

void CCDRInfo::makeReadable() {
  oneValueALine(&keywords);
  if (programVersion.length() > 1) programVersion = programVersion.substring(0, programVersion.length() - 2);
  oneValueALine(&author);
  oneValueALine(&lastAuthor);
  toInches(&pageWidth);
  toInches(&pageHeight);
}

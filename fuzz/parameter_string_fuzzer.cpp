// Feeds arbitrary UTF-8 text to the pixel converter's parameter reader and
// writes the parsed set back. Whatever the text, reading ends in a parsed
// set (with refusals recorded), never a crash; and the written form is
// stable: reading it and writing again gives the same text, with nothing
// refused.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CXString.h"
#include "FuzzCheck.h"
#include "Parameters.h"
#include "uerErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CXString text;
  text.setChars(reinterpret_cast<const char*>(data), u32(size), static_cast<const char*>(nullptr));
  CParameters parameters;
  parameters.initFromString(text);
  uerResetError();
  CXString written;
  fuzzCheck(parameters.getAsString(&written) == 1);

  CParameters again;
  fuzzCheck(again.initFromString(written) == 1);
  CXString rewritten;
  again.getAsString(&rewritten);
  fuzzCheck(written.getUTF8String() == rewritten.getUTF8String());
  return 0;
}

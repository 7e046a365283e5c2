// Feeds a cell value and a number format to the Excel format interpreter:
// the first eight bytes are the value (a double in host order, so every
// pattern of bits, infinities and not-a-number included), the rest the
// format as UTF-8. Each pair is rendered in both date systems; whatever the
// format, the interpreter answers a text or a failure and reads nothing
// outside its buffers (the sanitizers see to that). The month and weekday
// names are not loaded here: the resource texts only stand in for them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "MSExcelFormatInterpreter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  double value = 0;
  if (size < sizeof value) return 0;
  std::memcpy(&value, data, sizeof value);
  const std::string format(reinterpret_cast<const char*>(data) + sizeof value, size - sizeof value);
  for (int is1904 : {0, 1}) {
    CXString text;
    CMSExcelFormatInterpreter::interpretFormat(is1904, value, CXString(format.c_str()), &text);
  }
  return 0;
}

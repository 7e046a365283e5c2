// Parses arbitrary bytes as a web page with the HTML parser: as a page and
// as an MHT archive, with and without its picture list (the asset answers
// a POSIX path), and, behind the UTF-16 mark FF FE, as a UTF-16 page.
// Whatever the bytes, a parse answers a result or a failure, fills rows
// no longer than their buffers and reads nothing outside the held page
// (the sanitizers see to that); its scans are linear, so a megabyte parses
// well within the run's time limit.

#include <cstddef>
#include <cstdint>
#include <string>

#include "HTML_Parser.h"
#include "MemoryPageAsset.h"
#include "ommMemory.h"

namespace {

void parse(const std::string& bytes, int isMHT, bool withPictures) {
  CMemoryPageAsset asset(bytes, "/srv/site/pages/page.html");
  CMetadataStrings strings(kHTMLStringCount, 1);
  u8 charset[kHTMLCharsetBufferBytes] = {};
  char* pictures = nullptr;
  tHTMLSetupValues settings;
  settings.limitText = bytes.size() % 2;
  settings.maxText = u32(bytes.size() / 3);
  CHTML_Parser().parseHTML(&asset, isMHT, settings, &strings, charset, withPictures ? &pictures : nullptr);
  if (pictures) ommDisposePtr(pictures);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  parse(bytes, 0, true);
  parse(bytes, 0, false);
  parse(bytes, 1, true);
  parse("\xFF\xFE" + bytes, 0, false);
  return 0;
}

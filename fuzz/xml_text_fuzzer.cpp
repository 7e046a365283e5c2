// Reads arbitrary bytes as an XML document with the web-page filter's XML
// reader: its text without a limit and with a limit of 7 characters, and
// whether it is an SVG drawing. Whatever the bytes, each answers a result
// or a failure with the text gathered so far, and expat's limits keep
// entity expansion small (the sanitizers see to the rest).

#include <cstddef>
#include <cstdint>
#include <string>

#include "MemoryPageAsset.h"
#include "XMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMemoryPageAsset document(std::string(reinterpret_cast<const char*>(data), size));
  CXMLParser parser;
  CXString text;
  parser.readText(&document, 0, &text);
  parser.readText(&document, 7, &text);
  parser.isSVG(&document);
  return 0;
}

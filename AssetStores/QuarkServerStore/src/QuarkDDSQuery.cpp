// Query strings and server errors of the document-server exchange.

#include "QuarkDDSQuery.h"

#include <cstdio>
#include <string>

#include "uerErrors.h"

namespace {

std::string percentEncoded(const std::string& text, char c) {
  static const char kHex[] = "0123456789ABCDEF";
  const unsigned char code = static_cast<unsigned char>(c);
  const char escape[] = {'%', kHex[code >> 4], kHex[code & 0xF], '\0'};
  std::string out;
  for (const char each : text) {
    if (each == c) out += escape;
    else out += each;
  }
  return out;
}

}  // namespace

void replaceHTMLChar(CXString* text, char c) {
  *text = CXString(percentEncoded(text->getUTF8String(), c).c_str());
}

void appendHTTPParameterCXString(const CXString& item, CXString* query) {
  if (item.isEmpty()) return;
  CXString encoded = item;
  replaceHTMLChar(&encoded, ' ');
  replaceHTMLChar(&encoded, '\t');
  *query = *query + (query->isEmpty() ? "?" : "&") + encoded;
}

void appendHTTPParameter(const char* item, CXString* query) {
  if (item && *item) appendHTTPParameterCXString(CXString(item), query);
}

int setErrorFromHTTPHeader(PtrReference<CHTTPHeader> header) {
  static const char kMark[] = "Error #";
  const std::string line = header->getStatusLine().getUTF8String();
  const std::size_t at = line.find(kMark);
  if (at == std::string::npos) return 1;
  int number = 0;
  // No digits after the mark leave the native error 0.
  std::sscanf(line.c_str() + at, "Error #%d", &number);
  const std::size_t dash = line.find(" - ", at);
  CXString text(dash == std::string::npos ? "" : line.substr(dash + 3).c_str());
  uerNoError_func(kQuarkDDSServerError, number, 1, &text, __FILE__, __LINE__);
  return 0;
}

// Query strings and server errors of the document-server exchange.

#include "QuarkDDSQuery.h"

#include <cstdio>
#include <string>

#include "uerErrors.h"

namespace {

// `text` with every character `encodes` picks written as "%" and its code
// in two upper-case hexadecimal digits.
template <typename Picks>
std::string percentEncoded(const std::string& text, Picks encodes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char each : text) {
    const unsigned char code = static_cast<unsigned char>(each);
    if (!encodes(each)) {
      out += each;
      continue;
    }
    out += '%';
    out += kHex[code >> 4];
    out += kHex[code & 0xF];
  }
  return out;
}

// Bytes no URL may hold raw: a line end among them would end the request
// line early and start a header of the text's choosing.
bool isControlByte(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// What follows the version and the code of a status line ("Not Found" of
// "HTTP/1.1 404 Not Found"); empty when there is nothing.
std::string reasonPhrase(const std::string& statusLine) {
  static const char kBlanks[] = " \t";
  std::size_t at = 0;
  for (int field = 0; field < 2; ++field) {
    at = statusLine.find_first_of(kBlanks, statusLine.find_first_not_of(kBlanks, at));
    if (at == std::string::npos) return std::string();
  }
  at = statusLine.find_first_not_of(kBlanks, at);
  return at == std::string::npos ? std::string() : statusLine.substr(at);
}

}  // namespace

void replaceHTMLChar(CXString* text, char c) {
  *text = CXString(percentEncoded(text->getUTF8String(), [c](char each) { return each == c; }).c_str());
}

std::string encodedQueryValue(const std::string& value) {
  return percentEncoded(value, [](char each) {
    return each == '%' || each == '&' || each == '#' || each == '+' || isControlByte(each);
  });
}

void appendHTTPParameterCXString(const CXString& item, CXString* query) {
  if (item.isEmpty()) return;
  const std::string encoded =
      percentEncoded(item.getUTF8String(), [](char each) { return each == ' ' || isControlByte(each); });
  *query = *query + (query->isEmpty() ? "?" : "&") + CXString(encoded.c_str());
}

void appendHTTPParameter(const char* item, CXString* query) {
  if (item && *item) appendHTTPParameterCXString(CXString(item), query);
}

int setErrorFromHTTPHeader(PtrReference<CHTTPHeader> header) {
  static const char kMark[] = "Error #";
  const std::string line = header->getStatusLine().getUTF8String();
  const std::size_t at = line.find(kMark);
  if (at != std::string::npos) {
    int number = 0;
    // No digits after the mark leave the native error 0.
    std::sscanf(line.c_str() + at, "Error #%d", &number);
    const std::size_t dash = line.find(" - ", at);
    CXString text(dash == std::string::npos ? "" : line.substr(dash + 3).c_str());
    uerNoError_func(kQuarkDDSServerError, number, 1, &text, __FILE__, __LINE__);
    return 0;
  }
  const unsigned code = header->getStatusCode();
  if (code >= 200 && code <= 299) return 1;
  // An error page, a redirect or an interim answer is no answer to the
  // request: its body would stand in for the output asked for.
  CXString reason(reasonPhrase(line).c_str());
  uerNoError_func(kQuarkDDSServerError, int(code), 1, &reason, __FILE__, __LINE__);
  return 0;
}

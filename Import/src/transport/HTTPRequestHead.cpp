// The reader of HTTP request heads (HTTPRequestHead.h).

#include "HTTPRequestHead.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "CByteReader.h"

namespace {

// RFC 9110's tchar: the characters of a method or a header's name.
bool isTokenCharacter(unsigned char c) {
  return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
}

bool isToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return isTokenCharacter(u8(c)); });
}

// A request target in origin or asterisk form: visible ASCII only.
bool isTarget(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return u8(c) > 0x20 && u8(c) < 0x7F; });
}

// A header's value: visible characters, blanks and tabs, and the bytes of
// UTF-8 (obs-text); no control character.
bool isFieldValue(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return u8(c) >= 0x20 ? u8(c) != 0x7F : c == '\t'; });
}

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string_view();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = char(std::tolower(u8(c)));
  return lower;
}

// The next line of `reader` without its CR LF into *line: kRead, or the
// outcome that ends the head (kMalformed at the end of the bytes and for a
// CR without LF or a bare LF).
CHTTPRequestHead::tOutcome readLine(CByteReader* reader, std::string* line) {
  line->clear();
  for (;;) {
    const u8 c = reader->readU8();
    if (reader->failed()) return CHTTPRequestHead::kMalformed;
    if (c == '\r') return reader->readU8() == '\n' && reader->ok() ? CHTTPRequestHead::kRead : CHTTPRequestHead::kMalformed;
    if (c == '\n') return CHTTPRequestHead::kMalformed;
    if (line->size() == CHTTPRequestHead::kLongestLine) return CHTTPRequestHead::kLineTooLong;
    line->push_back(char(c));
  }
}

}  // namespace

CHTTPRequestHead::tOutcome CHTTPRequestHead::read(const unsigned char* bytes, u64 length) {
  *this = CHTTPRequestHead();
  CByteReader reader(bytes, length);
  std::string line;
  tOutcome outcome = readLine(&reader, &line);
  if (outcome != kRead) return outcome;
  if (!readRequestLine(line)) return kMalformed;
  for (;;) {
    outcome = readLine(&reader, &line);
    if (outcome != kRead) return outcome;
    if (line.empty()) break;
    if (m_headers.size() == kMostHeaderLines) return kTooManyHeaders;
    if (!readHeaderLine(line)) return kMalformed;
  }
  m_headLength = reader.offset();
  return kRead;
}

bool CHTTPRequestHead::readRequestLine(const std::string& line) {
  const size_t blank = line.find(' ');
  const size_t second = blank == std::string::npos ? blank : line.find(' ', blank + 1);
  if (second == std::string::npos) return false;
  m_method = line.substr(0, blank);
  m_target = line.substr(blank + 1, second - blank - 1);
  const std::string_view version = std::string_view(line).substr(second + 1);
  constexpr std::string_view kPrefix = "HTTP/1.";
  if (!isToken(m_method) || !isTarget(m_target) || version.size() != kPrefix.size() + 1 ||
      version.substr(0, kPrefix.size()) != kPrefix || !std::isdigit(u8(version.back()))) {
    return false;
  }
  m_minorVersion = version.back() - '0';
  return true;
}

bool CHTTPRequestHead::readHeaderLine(const std::string& line) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  const std::string_view name = std::string_view(line).substr(0, colon);
  const std::string_view value = trimmed(std::string_view(line).substr(colon + 1));
  // A blank before the colon, or a line that begins with one (folding), is
  // no name.
  if (!isToken(name) || !isFieldValue(value)) return false;
  m_headers.emplace_back(lowerCase(name), std::string(value));
  return true;
}

bool CHTTPRequestHead::header(std::string_view name, std::string* value) const {
  const std::string wanted = lowerCase(name);
  bool found = false;
  for (const auto& [own, text] : m_headers) {
    if (own != wanted) continue;
    if (value) *value = found ? *value + ", " + text : text;
    found = true;
  }
  return found;
}

bool CHTTPRequestHead::bodyLength(u64* length) const {
  *length = 0;
  if (header("transfer-encoding", nullptr)) return false;
  bool seen = false;
  for (const auto& [name, text] : m_headers) {
    if (name != "content-length") continue;
    u64 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || (seen && value != *length)) {
      return false;
    }
    *length = value;
    seen = true;
  }
  return true;
}

bool CHTTPRequestHead::listHas(const std::string& text, std::string_view token) {
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(',', start), text.size());
    if (lowerCase(trimmed(std::string_view(text).substr(start, end - start))) == lowerCase(token)) return true;
    start = end + 1;
  }
  return false;
}

bool CHTTPRequestHead::keepsAlive() const {
  std::string connection;
  header("connection", &connection);
  return m_minorVersion >= 1 ? !listHas(connection, "close") : listHas(connection, "keep-alive");
}

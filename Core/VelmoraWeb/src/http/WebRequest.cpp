// One HTTP request as the web service reads it (WebRequest.h).

#include "http/WebRequest.h"

#include <algorithm>

#include "CByteReader.h"
#include "service/WebErrors.h"
#include "uerErrors.h"

namespace {

// Turns the raw bytes of one HTTP request into a checked head, decoded path segments, query
// parameters and a copied body. read drives it: the head comes first, then the length rules, then
// readTarget, which splits the target and passes each piece through decode. The first check that
// fails ends the reading with an HTTP status and a recorded module error. The lookups for
// parameters and cookies work on what a successful read left behind.
int hexValue(u8 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The pieces of `text` between `separator`s, empty ones too.
std::vector<std::string_view> pieces(std::string_view text, char separator) {
  // The pieces are views into `text`, so they live no longer than it does. "a//b" gives "a", ""
  // and "b", and an empty text gives one empty piece, which is why callers test for emptiness
  // themselves.
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

int refused(int status, int error) {
  uerNoError(error);
  return status;
}

}  // namespace

// Decodes in a single pass, so "%2541" becomes "%41" and is not decoded again. For "%41" the
// digits are 4 and 1, and 4 << 4 | 1 is 65, the letter A. After a false return, `decoded` may hold
// the part before the bad escape.
bool CWebRequest::decode(std::string_view text, bool plusIsBlank, std::string* decoded) {
  decoded->clear();
  CByteReader reader(text.data(), text.size());
  while (!reader.atEnd()) {
    const u8 c = reader.readU8();
    if (c == '+' && plusIsBlank) {
      decoded->push_back(' ');
    } else if (c != '%') {
      decoded->push_back(char(c));
    } else {
      const int high = hexValue(reader.readU8());
      const int low = hexValue(reader.readU8());
      // An escape cut off by the end of the text, such as "%4", shows up here as a failed reader.
      if (reader.failed() || high < 0 || low < 0) return false;
      decoded->push_back(char(high << 4 | low));
    }
  }
  return true;
}

// Appends to m_path and m_parameters, so both must be empty on entry; read sees to that by
// resetting the object.
bool CWebRequest::readTarget(const std::string& target) {
  // Origin form only: a path from the root, perhaps a query.
  if (target.empty() || target[0] != '/') return false;
  const size_t question = target.find('?');
  // In "/a/b?x=1" the question mark is at 4, so 3 characters from position 1 give "a/b". Without a
  // query the count is npos and the view runs to the end.
  const std::string_view path = std::string_view(target).substr(1, question == std::string::npos ? question : question - 1);
  if (!path.empty()) {
    // Splitting comes before decoding, so an escaped slash stays inside its segment: "/a%2Fb" is
    // the one segment "a/b".
    for (const std::string_view segment : pieces(path, '/')) {
      std::string decoded;
      if (!decode(segment, false, &decoded)) return false;
      m_path.push_back(std::move(decoded));
    }
    // "/a/" names what "/a" names.
    if (m_path.back().empty()) m_path.pop_back();
  }
  if (question == std::string::npos) return true;
  for (const std::string_view pair : pieces(std::string_view(target).substr(question + 1), '&')) {
    if (pair.empty()) continue;
    // A name without '=' gets an empty value, and only the first '=' separates: "a=b=c" is "a"
    // with "b=c".
    const size_t equals = pair.find('=');
    std::string name, value;
    if (!decode(pair.substr(0, equals), true, &name) ||
        (equals != std::string_view::npos && !decode(pair.substr(equals + 1), true, &value))) {
      return false;
    }
    m_parameters.emplace_back(std::move(name), std::move(value));
  }
  return true;
}

int CWebRequest::read(const unsigned char* bytes, u64 length) {
  *this = CWebRequest();
  switch (m_head.read(bytes, length)) {
    case CHTTPRequestHead::kRead:
      break;
    case CHTTPRequestHead::kTooManyHeaders:
      return refused(431, kwebErrTooLarge);
    case CHTTPRequestHead::kLineTooLong:
      return refused(413, kwebErrTooLarge);
    default:
      return refused(400, kwebErrMalformedRequest);
  }
  u64 bodyLength = 0;
  if (m_head.header("transfer-encoding", nullptr)) return refused(411, kwebErrLengthRequired);
  if (!m_head.bodyLength(&bodyLength)) return refused(400, kwebErrMalformedRequest);
  if (bodyLength > CHTTPRequestHead::kLongestBody) return refused(413, kwebErrTooLarge);
  // The port delivers the whole body; fewer bytes are no request of it.
  if (length - m_head.headLength() != bodyLength) return refused(400, kwebErrMalformedRequest);
  if (!readTarget(m_head.target())) return refused(400, kwebErrMalformedRequest);
  // The size limit and the exact length were checked above, so the copy stays within `bytes` and
  // the cast loses nothing.
  m_body.assign(reinterpret_cast<const char*>(bytes) + m_head.headLength(), size_t(bodyLength));
  return 0;
}

bool CWebRequest::parameter(std::string_view name, std::string* value) const {
  const auto found = std::find_if(m_parameters.begin(), m_parameters.end(),
                                  [name](const auto& pair) { return pair.first == name; });
  if (found == m_parameters.end()) return false;
  *value = found->second;
  return true;
}

bool CWebRequest::cookie(std::string_view name, std::string* value) const {
  std::string cookies;
  if (!m_head.header("cookie", &cookies)) return false;
  // "a=1; b=2", joined with ", " when the head has several lines.
  for (std::string_view pair : pieces(cookies, ';')) {
    for (std::string_view one : pieces(pair, ',')) {
      // Blanks before a name are skipped, and a piece of blanks alone is passed over. For "a=1;
      // b=2" the second piece " b=2" is compared as "b".
      const size_t first = one.find_first_not_of(' ');
      if (first == std::string_view::npos) continue;
      one.remove_prefix(first);
      const size_t equals = one.find('=');
      if (equals == std::string_view::npos || one.substr(0, equals) != name) continue;
      *value = std::string(one.substr(equals + 1));
      return true;
    }
  }
  return false;
}

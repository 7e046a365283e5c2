// The HTTP response reader: status lines, header lines, challenges and
// chunk sizes, on the reply tokenizer.

#include "CHTTPParser.h"

#include <cstring>
#include <new>

#include "URLCommonUtils.h"
#include "UrlStackErrors.h"

namespace {

using P = CStringParser;
constexpr unsigned kBlanks = P::kTokenSpace | P::kTokenTab;

// An HTTP date value as a time: HTTP dates are Greenwich time.
bool dateOf(const CToken& value, u32* time) {
  unsigned short year = 0;
  unsigned char month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!value.isADate(&year, &month, &day, &hour, &minute, &second)) return false;
  *time = createUniversalTime(year, month, day, hour, minute, second);
  return true;
}

bool isBlank(char byte) { return byte == ' ' || byte == '\t'; }

// The next parameter of a challenge's list from `at` on: its bytes up to a
// comma outside double quotes (the quoted qop list "auth,auth-int" holds
// one), without the blanks around it; `at` moves past the comma. False at
// the end of the list.
bool nextParameter(const CToken& list, unsigned* at, CToken* parameter) {
  const unsigned length = list.getLength();
  while (*at < length && (isBlank(list[*at]) || list[*at] == ',')) ++*at;
  if (*at >= length) return false;
  const unsigned start = *at;
  bool quoted = false;
  for (; *at < length && (quoted || list[*at] != ','); ++*at) {
    if (list[*at] == '"') quoted = !quoted;
  }
  unsigned end = *at;
  while (end > start && isBlank(list[end - 1])) --end;
  *parameter = list.subtoken(start, end - start);
  return true;
}

}  // namespace

CHTTPParser::CHTTPParser(const char* text) : CStringParser(text, text ? unsigned(std::strlen(text)) : 0) {
  setLineSeparator(kLineText, "\r\n");
  setTokenSeparator(kBlanks, nullptr);
}

CHTTPParser::CHTTPParser(CToken& token) : CStringParser(token) {
  setLineSeparator(kLineText, "\r\n");
  setTokenSeparator(kBlanks, nullptr);
}

CHTTPParser::CHTTPParser(unsigned char** handle)
    : CStringParser(reinterpret_cast<const char*>(*handle), ommGetHdlSize(handle)) {
  m_handleLock.emplace(handle);
  setLineSeparator(kLineText, "\r\n");
  setTokenSeparator(kBlanks, nullptr);
}

int getHTTPVersion(CToken& token, tHTTPVersion* version) {
  static const char* const kVersions[] = {"HTTP/0.9", "HTTP/1.0", "HTTP/1.1"};
  for (int i = 0; i < 3; ++i) {
    if (token == kVersions[i]) {
      *version = tHTTPVersion(i);
      return 1;
    }
  }
  return 0;
}

int CHTTPParser::parseStatusLine(unsigned short* status, CXString& statusLine, tHTTPVersion* version) {
  statusLine = CXString();
  CToken line;
  CToken token;
  if (!getNextLine(line) || !getNextToken(token) || !getHTTPVersion(token, version)) return 0;
  statusLine = line.toString();
  unsigned code = 0;
  if (!getNextToken(token) || !token.isANumber(&code, 15) || code > 0xFFFF) return 0;
  *status = static_cast<unsigned short>(code);
  return 1;
}

int CHTTPParser::parseStatusLine(unsigned char** handle, unsigned short* status, CXString& statusLine) {
  CHTTPParser parser(handle);
  tHTTPVersion version = kHTTPVersion10;
  return parser.parseStatusLine(status, statusLine, &version);
}

int CHTTPParser::parseHTTPHeader(unsigned char** handle, PtrReference<CHTTPHeader>& header) {
  CHTTPParser parser(handle);
  unsigned short status = 0;
  CXString statusLine;
  tHTTPVersion version = kHTTPVersion10;
  if (!parser.parseStatusLine(&status, statusLine, &version)) return 0;
  header->setStatusCode(status);
  header->setStatusLine(statusLine);
  header->setVersion(version);
  return parser.parseHTTPHeader(header);
}

int CHTTPParser::parseHTTPHeader(PtrReference<CHTTPHeader>& header) {
  CToken line;
  while (getNextLine(line)) {
    if (line.isEmpty()) return 1;
    if (!parseHeaderLine(line, header)) return 0;
  }
  return 0;
}

int CHTTPParser::parseHeaderLine(CToken& line, PtrReference<CHTTPHeader>& header) {
  if (isBlank(line[0])) return 1;
  CToken name;
  CToken value;
  if (!isHTTPProperty(line, name, value)) return 0;
  if (name.equals("WWW-Authenticate", kTokenCompareIgnoreCase)) return parseWWWAuthenticate(line, header);
  return setProperty(name, value, header);
}

int CHTTPParser::isHTTPProperty(CToken& line, CToken& name, CToken& value) {
  setTokenSeparator(kTokenText | kBlanks, ":");
  const int named = getNextToken(name) && !name.isEmpty();
  setTokenSeparator(kBlanks, nullptr);
  if (!named) return 0;
  // The name must be followed by its colon, blanks aside.
  unsigned at = name.getEnd() + 1 - line.getStart();
  while (isBlank(line[at])) ++at;
  if (line[at] != ':') return 0;
  value = CToken();
  if (at + 1 >= line.getLength()) return 1;
  CToken rest = line.subtoken(at + 1, CToken::kToTheEnd);
  CStringParser parts(rest);
  parts.setTokenSeparator(kTokenText | kTokenLineEnd | kTokenLeadingBlanks, ";");
  if (!parts.getNextToken(value)) value = CToken();
  return 1;
}

int CHTTPParser::setProperty(CToken& name, CToken& value, PtrReference<CHTTPHeader>& header) {
  auto is = [&name](const char* text) { return name.equals(text, kTokenCompareIgnoreCase); };
  CHTTPHeader& record = *header;
  if (is("Transfer-Encoding")) {
    if (!value.equals("chunked", kTokenCompareIgnoreCase)) return 0;
    record.setTransferEncoding(kEncodingChunked);
  } else if (is("Allow")) {
    return allowPropFind(header, value);
  } else if (is("Content-Length")) {
    u64 length = 0;
    if (value.isANumber64(&length, 15)) record.setContentLength(length);
  } else if (is("Last-Modified")) {
    u32 time = 0;
    if (dateOf(value, &time)) record.setLastModified(time);
  } else if (is("Expires")) {
    u32 time = 0;
    if (dateOf(value, &time)) record.setExpires(time);
  } else if (is("Content-Type")) {
    record.setContentType(value.toString());
  } else if (is("Content-Encoding")) {
    record.setContentEncoding(value.toString());
  } else if (is("Content-Language")) {
    record.setContentLanguage(value.toString());
  } else if (is("Content-Location")) {
    record.setContentLocation(value.toString());
  } else if (is("Location")) {
    record.setLocation(value.toString());
  } else if (is("Content-MD5")) {
    record.setContentMD5(value.toString());
  }
  return 1;
}

int CHTTPParser::allowPropFind(PtrReference<CHTTPHeader>& header, CToken& value) {
  CStringParser methods(value);
  methods.setTokenSeparator(kTokenText | kTokenSpace | kTokenLineEnd, ",");
  CToken method;
  unsigned last = CToken::kNotFound;
  while (methods.getNextToken(method) && !method.isEmpty() && method.getStart() != last) {
    last = method.getStart();
    if (method == "PROPFIND") header->setPropFindAllowed(1);
  }
  return 1;
}

int CHTTPParser::isAnAuthType(CToken& token, tAuthType* type) {
  if (token.equals("Basic", kTokenCompareIgnoreCase)) {
    *type = kAuthBasic;
  } else if (token.equals("Digest", kTokenCompareIgnoreCase)) {
    *type = kAuthDigest;
  } else {
    return 0;
  }
  return 1;
}

int CHTTPParser::isAParameter(CToken& token, CToken& name, CToken& value) {
  const unsigned equals = token.indexOf("=");
  if (equals == CToken::kNotFound || equals == 0) return 0;
  name = token.subtoken(0, equals);
  const unsigned rest = equals + 1;
  value = rest < token.getLength() ? token.subtoken(rest, CToken::kToTheEnd)
                                   : CToken(token.getStart() + rest, token.getStart() + rest - 1, token.getText());
  return 1;
}

int CHTTPParser::isAQuotedString(CToken& token, CToken& inner) {
  const unsigned length = token.getLength();
  if (length < 2 || token[0] != '"' || token[length - 1] != '"') return 0;
  inner = token.subtoken(1, length - 2);
  return 1;
}

int CHTTPParser::parseWWWAuthenticate(CToken& line, PtrReference<CHTTPHeader> header) {
  // "WWW-Authenticate:", the scheme, then its parameters.
  const unsigned colon = line.indexOf(":");
  if (colon == CToken::kNotFound) return 0;
  CToken name = line.subtoken(0, colon);
  while (name.getLength() > 0 && isBlank(name[name.getLength() - 1])) name = name.subtoken(0, name.getLength() - 1);
  if (!name.equals("WWW-Authenticate", kTokenCompareIgnoreCase)) return 0;
  // A challenge without a scheme, or of a scheme other than these two, is
  // passed over: servers offer several, one line each.
  if (colon + 1 >= line.getLength()) return 1;
  CToken rest = line.subtoken(colon + 1, CToken::kToTheEnd);
  unsigned at = 0;
  while (at < rest.getLength() && isBlank(rest[at])) ++at;
  unsigned schemeEnd = at;
  while (schemeEnd < rest.getLength() && !isBlank(rest[schemeEnd])) ++schemeEnd;
  CToken scheme = rest.subtoken(at, schemeEnd - at);
  tAuthType type = kAuthNone;
  if (!isAnAuthType(scheme, &type)) return 1;

  CAuthInfo* const made = new (std::nothrow) CAuthInfo(type, header->getURL());
  if (!made) return urlBaseError(kurlBaseErrOutOfMemory);
  PtrReference<CAuthInfo> challenge(made);
  CToken parameter;
  CToken key;
  CToken value;
  CToken inner;
  at = schemeEnd;
  while (nextParameter(rest, &at, &parameter)) {
    if (!isAParameter(parameter, key, value)) continue;
    const CXString text = isAQuotedString(value, inner) ? inner.toString() : value.toString();
    if (key.equals("realm", kTokenCompareIgnoreCase)) {
      challenge->setRealm(text);
    } else if (key.equals("nonce", kTokenCompareIgnoreCase)) {
      challenge->setNonce(text);
    } else if (key.equals("opaque", kTokenCompareIgnoreCase)) {
      challenge->setOpaque(text);
    } else if (key.equals("qop", kTokenCompareIgnoreCase)) {
      challenge->setQop(text);
    }
  }
  header->setChallenge(challenge);
  return 1;
}

int CHTTPParser::parseChunkHeader(unsigned char** handle, unsigned* size) {
  CHTTPParser parser(handle);
  parser.setTokenSeparator(kBlanks | kTokenLineEnd | kTokenText, ";");
  CToken line;
  CToken token;
  return parser.getNextLine(line) && parser.getNextToken(token) && !token.isEmpty() && token.isHex(size);
}

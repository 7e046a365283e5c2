// The URL parse (CURLParser.h): scheme, login, host and port, query and
// fragment, path; and the percent coding of paths. Relies on the text
// utilities (URLCommonUtils.h) for hexadecimal digits.

#include "CURLParser.h"

#include <string>

#include "URLCommonUtils.h"
#include "uerErrors.h"

namespace {

constexpr u16 kFTPPort = 21;
constexpr u16 kHTTPPort = 80;

// The leading decimal digits of `text` kept in 16 bits; 0 when it starts
// with none.
u16 portNumber(const CXString& text) {
  u16 port = 0;
  for (u32 i = 0; i < text.length(); ++i) {
    const unsigned short unit = text.charAt(i);
    if (unit < '0' || unit > '9') break;
    port = u16(port * 10 + (unit - '0'));
  }
  return port;
}

bool passesUnencoded(unsigned char byte) {
  if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) return true;
  for (const char* unreserved = "-_.!~*'():@&=+$,;/?%"; *unreserved; ++unreserved) {
    if (byte == static_cast<unsigned char>(*unreserved)) return true;
  }
  return false;
}

// Takes the last element off `rest`: the text after its last "/" (the
// whole text when it has none), leaving what comes before that "/".
CXString takeLastElement(CXString& rest) {
  const int32 slash = rest.lastIndexOf('/');
  if (slash < 0) {
    CXString element = rest;
    rest = CXString();
    return element;
  }
  CXString element = rest.substring(u32(slash) + 1, 0x7FFFFFFF);
  rest = rest.substring(0, u32(slash));
  return element;
}

}  // namespace

int CURLParser::parse(const CXString& input) {
  u32 start = 0;
  while (start < input.length() && (input.charAt(start) == ' ' || input.charAt(start) == '\t')) ++start;
  const CXString text = input.substring(start, 0x7FFFFFFF);

  const int32 separator = text.indexOf(CXString("://"));
  if (separator < 0) {
    m_url.m_protocolType = kURLProtocolNone;
    m_url.setError(kURLErrorNoScheme);
    return 0;
  }
  const CXString scheme = text.substring(0, u32(separator));
  if (scheme.equals(CXString("ftp"), kStringCompareIgnoreCase)) {
    m_url.m_protocolType = kURLProtocolFTP;
    m_url.m_protocol = "ftp";
  } else if (scheme.equals(CXString("http"), kStringCompareIgnoreCase)) {
    m_url.m_protocolType = kURLProtocolHTTP;
    m_url.m_protocol = "http";
  } else {
    m_url.m_protocolType = kURLProtocolUnsupported;
    m_url.setError(kURLErrorUnsupportedScheme);
    return 0;
  }

  const CXString rest = text.substring(u32(separator) + 3, 0x7FFFFFFF);
  const int32 slash = rest.indexOf('/');
  const CXString authority = slash < 0 ? rest : rest.substring(0, u32(slash));
  CXString path = slash < 0 ? CXString() : rest.substring(u32(slash) + 1, 0x7FFFFFFF);
  if (!parseAuthority(authority)) return 0;
  splitQueryAndFragment(path);
  return parsePath(path);
}

int CURLParser::parseAuthority(const CXString& authority) {
  CXString hostPart = authority;
  const int32 at = authority.lastIndexOf('@');
  if (at >= 0) {
    const CXString userInfo = authority.substring(0, u32(at));
    hostPart = authority.substring(u32(at) + 1, 0x7FFFFFFF);
    const int32 colon = userInfo.indexOf(':');
    m_url.m_hasUser = 1;
    if (colon >= 0) {
      m_url.m_user = userInfo.substring(0, u32(colon));
      m_url.m_password = userInfo.substring(u32(colon) + 1, 0x7FFFFFFF);
      m_url.m_hasPassword = 1;
    } else {
      m_url.m_user = userInfo;
      m_url.m_hasPassword = 0;
    }
  } else if (m_url.m_protocolType == kURLProtocolFTP) {
    m_url.m_user = "anonymous";
    m_url.m_password = CURL::getAnonymousPassword();
    m_url.m_hasUser = 1;
    m_url.m_hasPassword = 1;
  }

  const int32 colon = hostPart.indexOf(':');
  if (colon >= 0) {
    m_url.m_host = hostPart.substring(0, u32(colon));
    m_url.m_port = portNumber(hostPart.substring(u32(colon) + 1, 0x7FFFFFFF));
  } else {
    m_url.m_host = hostPart;
    m_url.m_port = m_url.m_protocolType == kURLProtocolFTP ? kFTPPort : kHTTPPort;
  }
  // A port without a host name ("http://:80/") names no server either.
  if (m_url.m_host.isEmpty()) {
    m_url.setError(kURLErrorNoHost);
    return 0;
  }
  m_url.m_host.toLower();
  return 1;
}

void CURLParser::splitQueryAndFragment(CXString& path) {
  const int32 question = path.indexOf('?');
  const int32 hash = path.indexOf('#');
  if (hash >= 0 && (question < 0 || hash < question)) {
    // A "?" after the "#" belongs to the fragment.
    m_url.m_fragment = path.substring(u32(hash) + 1, 0x7FFFFFFF);
    path = path.substring(0, u32(hash));
  } else if (question >= 0) {
    if (hash >= 0) {
      m_url.m_query = path.substring(u32(question) + 1, u32(hash - question - 1));
      m_url.m_fragment = path.substring(u32(hash) + 1, 0x7FFFFFFF);
    } else {
      m_url.m_query = path.substring(u32(question) + 1, 0x7FFFFFFF);
    }
    path = path.substring(0, u32(question));
  }
}

int CURLParser::parsePath(const CXString& encodedPath) {
  CXString rest = decode(encodedPath);
  m_url.m_hasFileName = 0;
  m_url.m_fileName = CXString();
  if (rest.isEmpty()) {
    m_url.m_fileType = kFileTypeFolder;
    return m_url.rebuildURL();
  }
  const bool namesFolder = rest.charAt(rest.length() - 1) == '/';
  if (namesFolder) rest = rest.substring(0, rest.length() - 1);
  const CXString last = takeLastElement(rest);
  if (namesFolder) {
    m_url.m_fileType = kFileTypeFolder;
    if (!last.isEmpty() && !m_url.m_folders.insert(0, last)) return uerNoError(1000);
  } else {
    m_url.m_fileName = last;
    m_url.m_hasFileName = 1;
    m_url.m_fileType = kFileTypeUnknown;
  }
  while (!rest.isEmpty()) {
    const CXString element = takeLastElement(rest);
    if (!element.isEmpty() && !m_url.m_folders.insert(0, element)) return uerNoError(1000);
  }
  return m_url.rebuildURL();
}

CXString CURLParser::decode(const CXString& text) {
  CXString decoded;
  std::string bytes;  // the run of decoded bytes not yet added
  const auto flushBytes = [&] {
    if (bytes.empty()) return;
    CXString run;
    run.setChars(bytes.data(), u32(bytes.size()), nullptr);
    decoded += run;
    bytes.clear();
  };
  const u32 length = text.length();
  for (u32 i = 0; i < length; ++i) {
    const unsigned short unit = text.charAt(i);
    if (unit != '%') {
      flushBytes();
      decoded.append(&unit, 1);
      continue;
    }
    unsigned char value = 0;
    for (int digit = 0; digit < 2; ++digit) {
      unsigned char nibble = 0;
      if (i + 1 < length) {
        const unsigned short next = text.charAt(++i);
        if (next > 0x7F || !getHexVal(char(next), &nibble)) nibble = 0;
      }
      value = static_cast<unsigned char>(value * 16 + nibble);
    }
    if (value != 0) bytes.push_back(char(value));
  }
  flushBytes();
  return decoded;
}

CXString CURLParser::encode(const CXString& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string encoded;
  for (const char c : text.getUTF8String()) {
    const auto byte = static_cast<unsigned char>(c);
    if (passesUnencoded(byte)) {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(kDigits[byte >> 4]);
      encoded.push_back(kDigits[byte & 0xF]);
    }
  }
  return CXString(encoded.c_str());
}

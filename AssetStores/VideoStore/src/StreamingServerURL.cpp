// Streaming addresses (StreamingServerURL.h).

#include "StreamingServerURL.h"

#include <string>

namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

// Works on UTF-8 bytes, so one character may become several escapes: "é" gives %C3%A9. A percent
// sign is escaped too, which means text must arrive unencoded: "%20" would become "%2520".
CXString percentEncoded(const CXString& text, bool keepSlashes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const unsigned char c : text.getUTF8String()) {
    if (isUnreserved(c) || (keepSlashes && c == '/')) {
      encoded += char(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0x0F];
    }
  }
  return CXString(encoded.c_str());
}

CXString streamingServerURL(const CXString& server, unsigned port, const CXString& path, const CXString& name,
                            const CXString& shotQuery) {
  const std::string pathText = path.getUTF8String();
  CXString url = CXString("rtsp://") + server + ":" + CXString(static_cast<unsigned long long>(port));
  // An empty path yields a single slash, since only this test adds one for it; "media/a" becomes
  // "/media/a/".
  if (pathText.empty() || pathText.front() != '/') url += CXString("/");
  url += percentEncoded(path, true);
  if (!pathText.empty() && pathText.back() != '/') url += CXString("/");
  // A slash inside the name becomes %2F, while the query is appended unchanged and must bring its
  // own separator and encoding.
  return url + percentEncoded(name, false) + shotQuery;
}

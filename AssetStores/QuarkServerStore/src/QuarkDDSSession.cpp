// The document server's request header over the URL stack's HTTP session.

#include "QuarkDDSSession.h"

#include <string>
#include <vector>

#include "CHTTPParser.h"

namespace {

// The format's one "%s" replaced by the path; the format is never handed
// to a printf-style function, so a path cannot change how it is read.
std::string requestLine(const char* requestFormat, const char* path) {
  std::string line(requestFormat);
  const std::size_t at = line.find("%s");
  if (at != std::string::npos) line.replace(at, 2, path);
  return line;
}

}  // namespace

int CQuarkDDSSession::sendHeader(const char* requestFormat, const char* path, const char* name1, const char* value1,
                                 const char* name2, const char* value2, const char* name3, const char* value3) {
  return sendHeader(requestLine(requestFormat, path), {{name1, value1}, {name2, value2}, {name3, value3}});
}

int CQuarkDDSSession::sendHeader(const char* requestFormat, const char* path, const char* name1, const char* value1,
                                 const char* name2, const char* value2, const char* name3, const char* value3,
                                 const char* name4, unsigned long long value4) {
  return sendHeader(requestLine(requestFormat, path),
                    {{name1, value1}, {name2, value2}, {name3, value3}, {name4, std::to_string(value4)}});
}

int CQuarkDDSSession::parseHTTPHeaderReply(PtrReference<CHTTPHeader>& header) {
  return CHTTPParser::parseHTTPHeader(getBuffer(), header);
}

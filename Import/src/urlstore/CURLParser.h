// CURLParser: the parse of a URL text into a CURL (CURL.h), and the
// percent-decoding and -encoding of its paths. Private to the URL model.

#ifndef URLSTORE_C_URL_PARSER_H
#define URLSTORE_C_URL_PARSER_H

#include "CURL.h"

class CURLParser {
 public:
  explicit CURLParser(CURL& target) : m_url(target) {}
  CURLParser(const CURLParser&) = delete;
  CURLParser& operator=(const CURLParser&) = delete;

  // Parses `text` into the target: scheme, login, host and port, query and
  // fragment, then the path. Fills what it has read when it fails and sets
  // the target's error; returns the result, which the caller stores as the
  // valid flag.
  int parse(const CXString& text);
  // Parses a path (the text after the authority's "/", or any path given
  // to CURL::setPath) into folders and file name, in front of the target's
  // folders, then rebuilds the target.
  int parsePath(const CXString& path);

  // "%" and two hexadecimal digits become that byte (a missing or
  // non-hexadecimal digit counts as 0). Consecutive decoded bytes are read
  // together as UTF-8, so that an encoded multibyte character comes back
  // as that character; a zero byte adds nothing.
  static CXString decode(const CXString& text);
  // Every UTF-8 byte but letters, digits and -_.!~*'():@&=+$,;/?% becomes
  // "%" and two lower-case hexadecimal digits; since "%" passes, an encoded
  // text is not encoded twice.
  static CXString encode(const CXString& text);

 private:
  // Cuts the authority into login, host name and port.
  int parseAuthority(const CXString& authority);
  // Splits query and fragment off `path`.
  void splitQueryAndFragment(CXString& path);

  CURL& m_url;
};

#endif  // URLSTORE_C_URL_PARSER_H

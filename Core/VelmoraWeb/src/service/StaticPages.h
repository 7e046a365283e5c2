// CStaticPages: the files of the web page (the page, its style sheet, its
// script and its icon), read once from the installation's "lib/web" folder
// when the service starts, and answered from memory. Only the names of
// that fixed list are ever read: no part of a request names a file.

#ifndef VELMORA_WEB_STATIC_PAGES_H
#define VELMORA_WEB_STATIC_PAGES_H

#include <string>
#include <vector>

#include "http/WebAnswer.h"

class CStaticPages {
 public:
  struct tPage {
    const char* path;  // as requested: "/", "/app.js"
    const char* file;  // in the folder
    const char* type;  // its Content-Type
    std::string bytes;
    std::string etag;
  };

  // Reads the files of `folder`; a file that cannot be read answers 404.
  explicit CStaticPages(const std::string& folder);

  // The page of `path`, or null.
  const tPage* find(const std::string& path) const;
  // The answer for `page` to a request that holds `ifNoneMatch` (empty
  // without): the file, or 304 when the client holds it.
  static CWebAnswer answerOf(const tPage& page, const std::string& ifNoneMatch);

 private:
  std::vector<tPage> m_pages;
};

#endif  // VELMORA_WEB_STATIC_PAGES_H

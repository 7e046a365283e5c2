// Arbitrary texts as URLs of the URL store: the parse, the texts written
// back and the ancestors of what parsed, and the percent coding of the text
// as a path. Besides running clean, it checks that a valid URL is FTP or
// HTTP with a host, that its full path starts with "/" and that every index
// below getNbSubPath gives a folder and an ancestor.

#include <cstddef>
#include <cstdint>
#include <string>

#include "COrvanCOM.h"
#include "CURL.h"
#include "FuzzCheck.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

void walkAncestors(const CURL& url) {
  for (int withRoot : {0, 1}) {
    const u32 count = url.getNbSubPath(withRoot);
    CXString text;
    for (u32 i = 0; i < count; ++i) {
      fuzzCheck(url.getFolder(i, text, withRoot) == 1);
      fuzzCheck(url.getSubPath(i, text, withRoot) == 1);
    }
    fuzzCheck(url.getFolder(count, text, withRoot) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const CXString text(bytes.c_str());

  CURL url(nullptr, text);
  if (url.isValid()) {
    fuzzCheck(url.getProtocolType() == kURLProtocolFTP || url.getProtocolType() == kURLProtocolHTTP);
    fuzzCheck(!url.getHostname().isEmpty());
    fuzzCheck(url.getPath().charAt(0) == '/');
    url.getURL(1, 0, 1);
    url.getCRC32();
    url.getRootPath();
    walkAncestors(url);
    PtrReference<CURL> copy;
    fuzzCheck(url.dup(copy) == 1);
    fuzzCheck(*copy == url);
  } else {
    url.getError();
    uerResetError();
  }
  CURL path(nullptr, CXString("http://h/"));
  path.setPath(text);
  walkAncestors(path);
  path.getEncodedPath();
  return 0;
}

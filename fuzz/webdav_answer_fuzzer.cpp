// Arbitrary bytes as the body of a WebDAV answer, read by the URL store's
// WebDAV reader both as a PROPFIND multistatus and as a LOCK answer into
// the file information of a folder. Besides running clean, it checks that
// every member the reader appended can be had by its index and has a URL,
// and that a lock it kept is exclusive.
//
// The reader is compiled in (UrlStack); documents are built by the stand-in
// DOM of the base library's tests (XML_FUZZER_DOM_MODULE).

#include <cstddef>
#include <cstdint>

#include "CFileInfo.h"
#include "CXMLParser.h"
#include "FuzzDOMSupport.h"
#include "ommMemory.h"
#include "ummHandles.h"

namespace {

void checkFileInfo(const PtrReference<CFileInfo>& info) {
  u32 count = 0;
  check(info->getNbRelatedAssets(&count) == 1);
  for (u32 i = 0; i < count; ++i) {
    PtrReference<CFileInfo> member;
    check(info->getIndFileInfo(i, member) == 1 && member && member->getURL());
  }
  if (info->getLockInfo()) check(info->getLockInfo()->isExclusive() == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFrameworkWithFuzzDOM();
  (void)started;
  unsigned char** handle = nullptr;
  check(ummNewHdlFromPtr(data, u32(size), &handle) == 1);
  for (int lock : {0, 1}) {
    PtrReference<CFileInfo> info(
        new CFileInfo(PtrReference<CURL>(new CURL(nullptr, CXString("http://dav.example/dav/folder/")))));
    if (lock) {
      CXMLParser::parseLock(handle, info);
    } else {
      CXMLParser::parsePropFind(handle, info);
    }
    checkFileInfo(info);
    check(ommGetHdlLock(handle) == 0);
    uerResetError();
  }
  ommDisposeHdl(handle);
  return 0;
}

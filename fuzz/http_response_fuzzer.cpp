// Arbitrary bytes as what an HTTP server answers: the whole response header
// through the URL store's response reader, its status line alone, and its
// first line as a chunk size. Besides running clean, it checks that a
// header that was read has the version of its status line and one of the
// two transfer encodings, and that a challenge it kept is Basic or Digest.
//
// The reader is compiled in (UrlStack).

#include <cstddef>
#include <cstdint>

#include "CHTTPHeader.h"
#include "CHTTPParser.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummHandles.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  static const PtrReference<CURL> url(new CURL(nullptr, CXString("http://user:pw@host.example:8080/dav/a.txt")));
  unsigned char** handle = nullptr;
  fuzzCheck(ummNewHdlFromPtr(data, u32(size), &handle) == 1);

  PtrReference<CHTTPHeader> header(new CHTTPHeader(url));
  if (CHTTPParser::parseHTTPHeader(handle, header)) {
    fuzzCheck(header->getVersion() >= kHTTPVersion09 && header->getVersion() <= kHTTPVersion11);
    fuzzCheck(header->getTransferEncoding() == kEncodingChunked ||
              header->getTransferEncoding() == kEncodingToTheEnd);
    if (header->getChallenge()) {
      const tAuthType type = header->getChallenge()->getAuthType();
      fuzzCheck(type == kAuthBasic || type == kAuthDigest);
    }
  }
  unsigned short status = 0;
  CXString statusLine;
  CHTTPParser::parseStatusLine(handle, &status, statusLine);
  unsigned chunkSize = 0;
  CHTTPParser::parseChunkHeader(handle, &chunkSize);
  fuzzCheck(ommGetHdlLock(handle) == 0);

  ommDisposeHdl(handle);
  uerResetError();
  return 0;
}

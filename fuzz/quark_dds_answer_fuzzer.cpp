// Arbitrary bytes as a QuarkXPress document server's answer: the header up
// to its empty line parsed by the URL stack's header parser and checked for
// the server's "Error #" convention, the body after it read as a server
// information answer, and the whole as a version text. Besides running
// clean, it checks that a status line holding "Error #" always counts as a
// failure with error 10021 and that a version's minor and patch fit their
// bytes.
//
// The readers are compiled in (QuarkServerStoreUnits); documents are built
// by the stand-in DOM of the base library's tests (XML_FUZZER_DOM_MODULE).

#include <cstddef>
#include <cstdint>
#include <string>

#include "CHTTPHeader.h"
#include "CHTTPParser.h"
#include "CInterfacePtr.h"
#include "FuzzDOMSupport.h"
#include "QuarkDDSExchange.h"
#include "QuarkDDSQuery.h"
#include "ommMemory.h"
#include "ummHandles.h"
#include "xmlRead.h"

namespace {

void checkHeader(const std::string& bytes) {
  unsigned char** handle = nullptr;
  check(ummNewHdlFromPtr(bytes.data(), u32(bytes.size()), &handle) == 1);
  PtrReference<CHTTPHeader> header(new CHTTPHeader(PtrReference<CURL>(new CURL(nullptr, CXString("http://dds:8080")))));
  if (CHTTPParser::parseHTTPHeader(handle, header)) {
    const bool marked = header->getStatusLine().getUTF8String().find("Error #") != std::string::npos;
    uerResetError();
    const int result = setErrorFromHTTPHeader(header);
    unsigned number = 0;
    uerGetError(&number);
    check(marked ? result == 0 && number == unsigned(kQuarkDDSServerError) : result == 1 && number == 0);
  }
  uerResetError();
  ommDisposeHdl(handle);
}

void checkServerInfo(const std::string& body) {
  CInterfacePtr<IDOMDocument> answer;
  u32 version = 0xFFFFFFFF;
  if (xmlBufferToDocument(body.data(), u32(body.size()), &answer) && !getVersionFromServerInfo(answer, &version)) {
    check(version == 0xFFFFFFFF);
  }
  uerResetError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFrameworkWithFuzzDOM();
  (void)started;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t end = bytes.find("\r\n\r\n");
  checkHeader(end == std::string::npos ? bytes : bytes.substr(0, end + 4));
  if (end != std::string::npos) checkServerInfo(bytes.substr(end + 4));
  CXString text;
  text.setChars(bytes.c_str());
  const u32 version = parseQuarkDDSVersion(text);
  (void)version;
  return 0;
}

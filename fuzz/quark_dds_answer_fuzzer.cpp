// Arbitrary bytes as a QuarkXPress document server's answer: the header up
// to its empty line parsed by the URL stack's header parser and checked for
// the server's "Error #" convention and its status code, the body after it
// read as a server information answer, a project information answer and
// both kinds of text answer (whole and for one layout and page) and as a
// page picture (PNG or JPEG, at full size and reduced), and the whole as a
// version text. Besides running clean, it checks that a status line counts
// as a failure exactly when it holds "Error #" or its code lies outside 200
// to 299, that a server information answer that gives no version leaves
// the version unchanged, and that a decoded page picture answers for its
// size.
//
// The readers are compiled in (QuarkServerStoreUnits); documents are built
// by the stand-in DOM of the base library's tests (XML_FUZZER_DOM_MODULE),
// memory streams and pixmaps by the built components module.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CHTTPHeader.h"
#include "CHTTPParser.h"
#include "CInterfacePtr.h"
#include "FuzzDOMSupport.h"
#include "IDataStream.h"
#include "IPack.h"
#include "IPixmap.h"
#include "QuarkDDSDocument.h"
#include "QuarkDDSExchange.h"
#include "QuarkDDSInformation.h"
#include "QuarkDDSText.h"
#include "QuarkDDSQuery.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "ummHandles.h"
#include "xmlRead.h"

namespace {

void checkHeader(const std::string& bytes) {
  unsigned char** handle = nullptr;
  check(ummNewHdlFromPtr(bytes.data(), u32(bytes.size()), &handle) == 1);
  PtrReference<CHTTPHeader> header(new CHTTPHeader(PtrReference<CURL>(new CURL(nullptr, CXString("http://dds:8080")))));
  if (CHTTPParser::parseHTTPHeader(handle, header)) {
    const bool marked = header->getStatusLine().getUTF8String().find("Error #") != std::string::npos;
    const unsigned code = header->getStatusCode();
    const bool failed = marked || code < 200 || code > 299;
    check(setErrorFromHTTPHeader(header) == (failed ? 0 : 1));
  }
  uerResetError();
  ommDisposeHdl(handle);
}

void checkAnswerBody(const std::string& body) {
  CInterfacePtr<IDOMDocument> answer;
  if (xmlBufferToDocument(body.data(), u32(body.size()), &answer)) {
    u32 version = 0xFFFFFFFF;
    if (!getVersionFromServerInfo(answer, &version)) check(version == 0xFFFFFFFF);
    CInterfacePtr<IPack> information;
    check(getInfoPackFromDOM(answer, &information) == (information ? 1 : 0));
    for (unsigned selected : {0u, 1u, 2u}) {
      CXString text;
      if (!getTextFromDOM(answer, selected, selected, &text)) check(text.isEmpty());
      if (!getTextFromDeconstructDOM(answer, selected, selected, &text)) check(text.isEmpty());
    }
  }
  uerResetError();
}

void checkPagePicture(const std::string& body) {
  CInterfacePtr<IDataStream> stream;
  check(createMemoryStreamInstance(&stream) == kcomSuccess);
  check(body.empty() || stream->write(body.data(), body.size()) == kcomSuccess);
  for (unsigned maximum : {0u, 8u}) {
    CInterfacePtr<IPixmap> picture;
    if (CQuarkDDSDocument::getPixmapFromDataStream(stream, maximum, maximum, &picture)) {
      unsigned bits = 0, width = 0, height = 0;
      check(picture && picture->getInfo(&bits, &width, &height) == kcomSuccess);
    }
  }
  uerResetError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    startFrameworkWithFuzzDOM();
    const osFileSpec components(QUARK_DDS_FUZZER_COMPONENTS_MODULE);
    check(comregRegisterModule(&components) == 1);
    return true;
  }();
  (void)started;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t end = bytes.find("\r\n\r\n");
  checkHeader(end == std::string::npos ? bytes : bytes.substr(0, end + 4));
  if (end != std::string::npos) {
    checkAnswerBody(bytes.substr(end + 4));
    checkPagePicture(bytes.substr(end + 4));
  }
  CXString text;
  text.setChars(bytes.c_str());
  const u32 version = parseQuarkDDSVersion(text);
  (void)version;
  return 0;
}

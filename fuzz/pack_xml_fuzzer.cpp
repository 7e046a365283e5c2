// Feeds arbitrary bytes to the pack XML readers: the streaming reader on a
// buffer and on a stream, and the DOM reader on the document the XML reader
// builds of them. Besides running clean, it checks what they promise: a
// buffer and a stream of the same bytes read alike, and a pack that was read
// and could be written again (streaming or as DOM elements) reads again.
//
// Documents are built by the DOM component; the fuzzer loads the stand-in
// DOM of the base library's tests (XML_FUZZER_DOM_MODULE) in its place.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "FuzzDOMSupport.h"
#include "IDOMDocument.h"
#include "TestStreams.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "upkPack.h"
#include "xmlPackXML.h"
#include "xmlRead.h"

namespace {

std::string bytesOf(unsigned char** pack) { return std::string(reinterpret_cast<char*>(*pack), ommGetHdlSize(pack)); }

// Writes the pack as text in both encodings and as DOM elements; whatever
// could be written must read again (as text only when it is a record or a
// list: the streaming reader takes no other document element).
void checkWrittenReadsAgain(unsigned char** pack, IDOMDocument* document) {
  u32 type = 0;
  upkGetType(pack, &type);
  const bool container = type == "reco"_4cc || type == "list"_4cc;
  for (const int encoding : {0, 1}) {
    if (!container) break;
    MemoryStream stream;
    if (!xmlPackToXMLDataStream(pack, encoding, encoding, &stream)) continue;
    unsigned char** reread = nullptr;
    check(xmlBufferToPack(stream.bytes.data(), int(stream.bytes.size()), &reread) == 1);
    upkDispose(reread);
  }
  CInterfacePtr<IDOMNode> node;
  if (document && xmlPackToNode(pack, document, &node)) {
    unsigned char** reread = nullptr;
    check(xmlNodeToPack(node, &reread) == 1);
    upkDispose(reread);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFrameworkWithFuzzDOM();
  (void)started;
  if (size > 0x7FFFFFFF) return 0;
  const char* const text = reinterpret_cast<const char*>(data);

  CInterfacePtr<IDOMDocument> document;
  xmlBufferToDocument(data, u32(size), &document);
  unsigned char** fromDOM = nullptr;
  if (document && xmlNodeToPack(document, &fromDOM)) {
    checkWrittenReadsAgain(fromDOM, document);
    upkDispose(fromDOM);
  }

  unsigned char** fromBuffer = nullptr;
  const int readBuffer = xmlBufferToPack(text, int(size), &fromBuffer);
  MemoryStream stream;
  stream.bytes.assign(text, size);
  unsigned char** fromStream = nullptr;
  check(xmlDataStreamToPack(&stream, &fromStream) == readBuffer);
  if (readBuffer) {
    check(bytesOf(fromBuffer) == bytesOf(fromStream));
    checkWrittenReadsAgain(fromBuffer, document);
  }
  upkDispose(fromBuffer);
  upkDispose(fromStream);
  uerResetError();
  return 0;
}

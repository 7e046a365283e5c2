// Feeds arbitrary bytes to the XML reader and writer: the XML test, documents
// read from a buffer and from a stream, writing in both encodings, the
// element walks and lookups, compacting and indenting. Besides running
// clean, it checks what they promise: a buffer and a stream of the same
// bytes read alike, and whatever is written of a document that was read
// reads again, before and after indenting.
//
// Documents are built by the DOM component; the fuzzer loads the stand-in
// DOM of the base library's tests (XML_FUZZER_DOM_MODULE) in its place.

#include <cstddef>
#include <cstdint>

#include "CXMLOutput.h"
#include "CXString.h"
#include "FuzzDOMSupport.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "TestStreams.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "xmlDOMUtils.h"
#include "xmlRead.h"
#include "xmlWrite.h"

namespace {

// Writes the node and reads the text again; both must succeed.
void checkWrittenReadsAgain(IDOMNode* node, u8 encoding) {
  unsigned char** handle = nullptr;
  check(xmlNodeToNewHdl(node, encoding, &handle) == 1);
  CInterfacePtr<IDOMDocument> reread;
  {
    const CommHdlLock lock(handle);
    check(xmlBufferToDocument(lock.data(), ommGetHdlSize(handle), &reread) == 1);
  }
  ommDisposeHdl(handle);
}

// Walks the child elements of `node` with the lookups, down to a few levels.
void walkElements(IDOMNode* node, int levels) {
  CInterfacePtr<IDOMElement> element, found;
  CInterfacePtr<IDOMNode> named;
  for (int more = xmlGetFirstElement(node, &element); more && levels > 0;) {
    CXString name;
    element->getNodeName(&name);
    xmlGetElementByName(node, name, &found);
    xmlGetElementByNameNS(node, CXString("urn:a"), name, &found);
    CInterfacePtr<IDOMNamedNodeMap> attributes;
    if (!comFailed(element->getAttributes(&attributes))) xmlGetNamedChildNode(name, attributes, 1, node, &named);
    walkElements(element, levels - 1);
    CInterfacePtr<IDOMElement> next;
    more = xmlGetNextElement(element, &next);
    element = next;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFrameworkWithFuzzDOM();
  (void)started;
  if (size > 0xFFFFFFFFu) return 0;

  xmlIsXMLBuffer(data, u32(size));
  CInterfacePtr<IDOMDocument> document, fromStream;
  const int read = xmlBufferToDocument(data, u32(size), &document);
  MemoryStream stream;
  stream.bytes.assign(reinterpret_cast<const char*>(data), size);
  check(xmlIsXMLStream(&stream) == xmlIsXMLBuffer(data, u32(size)));
  check(xmlStreamToDocument(&stream, &fromStream) == read);
  if (!read) return 0;

  checkWrittenReadsAgain(document, kxmlEncodingUTF8);
  checkWrittenReadsAgain(document, kxmlEncodingUTF16);
  walkElements(document, 4);
  check(xmlBeautifyNode(document) == 1);
  checkWrittenReadsAgain(document, kxmlEncodingUTF8);
  return 0;
}

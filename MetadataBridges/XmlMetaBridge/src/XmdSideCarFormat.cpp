// The side-car document (XmdSideCarFormat.h): its style-sheet instruction,
// reading it through the DOM builder, and writing it whole.

#include "XmdSideCarFormat.h"

#include <cstring>
#include <string>

#include "CInterfacePtr.h"
#include "CXMLOutput.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IDOMDocument.h"
#include "IDOMProcessingInstruction.h"
#include "IDataStream.h"
#include "IPack.h"
#include "SideCarAssets.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "upkPack.h"
#include "xmlDOMUtils.h"
#include "xmlPackXML.h"
#include "xmlRead.h"
#include "xmlWrite.h"

namespace {

constexpr char kHrefPrefix[] = "file:///";
constexpr u32 kRecordType = "reco"_4cc;

bool keptInHref(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         std::strchr("-._~/", byte) != nullptr;
}

// A new pack holding the bytes of the pack handle, which must be a record.
int packOfHandle(unsigned char** handle, IPack** pack) {
  u32 type = 0;
  if (!upkGetType(handle, &type) || type != kRecordType) return 0;
  CInterfacePtr<IPack> made;
  if (createPackInstance(&made) != kcomSuccess || !made ||
      made->readFromBuffer(*handle, ommGetHdlSize(handle)) != kcomSuccess)
    return 0;
  *pack = made.detach();
  return 1;
}

// Holds a memory handle for the length of a scope.
class CHandleHolder {
 public:
  CHandleHolder() = default;
  ~CHandleHolder() {
    if (m_handle) ommDisposeHdl(m_handle);
  }
  CHandleHolder(const CHandleHolder&) = delete;
  CHandleHolder& operator=(const CHandleHolder&) = delete;

  unsigned char*** operator&() { return &m_handle; }
  const unsigned char* bytes() const { return *m_handle; }
  u32 size() const { return ommGetHdlSize(m_handle); }

 private:
  unsigned char** m_handle = nullptr;
};

}  // namespace

CXString xmdStyleSheetHref(const CXString& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text = path.getUTF8String();
  // An absolute path already begins with the slash the URL's empty host
  // ends with.
  if (!text.empty() && text[0] == '/') text.erase(0, 1);
  std::string href = kHrefPrefix;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (keptInHref(byte)) {
      href += c;
    } else {
      href += '%';
      href += kHex[byte >> 4];
      href += kHex[byte & 0xF];
    }
  }
  return CXString(href.c_str());
}

int xmdReadPack(IDataStream* stream, IPack** pack) {
  *pack = nullptr;
  u64 size = 0;
  if (stream->getSize(&size) != kcomSuccess) return 0;
  if (size == 0) return createRecPackInstance(pack) == kcomSuccess && *pack;
  CInterfacePtr<IDOMDocument> document;
  unsigned char** handle = nullptr;
  if (stream->setPos(0) != kcomSuccess || !xmlStreamToDocument(stream, &document)) return 0;
  if (!xmlNodeToPack(document, &handle)) return 0;
  const int read = packOfHandle(handle, pack);
  upkDispose(handle);
  return read;
}

int xmdReadSideCar(IAssetAccess* sideCar, IPack** pack) {
  *pack = nullptr;
  CInterfacePtr<IDataStream> stream;
  return sideCar->getDataStream(0, &stream) == kcomSuccess && stream && xmdReadPack(stream, pack);
}

int xmdBuildDocument(IPack* pack, const CXString& styleSheetPath, unsigned char*** out) {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMProcessingInstruction> instruction;
  CInterfacePtr<IDOMNode> packNode;
  const CXString data = CXString("type=\"text/xsl\" href=\"") + xmdStyleSheetHref(styleSheetPath) + CXString("\"");
  return xmlCreateNewDocument(&document) &&
         document->createProcessingInstruction(CXString("xml-stylesheet"), data, &instruction) == kcomSuccess &&
         document->appendChild(instruction) == kcomSuccess && pack->saveToDOMNode(document, &packNode) == kcomSuccess &&
         packNode && document->appendChild(packNode) == kcomSuccess && xmlBeautifyNode(document) &&
         xmlNodeToNewHdl(document, kxmlEncodingUTF8, out);
}

int xmdWriteStream(IPack* pack, const CXString& styleSheetPath, IDataStream* stream) {
  CHandleHolder document;
  return xmdBuildDocument(pack, styleSheetPath, &document) &&
         replaceStreamContent(stream, document.bytes(), document.size());
}

int xmdWriteSideCar(IPack* pack, const CXString& styleSheetPath, IAssetAccess* sideCar) {
  CHandleHolder document;
  return xmdBuildDocument(pack, styleSheetPath, &document) &&
         replaceSideCarContent(sideCar, document.bytes(), document.size());
}

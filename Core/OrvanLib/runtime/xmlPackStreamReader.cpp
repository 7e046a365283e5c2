// The streaming reader of the pack XML form (xmlPackXML.h): builds the pack
// straight from the parser's events (CXMLReader.h), without a document. The
// form is described in doc/pack_xml_form.md.
//
// Elements outside the package namespace are transparent: their tags are
// ignored and what they hold is read as if it stood in their place. A record
// member without a valid key is not taken (its value is lost, the elements
// inside it are read into the record). The document element must be a record
// or list of the package namespace.

#include <cstring>
#include <string>
#include <vector>

#include "CXMLReader.h"
#include "CXString.h"
#include "CXStringUTF8.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "upkPack.h"
#include "xmlPackForm.h"
#include "xmlPackXML.h"

namespace {

// A record or list being filled, tUPKHandleEntry.
struct tUPKHandleEntry {
  unsigned char** pack;
  bool record;
  u32 nesting;  // levels below the outermost pack of its bytes
};

// An element open in the document.
struct tOpenElement {
  bool taken = false;      // it stands for an item
  bool container = false;  // a taken record or list, on the stack of packs
  bool collect = false;    // character data inside it is the item's text
  u32 type = 0;
  u32 key = 0;
  u32 storedType = 0;  // 'Byte' or 'Hndl' for a held pack, else 0
  bool bigEndian = false;
};

// The state of one read, CParametersPack.
class CParametersPack {
 public:
  explicit CParametersPack(CXMLReaderBase* reader) : m_reader(reader) {
    try {
      // Depth is bounded, so that pushes never allocate (callbacks must not
      // throw).
      m_containers.reserve(kxmlPackMaxDepth);
      m_open.reserve(kxmlPackMaxDepth);
    } catch (...) {
      m_ok = uerNoError(1000);
    }
  }
  CParametersPack(const CParametersPack&) = delete;
  CParametersPack& operator=(const CParametersPack&) = delete;
  ~CParametersPack() {
    for (const tUPKHandleEntry& entry : m_containers) upkDispose(entry.pack);
  }

  void startElement(const XML_Char* name, const XML_Char** attributes);
  void endElement();
  void characterData(const XML_Char* bytes, int length);
  // The pack read: 1, or 0 when the read failed.
  int takeResult(unsigned char*** out);

 private:
  void fail() {
    m_ok = false;
    m_reader->stopParsing();
  }
  bool readAttributes(const XML_Char** attributes, tOpenElement* element);
  bool take(tOpenElement* element);
  bool storeContainer(const tOpenElement& element);
  bool storeSimple(const tOpenElement& element);
  bool store(const tOpenElement& element, unsigned char** bytes);

  CXMLReaderBase* m_reader;
  std::vector<tUPKHandleEntry> m_containers;
  std::vector<tOpenElement> m_open;
  std::string m_text;        // UTF-8 text of the innermost simple element
  std::string m_doubleBits;  // its "double_binary" text
  bool m_ok = true;
};

// The units of UTF-8 text as they are: no line-end normalisation, and a
// leading U+FEFF stays a character.
bool unitsOfUTF8(const std::string& bytes, CXString* text) {
  *text = CXString();
  if (bytes.empty()) return true;
  if (bytes.size() > kommMaxHandleSize) return uerNoError(1000);
  unsigned short* buffer = nullptr;
  if (!text->getUCharPtrReadWrite(&buffer, u32(bytes.size()))) return uerNoError(1000);
  static constexpr char kMark[] = "\xEF\xBB\xBF";
  u32 produced = 0;
  size_t at = 0;
  while (bytes.compare(at, 3, kMark) == 0) {
    buffer[produced++] = 0xFEFF;
    at += 3;
  }
  produced +=
      utf8Decode(reinterpret_cast<const unsigned char*>(bytes.data()) + at, u32(bytes.size() - at), buffer + produced);
  text->releaseUCharPtrReadWrite(produced);
  return true;
}

bool CParametersPack::readAttributes(const XML_Char** attributes, tOpenElement* element) {
  bool keyed = false;
  m_doubleBits.clear();
  for (const XML_Char** attribute = attributes; attribute[0]; attribute += 2) {
    CXString uri, name;
    splitNamespaceAndName(attribute[0], &uri, &name);
    if (uri != xmlPackNamespace()) continue;
    const CXString value(attribute[1]);
    if (name == CXString(kxmlPackKeyAttribute)) {
      keyed = stringToKey(value, &element->key) || keyed;
    } else if (name == CXString(kxmlPackStoredAsAttribute)) {
      if (!xmlPackStoredType(value, &element->storedType)) element->storedType = 0;
    } else if (name == CXString(kxmlPackByteOrderAttribute)) {
      element->bigEndian = value != CXString(kxmlPackLittleEndian);
    } else if (name == CXString(kxmlPackDoubleBinaryAttribute)) {
      try {
        m_doubleBits = attribute[1];
      } catch (...) {
        m_ok = uerNoError(1000);
      }
    }
  }
  // The document element, and every member of a list, needs no key.
  return keyed || m_containers.empty() || !m_containers.back().record;
}

// Makes the element stand for an item: a record or list gets its pack.
bool CParametersPack::take(tOpenElement* element) {
  element->taken = true;
  if (element->type != "reco"_4cc && element->type != "list"_4cc) {
    element->collect = true;
    m_text.clear();
    return true;
  }
  // A held pack is bytes of its own, whose nesting starts afresh.
  const u32 nesting = element->storedType || m_containers.empty() ? 0 : m_containers.back().nesting + 1;
  if (nesting > kupkMaxNesting) return uerNoError(1003);
  const bool record = element->type == "reco"_4cc;
  unsigned char** pack = nullptr;
  if (!(record ? upkNewRec(&pack) : upkNewList(&pack))) return false;
  m_containers.push_back({pack, record, nesting});
  element->container = true;
  element->collect = false;
  return true;
}

void CParametersPack::startElement(const XML_Char* name, const XML_Char** attributes) {
  if (!m_ok) return;
  if (m_open.size() >= kxmlPackMaxDepth) {
    uerNoError(1003);
    return fail();
  }
  const bool atRoot = m_open.empty();
  tOpenElement element;
  element.collect = !atRoot && m_open.back().collect;
  CXString uri, localName;
  splitNamespaceAndName(name, &uri, &localName);
  if (uri != xmlPackNamespace()) {
    if (atRoot) return fail();
    m_open.push_back(element);
    return;
  }
  if (!stringToPackType(localName, &element.type)) return fail();
  if (atRoot && element.type != "reco"_4cc && element.type != "list"_4cc) return fail();
  const bool keyed = readAttributes(attributes, &element);
  if (!m_ok || (keyed && !take(&element))) return fail();
  m_open.push_back(element);
}

bool CParametersPack::store(const tOpenElement& element, unsigned char** bytes) {
  const tUPKHandleEntry& parent = m_containers.back();
  if (element.storedType) {
    unsigned char** block = nullptr;
    if (!upkNewFromHdl(element.type, bytes, &block)) return false;
    const int stored =
        xmlPackStoreHeld(parent.pack, parent.record, element.key, element.storedType, block, element.bigEndian);
    upkDispose(block);
    return stored;
  }
  const CommHdlLock lock(bytes);
  return xmlPackStoreItem(parent.pack, parent.record, element.key, element.type, lock.data(), ommGetHdlSize(bytes));
}

bool CParametersPack::storeContainer(const tOpenElement& element) {
  unsigned char** const pack = m_containers.back().pack;
  m_containers.pop_back();
  unsigned char** bytes = nullptr;
  u32 type = 0;
  const bool stored = upkGetHdl(pack, &type, &bytes) && store(element, bytes);
  ommDisposeHdl(bytes);
  upkDispose(pack);
  return stored;
}

bool CParametersPack::storeSimple(const tOpenElement& element) {
  CXString text;
  unsigned char** bytes = nullptr;
  if (!unitsOfUTF8(m_text, &text) || !xmlPackItemBytes(element.type, text, CXString(m_doubleBits.c_str()), &bytes)) {
    return false;
  }
  const bool stored = store(element, bytes);
  ommDisposeHdl(bytes);
  m_text.clear();
  return stored;
}

void CParametersPack::endElement() {
  if (!m_ok) return;
  const tOpenElement element = m_open.back();
  m_open.pop_back();
  if (!element.taken) return;
  // The document element's pack stays on the stack: it is the result.
  if (element.container && m_containers.size() == 1) return;
  if (!(element.container ? storeContainer(element) : storeSimple(element))) fail();
}

void CParametersPack::characterData(const XML_Char* bytes, int length) {
  if (!m_ok || m_open.empty() || !m_open.back().collect) return;
  try {
    m_text.append(bytes, size_t(length));
  } catch (...) {
    uerNoError(1000);
    fail();
  }
}

int CParametersPack::takeResult(unsigned char*** out) {
  if (!m_ok || m_containers.size() != 1) return 0;
  *out = m_containers.back().pack;
  m_containers.pop_back();
  return 1;
}

CParametersPack* parametersOf(void* user) { return static_cast<CParametersPack*>(user); }

void XMLCALL startElementHandlerPack(void* user, const XML_Char* name, const XML_Char** attributes) {
  parametersOf(user)->startElement(name, attributes);
}

void XMLCALL endElementHandlerPack(void* user, const XML_Char*) { parametersOf(user)->endElement(); }

void XMLCALL characterDataHandlerPack(void* user, const XML_Char* bytes, int length) {
  parametersOf(user)->characterData(bytes, length);
}

}  // namespace

int CXMLReaderBase::parseToNewPack(unsigned char*** out) {
  CParametersPack parameters(this);
  CExpatCallbacks callbacks;
  callbacks.startElement = startElementHandlerPack;
  callbacks.endElement = endElementHandlerPack;
  callbacks.characterData = characterDataHandlerPack;
  callbacks.userValue = &parameters;
  return parse(callbacks) && parameters.takeResult(out);
}

int xmlBufferToPack(const char* utf8, int length, unsigned char*** out) {
  if (!utf8 || length < 0 || !out) return 0;
  CXMLReaderPtr reader(utf8, u32(length));
  return reader.parseToNewPack(out);
}

int xmlDataStreamToPack(IDataStream* stream, unsigned char*** out) {
  if (!stream || !out) return 0;
  CXMLReaderStream reader(stream);
  return reader.parseToNewPack(out);
}

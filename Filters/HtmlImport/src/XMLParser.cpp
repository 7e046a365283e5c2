#include "XMLParser.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "platform/expatwLibrary.h"
#include "uerErrors.h"

namespace {

constexpr u32 kChunkBytes = 4096;
constexpr tMultiByteEncoding kNoEncoding = 20200;
constexpr u16 kSeparator = '\r';
constexpr char kSVGNamespace[] = "http://www.w3.org/2000/svg";
constexpr int kErrorOutOfMemory = 1000;
constexpr int kErrorLibraryMissing = 2000;

// What readText's parser gathers.
struct tTextCollector {
  tMultiByteEncoding encoding = kNoEncoding;
  CXString text;
  u32 maxChars = 0;
};

// What isSVG's parser finds.
struct tSVGCheck {
  const tExpatwCalls* expat;
  XML_Parser parser;
  bool isSVG = false;
  tSVGRootSize root;
};

// Whether the UTF-16 text `units` equals the ASCII `ascii`, A-Z taken as
// a-z when `ignoreCase`.
bool equalsAscii(const XML_Char* units, const char* ascii, bool ignoreCase) {
  for (; *ascii; ++units, ++ascii) {
    XML_Char c = *units;
    if (ignoreCase && c >= 'A' && c <= 'Z') c = XML_Char(c + ('a' - 'A'));
    if (c != XML_Char(u8(*ascii))) return false;
  }
  return *units == 0;
}

tTextCollector* collectorOf(void* data) { return static_cast<tTextCollector*>(data); }

void XMLCALL startElementHandler(void* data, const XML_Char*, const XML_Char**) {
  CXString& text = collectorOf(data)->text;
  u32 length = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&length);
  if (length && units[length - 1] != kSeparator) text.append(&kSeparator, 1);
}

void XMLCALL endElementHandler(void*, const XML_Char*) {}

bool isBlank(XML_Char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void XMLCALL characterDataHandler(void* data, const XML_Char* units, int length) {
  tTextCollector& collector = *collectorOf(data);
  if (length <= 0 || std::all_of(units, units + length, isBlank)) return;
  u32 count = u32(length);
  if (collector.maxChars) {
    const u32 held = collector.text.length();
    if (held >= collector.maxChars) return;
    count = std::min(count, collector.maxChars - held);
  }
  std::vector<unsigned short> piece(units, units + count);
  if (collector.encoding != kNoEncoding) {
    // The handlers hand bytes 0x80-0xFF over as the characters of the same
    // value; their code page decodes them.
    for (unsigned short& unit : piece) {
      if (unit < 0x80 || unit > 0xFF) continue;
      const char byte = char(unit);
      CXString decoded;
      decoded.setChars(&byte, 1, collector.encoding);
      u32 decodedLength = 0;
      const unsigned short* decodedUnits = decoded.getUCharPtrReadOnly(&decodedLength);
      if (decodedUnits && decodedLength == 1) unit = decodedUnits[0];
    }
  }
  collector.text.append(piece.data(), u32(piece.size()));
}

int XMLCALL unknownEncodingHandler(void* data, const XML_Char* name, XML_Encoding* info) {
  std::unique_ptr<CBaseEncodingHandler> handler;
  if (equalsAscii(name, "windows-1252", true)) {
    handler.reset(new (std::nothrow) CEncoderHandlerWindows1252);
  } else if (equalsAscii(name, "windows-1250", true)) {
    handler.reset(new (std::nothrow) CEncoderHandlerWindows1250);
  } else {
    return XML_STATUS_ERROR;
  }
  if (!handler) {
    uerNoError(kErrorOutOfMemory);
    return XML_STATUS_ERROR;
  }
  collectorOf(XML_GetUserData(static_cast<XML_Parser>(data)))->encoding = handler->encoding();
  for (int b = 0; b < 256; ++b) {
    const int length = handler->getNumberOfSequenceChars(u8(b));
    info->map[b] = length == 1 ? b : length >= 2 ? -length : -1;
  }
  info->data = handler.release();
  info->convert = nullptr;
  info->release = CBaseEncodingHandler::release;
  return XML_STATUS_OK;
}

void XMLCALL checkSVGStartElementHandler(void* data, const XML_Char* name, const XML_Char** attributes) {
  tSVGCheck& check = *static_cast<tSVGCheck*>(data);
  if (equalsAscii(name, "svg", false) && attributes && attributes[0]) {
    for (const XML_Char** attribute = attributes; attribute[0]; attribute += 2) {
      const XML_Char* const value = attribute[1];
      if (equalsAscii(attribute[0], "xmlns", false)) check.isSVG = equalsAscii(value, kSVGNamespace, false);
      if (equalsAscii(attribute[0], "width", false)) check.root.width = CXString(value);
      if (equalsAscii(attribute[0], "height", false)) check.root.height = CXString(value);
      if (equalsAscii(attribute[0], "viewBox", false)) check.root.viewBox = CXString(value);
    }
  }
  // Only the root element counts.
  check.expat->XML_SetElementHandler(check.parser, nullptr, nullptr);
}

// The document of `asset` through `parser`, in chunks, the last one final.
int parseDocument(const tExpatwCalls* expat, XML_Parser parser, IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess ||
      size == 0 || stream->setPos(0) != kcomSuccess) {
    return 0;
  }
  char chunk[kChunkBytes];
  for (u64 done = 0; done < size;) {
    const u32 count = u32(std::min<u64>(kChunkBytes, size - done));
    if (stream->read(chunk, count) != kcomSuccess) return 0;
    done += count;
    if (expat->XML_Parse(parser, chunk, int(count), done == size) != XML_STATUS_OK) return 0;
  }
  return 1;
}

// A parser of the UTF-16 build, freed with the scope.
class CParserScope {
 public:
  explicit CParserScope(const tExpatwCalls* expat) : m_expat(expat), m_parser(expat->XML_ParserCreate(nullptr)) {}
  ~CParserScope() {
    if (m_parser) m_expat->XML_ParserFree(m_parser);
  }
  CParserScope(const CParserScope&) = delete;
  CParserScope& operator=(const CParserScope&) = delete;
  XML_Parser get() const { return m_parser; }

 private:
  const tExpatwCalls* m_expat;
  XML_Parser m_parser;
};

}  // namespace

void CBaseEncodingHandler::release(void* handler) { delete static_cast<CBaseEncodingHandler*>(handler); }

int CXMLParser::readText(IAssetAccess* asset, u32 maxChars, CXString* text) {
  *text = CXString();
  CXString message;
  const tExpatwCalls* const expat = expatwCalls(&message);
  if (!expat) return uerNoErrorParam(kErrorLibraryMissing, &message);
  CParserScope parser(expat);
  if (!parser.get()) return uerNoError(kErrorOutOfMemory);
  tTextCollector collector;
  collector.maxChars = maxChars;
  expat->XML_SetUserData(parser.get(), &collector);
  expat->XML_SetElementHandler(parser.get(), startElementHandler, endElementHandler);
  expat->XML_SetCharacterDataHandler(parser.get(), characterDataHandler);
  expat->XML_SetUnknownEncodingHandler(parser.get(), unknownEncodingHandler, parser.get());
  const int parsed = parseDocument(expat, parser.get(), asset);
  *text = collector.text;
  return parsed;
}

int CXMLParser::isSVG(IAssetAccess* asset) {
  tSVGRootSize root;
  return readSVGRoot(asset, &root);
}

int CXMLParser::readSVGRoot(IAssetAccess* asset, tSVGRootSize* root) {
  const tExpatwCalls* const expat = expatwCalls(nullptr);
  if (!expat) return 0;
  CParserScope parser(expat);
  if (!parser.get()) return 0;
  tSVGCheck check = {expat, parser.get(), false, {}};
  expat->XML_SetUserData(parser.get(), &check);
  expat->XML_SetElementHandler(parser.get(), checkSVGStartElementHandler, nullptr);
  if (!parseDocument(expat, parser.get(), asset) || !check.isSVG) return 0;
  *root = check.root;
  return 1;
}

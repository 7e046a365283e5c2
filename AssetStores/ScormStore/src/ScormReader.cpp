// The SCORM reader (ScormReader.h) over expat's UTF-16 build
// (platform/expatwLibrary.h, loaded on first use). The handlers keep
// their state in a CParserInfo (ScormParserInfo.h).

#include "ScormReader.h"

#include <algorithm>

#include "AssetLeadingBytes.h"
#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "ScormParserInfo.h"
#include "ommMemory.h"
#include "platform/expatwLibrary.h"

namespace {

static_assert(sizeof(XML_Char) == sizeof(unsigned short), "the reader takes expat's characters as UTF-16 units");

bool unitsEqual(const unsigned short* name, const char* wanted) {
  for (; *name && *wanted; ++name, ++wanted) {
    if (*name != static_cast<unsigned char>(*wanted)) return false;
  }
  return *name == 0 && *wanted == 0;
}

const unsigned short** attributesOf(const XML_Char** attributes) {
  return reinterpret_cast<const unsigned short**>(attributes);
}

const unsigned short* unitsOf(const XML_Char* name) { return reinterpret_cast<const unsigned short*>(name); }

// The attribute's value, or nothing.
bool attributeText(const XML_Char** attributes, const char* wanted, CXString* text) {
  const unsigned short* value = nullptr;
  if (!GetAttributeTextPointer(attributesOf(attributes), wanted, &value)) return false;
  *text = CXString(value);
  return true;
}

// `href` resolved from the document's own path.
CXString resolved(const CSCORMInfo& info, const CXString& href) {
  CXString path = info.path;
  appendPath(&path, href);
  return path;
}

// An optional '-', then the digits up to the first other unit; none give 0.
// Held within 32 bits, whatever the digits say.
double decimalOf(const CXString& text) {
  u32 at = 0;
  const bool negative = text.length() > 0 && text.charAt(0) == '-';
  if (negative) at = 1;
  long long value = 0;
  for (; at < text.length() && text.charAt(at) >= '0' && text.charAt(at) <= '9'; ++at) {
    value = std::min<long long>(value * 10 + (text.charAt(at) - '0'), 0x7FFFFFFF);
  }
  return double(negative ? -value : value);
}

void XMLCALL ParseManifestHandlerStart(void* userData, const XML_Char* name, const XML_Char** attributes) {
  CParserInfo* const state = static_cast<CParserInfo*>(userData);
  if (!state || !state->info) return;
  CSCORMInfo& info = *state->info;
  const unsigned short* element = unitsOf(name);
  CXString href;
  switch (state->lastState()) {
    case kScormStateRoot:
      if (isNodeName(element, "manifest")) {
        info.type = scormTypePackage;
        attributeText(attributes, "version", &info.version);
        attributeText(attributes, "identifier", &info.identifier);
        return state->appendNode(kScormStateManifest);
      }
      break;
    case kScormStateManifest:
      if (isNodeName(element, "metadata")) return state->appendNode(kScormStateMetadata);
      if (isNodeName(element, "resources")) return state->appendNode(kScormStateResources);
      if (isNodeName(element, "organizations")) return state->appendNode(kScormStateOrganizations);
      break;
    case kScormStateResources:
      if (isNodeName(element, "resource")) {
        CSCORMResource& resource = state->resource;
        resource = CSCORMResource();
        resource.type = scormTypeResource;
        attributeText(attributes, "identifier", &resource.identifier);
        attributeText(attributes, "type", &resource.resourceType);
        attributeText(attributes, "scormtype", &resource.scormType);
        if (attributeText(attributes, "href", &href)) resource.addFile(resolved(info, href));
        return state->appendNode(kScormStateResource);
      }
      break;
    case kScormStateResource:
      if (isNodeName(element, "file")) {
        if (attributeText(attributes, "href", &href)) state->resource.addFile(resolved(info, href));
        return state->appendNode(kScormStateFile);
      }
      break;
    default:
      break;
  }
  state->appendNode(kScormStateUnrecognised);
}

void XMLCALL ParseYdpHandlerStart(void* userData, const XML_Char* name, const XML_Char** attributes) {
  CParserInfo* const state = static_cast<CParserInfo*>(userData);
  if (!state || !state->info) return;
  CSCORMInfo& info = *state->info;
  const unsigned short* element = unitsOf(name);
  CXString text;
  if (state->lastState() == kScormStateRoot && isNodeName(element, "pagesGroup")) {
    info.type = scormTypePagesGroup;
    return state->appendNode(kScormStatePagesGroup);
  }
  if (state->lastState() == kScormStateRoot && isNodeName(element, "page")) {
    info.type = scormTypePage;
    if (attributeText(attributes, "width", &text)) info.width = decimalOf(text);
    if (attributeText(attributes, "height", &text)) info.height = decimalOf(text);
    return state->appendNode(kScormStateRootPage);
  }
  if (state->lastState() == kScormStatePagesGroup && isNodeName(element, "page")) {
    CSCORMResource& page = state->resource;
    page = CSCORMResource();
    page.type = scormTypePage;
    if (attributeText(attributes, "href", &text)) page.path = resolved(info, text);
    attributeText(attributes, "title", &page.title);
    attributeText(attributes, "id", &page.identifier);
    return state->appendNode(kScormStateGroupPage);
  }
  // Below a root page, whatever shows a file names it by "src".
  if (info.type == scormTypePage && attributeText(attributes, "src", &text)) {
    info.resources.emplace_back(resolved(info, text), scormTypeSource);
  }
  state->appendNode(kScormStateUnrecognised);
}

void XMLCALL ParseHandlerEnd(void* userData, const XML_Char*) {
  CParserInfo* const state = static_cast<CParserInfo*>(userData);
  if (!state || !state->info) return;
  // The resource or page itself ends, not an element counted inside it.
  const u32 ending = state->lastState();
  if ((ending == kScormStateResource || ending == kScormStateGroupPage) && state->lastCount() == 0) {
    state->info->resources.push_back(state->resource);
  }
  state->removeNode();
}

// What one parse holds, freed with the scope. The chunk buffer is made
// only for a document longer than its first bytes.
class CParseScope {
 public:
  explicit CParseScope(const tExpatwCalls* expat) : m_expat(expat) { m_parser = expat->XML_ParserCreate(nullptr); }
  ~CParseScope() {
    if (m_buffer) ommDisposePtr(m_buffer);
    if (m_parser) m_expat->XML_ParserFree(m_parser);
  }
  CParseScope(const CParseScope&) = delete;
  CParseScope& operator=(const CParseScope&) = delete;

  bool ready() const { return m_parser != nullptr; }
  XML_Parser parser() const { return m_parser; }
  // The chunk buffer, made on first use; null when it cannot be had.
  char* buffer() {
    if (!m_buffer) ommNewPtr(kScormReadChunk, &m_buffer);
    return static_cast<char*>(m_buffer);
  }

 private:
  const tExpatwCalls* m_expat;
  XML_Parser m_parser = nullptr;
  void* m_buffer = nullptr;
};

XML_StartElementHandler startHandlerFor(tSCORMType kind) {
  if (kind == scormTypePackage) return ParseManifestHandlerStart;
  if (kind == scormTypePagesGroup || kind == scormTypePage) return ParseYdpHandlerStart;
  return nullptr;
}

// Feeds the whole stream, its first bytes (`first`, `firstCount` of them)
// then the rest in chunks, the last part final; the outcome of expat's
// parse does not depend on where the parts end, and most files asked
// about are no XML at all: expat turns them away at their first bytes,
// before a chunk of them is read. A stream failure stops the feed: the
// part parsed before it stays in the record, but a document read in part
// is not taken for the whole.
int feed(const tExpatwCalls* expat, CParseScope& scope, IDataStream* stream, u64 size, const char* first,
         u64 firstCount) {
  XML_Status status = expat->XML_Parse(scope.parser(), first, int(firstCount), firstCount == size ? 1 : 0);
  u64 remaining = size - firstCount;
  if (remaining && (status != XML_STATUS_OK || !scope.buffer() || stream->setPos(firstCount) != kcomSuccess)) return 0;
  while (remaining > 0) {
    const u32 count = u32(std::min<u64>(remaining, kScormReadChunk));
    if (stream->read(scope.buffer(), count) != kcomSuccess) return 0;
    const bool last = remaining <= kScormReadChunk;
    status = expat->XML_Parse(scope.parser(), scope.buffer(), int(count), last ? 1 : 0);
    remaining -= count;
    if (status != XML_STATUS_OK) break;
  }
  return status == XML_STATUS_OK ? 1 : 0;
}

bool parsedAs(IAssetAccess* asset, tSCORMType kind, CSCORMInfo* info, std::initializer_list<tSCORMType> accepted) {
  return ParseScormXML(asset, kind, info) && std::find(accepted.begin(), accepted.end(), info->type) != accepted.end();
}

}  // namespace

int isNodeName(const unsigned short* name, const char* wanted) {
  if (!name || !wanted) return 0;
  if (unitsEqual(name, wanted)) return 1;
  for (const unsigned short* at = name; *at; ++at) {
    if (*at == ':') return at != name && unitsEqual(at + 1, wanted) ? 1 : 0;
  }
  return 0;
}

int GetAttributeTextPointer(const unsigned short** attributes, const char* wanted, const unsigned short** out) {
  if (!attributes || !wanted || !out) return 0;
  for (const unsigned short** pair = attributes; pair[0]; pair += 2) {
    if (isNodeName(pair[0], wanted)) {
      *out = pair[1];
      return 1;
    }
  }
  return 0;
}

int ParseScormXML(IAssetAccess* asset, tSCORMType kind, CSCORMInfo* info) {
  if (!asset || !info) return 0;
  CParserInfo state;
  state.init(info);
  CInterfacePtr<IDataStream> stream;
  if (asset->getDataStream(0, &stream) != kcomSuccess || !stream) return 0;
  const tExpatwCalls* const expat = expatwCalls(nullptr);
  if (!expat) return 0;
  CParseScope scope(expat);
  const XML_StartElementHandler start = startHandlerFor(kind);
  if (!scope.ready() || !start) return 0;
  expat->XML_SetUserData(scope.parser(), &state);
  expat->XML_SetElementHandler(scope.parser(), start, ParseHandlerEnd);
  // A stream that cannot tell its size is an empty document.
  u64 size = 0;
  if (stream->getSize(&size) != kcomSuccess || size == 0) return 1;
  char first[kAssetLeadingBytesKept];
  u64 firstCount = 0;
  if (!readAssetLeadingBytes(asset, first, std::min<u64>(size, sizeof first), &firstCount) ||
      firstCount != std::min<u64>(size, sizeof first)) {
    return 0;
  }
  return feed(expat, scope, stream, size, first, firstCount);
}

int getSCORMInfo(IAssetAccess* asset, const CXString& basePath, int allowDirect, CSCORMInfo* out) {
  CSCORMInfo info;
  info.path = basePath;
  bool read = false;
  if (asset) {
    CInterfacePtr<IAssetAccess> manifest;
    if (asset->findRelatedAssetByName(ID_AssetRelationContains, const_cast<unsigned short*>(kScormManifestName),
                                      nullptr, &manifest) == kcomSuccess &&
        manifest) {
      read = parsedAs(manifest, scormTypePackage, &info, {scormTypePackage});
    }
  }
  if (!read && allowDirect) read = parsedAs(asset, scormTypePackage, &info, {scormTypePackage});
  if (!read) read = parsedAs(asset, scormTypePagesGroup, &info, {scormTypePagesGroup, scormTypePage});
  if (read && out) *out = info;
  return read ? 1 : 0;
}

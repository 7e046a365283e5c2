// CCDRPKReader (CDRPKReader.h): the package form of CorelDRAW files.

#include "CDRPKReader.h"

#include <cstring>
#include <string>

#include "CDRReader.h"
#include "CXMLReader.h"
#include "IDataStream.h"
#include "InterfaceQueries.h"

namespace {

constexpr u32 kXMLChunkSize = 32768;
constexpr int kOutsideDescription = -1;

// The property elements and the texts they fill.
const struct {
  const char* name;
  CXString CCDRInfo::*text;
} kProperties[] = {
    {"Keywords", &CCDRInfo::keywords},
    {"Notes", &CCDRInfo::comments},
    {"Title", &CCDRInfo::title},
    {"Subject", &CCDRInfo::subject},
    {"Author", &CCDRInfo::author},
    {"LastAuthor", &CCDRInfo::lastAuthor},
    {"Revision", &CCDRInfo::revision},
    {"Copyright", &CCDRInfo::copyright},
    {"ProductName", &CCDRInfo::creatingSoftware},
    {"AppVersion", &CCDRInfo::programVersion},
    {"CoreVersion", &CCDRInfo::formatVersion},
    {"Locale", &CCDRInfo::locale},
    {"DocID", &CCDRInfo::documentID},
    {"NumPages", &CCDRInfo::pageCount},
    {"NumLayers", &CCDRInfo::layerCount},
    {"PageWidth", &CCDRInfo::pageWidth},
    {"PageHeight", &CCDRInfo::pageHeight},
    {"PageSizeName", &CCDRInfo::pageSizeName},
    {"PageOrientation", &CCDRInfo::pageOrientation},
    {"ResolutionX", &CCDRInfo::horizontalResolution},
    {"ResolutionY", &CCDRInfo::verticalResolution},
    {"FontsUsed", &CCDRInfo::fontNames},
    {"TextData", &CCDRInfo::documentText},
};

struct tParseState {
  CCDRInfo* info = nullptr;
  CXString* target = nullptr;
  int depth = kOutsideDescription;
};

bool endsWith(const char* name, const char* suffix) {
  const size_t length = std::strlen(name), suffixLength = std::strlen(suffix);
  return length >= suffixLength && std::strcmp(name + length - suffixLength, suffix) == 0;
}

CXString* propertyText(CCDRInfo* info, const char* name) {
  for (const auto& property : kProperties) {
    if (std::strcmp(property.name, name) == 0) return &(info->*property.text);
  }
  return nullptr;
}

void XMLCALL startElement(void* user, const XML_Char* name, const XML_Char**) {
  tParseState* state = static_cast<tParseState*>(user);
  if (state->depth == kOutsideDescription) {
    if (endsWith(name, ":Description")) state->depth = 0;
    return;
  }
  if (state->depth++ == 0) {
    state->target = propertyText(state->info, name);
    return;
  }
  // An item of a list: one line each.
  if (state->target && !state->target->isEmpty() && state->target->charAt(state->target->length() - 1) != '\r')
    *state->target += CXString("\r");
}

void XMLCALL endElement(void* user, const XML_Char*) {
  tParseState* state = static_cast<tParseState*>(user);
  if (state->depth == kOutsideDescription) return;
  if (--state->depth == 0) state->target = nullptr;
}

bool onlyBlanks(const XML_Char* text, int length) {
  for (int i = 0; i < length; ++i) {
    if (!std::strchr(" \n\r\t", text[i])) return false;
  }
  return true;
}

void XMLCALL characterData(void* user, const XML_Char* text, int length) {
  tParseState* state = static_cast<tParseState*>(user);
  if (state->depth < 1 || !state->target || length <= 0 || onlyBlanks(text, length)) return;
  CXString piece;
  piece.setChars(text, u32(length), "UTF-8");
  *state->target += piece;
}

CInterfacePtr<IDataStream> dataOf(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess) stream = nullptr;
  return stream;
}

}  // namespace

int cdrParseXML(IDataStream* stream, CCDRInfo* info) {
  if (!stream) return 0;
  u64 size = 0;
  if (stream->getSize(&size) != kcomSuccess) size = 0;
  if (size == 0) return 1;
  tParseState state;
  state.info = info;
  CExpatCallbacks callbacks;
  callbacks.startElement = startElement;
  callbacks.endElement = endElement;
  callbacks.characterData = characterData;
  callbacks.userValue = &state;
  CXMLReaderStream reader(stream, kXMLChunkSize);
  reader.setNamesAsWritten();
  return reader.parse(callbacks);
}

int CCDRPKReader::initialize(ICDRAssetStore* store, IAssetAccess* asset, int kind) {
  if (!store || !asset) return 0;
  m_store = store;
  m_asset = asset;
  CInterfacePtr<IAssetAccess> content;
  if (m_store->getContentAsset(m_asset, &content) != kcomSuccess || !content) return 0;
  CCDRReader drawing;
  return drawing.initialize(content, kind);
}

int CCDRPKReader::parseMetadata(CCDRInfo* info) {
  CInterfacePtr<IAssetAccess> part;
  if (m_store->getMetadataAsset(m_asset, &part) != kcomSuccess) return 0;
  return cdrParseXML(dataOf(part), info);
}

int CCDRPKReader::parseTextinfo(CCDRInfo* info) {
  CInterfacePtr<IAssetAccess> part;
  CXString name("metadata/textinfo.xml");
  if (m_store->getContainedAsset(m_asset, const_cast<unsigned short*>(name.getUCharPtrReadOnlyTerminated()), &part) !=
      kcomSuccess)
    return 0;
  return cdrParseXML(dataOf(part), info);
}

int CCDRPKReader::getInfo(CCDRInfo* info) {
  if (!info || !m_store) return 0;
  parseMetadata(info);
  parseTextinfo(info);
  // The core version "14.0.0.567" is version 14, known as X4.
  const CXString core = info->formatVersion;
  if (!core.isEmpty()) {
    const CXString minor = core.length() >= 2 ? core.substring(1, 1) : CXString();
    info->formatVersion = core.substring(0, 2) + " (X" + minor + CXString(")");
  }
  return 1;
}

int CCDRPKReader::getImageDataStream(int page, IDataStream** out) {
  *out = nullptr;
  if (!m_store) return 0;
  CInterfacePtr<IAssetAccess> part;
  if (page < 0) {
    if (m_store->getThumbnailAsset(m_asset, &part) != kcomSuccess) return 0;
  } else {
    CXString name(("metadata/thumbnails/page" + std::to_string(page + 1) + ".bmp").c_str());
    if (m_store->getContainedAsset(m_asset, const_cast<unsigned short*>(name.getUCharPtrReadOnlyTerminated()),
                                   &part) != kcomSuccess)
      return 0;
  }
  CInterfacePtr<IDataStream> stream = dataOf(part);
  *out = stream.detach();
  return *out != nullptr;
}

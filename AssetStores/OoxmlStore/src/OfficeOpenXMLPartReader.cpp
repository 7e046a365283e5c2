// Parsing one part of a package (OfficeOpenXMLPartReader.h).

#include "OfficeOpenXMLPartReader.h"

#include <cstring>

#include "CXString.h"
#include "IDataStream.h"

namespace {

// Refuses the entity, which ends the parse with an error: no external
// entity and no external DTD subset of a part is ever read.
int XMLCALL refuseExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
  return XML_STATUS_ERROR;
}

}  // namespace

COXMLPartReader::COXMLPartReader(IDataStream* stream) : CXMLReaderStream(stream, kOXMLChunkSize), m_part(stream) {
  setNamesAsWritten();
}

int COXMLPartReader::parsePart(CExpatCallbacks callbacks) {
  u64 size = 0;
  if (comFailed(m_part->setPos(0)) || comFailed(m_part->getSize(&size))) return 0;
  if (size == 0) return 1;
  callbacks.externalEntityRef = refuseExternalEntity;
  return parse(callbacks);
}

bool isNodeName(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

bool isNodeNameEnd(const char* name, const char* suffix) {
  const size_t length = std::strlen(name);
  const size_t suffixLength = std::strlen(suffix);
  return length >= suffixLength && std::memcmp(name + length - suffixLength, suffix, suffixLength) == 0;
}

int ReadTextFromAttribute(const XML_Char** attributes, const char* name, CXString* out) {
  for (const XML_Char** attribute = attributes; attribute[0]; attribute += 2) {
    if (!isNodeNameEnd(attribute[0], name)) continue;
    *out = attribute[1];
    return attribute[1][0] != '\0';
  }
  return 0;
}

const XML_Char* GetAttributeTextPointer(const XML_Char** attributes, const char* name) {
  for (const XML_Char** attribute = attributes; attribute[0]; attribute += 2) {
    if (isNodeName(attribute[0], name)) return attribute[1];
  }
  return nullptr;
}

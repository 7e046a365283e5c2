// How the package reader hands one part of a package to expat: the part's
// data stream from its start in chunks of at most kOXMLChunkSize bytes,
// names as written in the part (prefix included, no namespace processing),
// and no external entity or external DTD subset, which would make a part
// read files or URLs it names. Expat's own limit on entity expansion ends a
// part that expands a few bytes into very many. Also the comparisons of
// element and attribute names that every handler makes, on UTF-8 names
// and case-sensitive.

#ifndef OFFICE_OPEN_XML_PART_READER_H
#define OFFICE_OPEN_XML_PART_READER_H

#include "CInterfacePtr.h"
#include "CXMLReader.h"
#include "IDataStream.h"
#include "OrvanTypes.h"

class CXString;

constexpr u32 kOXMLChunkSize = 0x100000;

class COXMLPartReader : public CXMLReaderStream {
 public:
  explicit COXMLPartReader(IDataStream* stream);

  // Parses the stream from its start with `callbacks` (their external
  // entity callback is replaced by one that refuses every entity): 1 when
  // the last parser call succeeded, or at once for a stream of no bytes; 0
  // when the stream cannot be positioned or read, or the part is malformed
  // or refused. What the callbacks received before an error stays theirs.
  int parsePart(CExpatCallbacks callbacks);

 private:
  CInterfacePtr<IDataStream> m_part;
};

// Exact equality of two names.
bool isNodeName(const char* name, const char* wanted);
// Whether `name` ends with `suffix`.
bool isNodeNameEnd(const char* name, const char* suffix);
// The value of the first attribute whose name ends with `name`, into *out
// (unchanged when there is none): 1 only when that value is not empty.
int ReadTextFromAttribute(const XML_Char** attributes, const char* name, CXString* out);
// The value of the first attribute whose name equals `name`, or null.
const XML_Char* GetAttributeTextPointer(const XML_Char** attributes, const char* name);

#endif  // OFFICE_OPEN_XML_PART_READER_H

// CQxpImport and job jackets (QxpImport.h): recognising one, the JDF text
// as the document text, and the names of the job-ticket templates. The
// text's encoding is told by its byte-order mark alone; a text without one
// is UTF-8 whatever its XML declaration names. UTF-32 characters become
// UTF-16 with surrogate pairs past U+FFFF, and a value that is no
// character (a surrogate, or above U+10FFFF) becomes U+FFFD. The XML reader
// takes UTF-8 and UTF-16 only, so a text in UTF-32 is parsed from its UTF-8
// form.

#include <unicode/unistr.h>

#include <string>
#include <vector>

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "IDataStream.h"
#include "QXPUtils.h"
#include "QxpImport.h"
#include "StreamDataHandles.h"
#include "ommMemory.h"
#include "xmlDOMUtils.h"
#include "xmlRead.h"

namespace {

struct tMark {
  const char* bytes;
  u32 length;
  u32 unitSize;  // 1 UTF-8, 2 UTF-16, 4 UTF-32
  bool bigEndian;
};

// The 32-bit marks before the 16-bit ones: FF FE 00 00 starts with FF FE.
const tMark kMarks[] = {
    {"\xEF\xBB\xBF", 3, 1, false}, {"\x00\x00\xFE\xFF", 4, 4, true}, {"\xFF\xFE\x00\x00", 4, 4, false},
    {"\xFE\xFF", 2, 2, true},      {"\xFF\xFE", 2, 2, false},
};

// The mark that `reader` starts with, or null.
const tMark* markOf(const CByteReader& reader) {
  for (const tMark& mark : kMarks) {
    if (reader.startsWith(mark.bytes, mark.length)) return &mark;
  }
  return nullptr;
}

// Units of 2 bytes up to the first zero unit or the end.
std::vector<unsigned short> utf16Units(CByteReader* reader, bool bigEndian) {
  std::vector<unsigned short> units;
  while (reader->left() >= 2) {
    const u16 unit = reader->read16(bigEndian);
    if (unit == 0) break;
    units.push_back(unit);
  }
  return units;
}

// Characters of 4 bytes up to the first zero one or the end, as UTF-16.
std::vector<unsigned short> utf32AsUTF16(CByteReader* reader, bool bigEndian) {
  std::vector<UChar32> characters;
  while (reader->left() >= 4) {
    const u32 character = reader->read32(bigEndian);
    if (character == 0) break;
    characters.push_back(UChar32(character));
  }
  // Replaces every value that is no character by U+FFFD.
  const icu::UnicodeString text = icu::UnicodeString::fromUTF32(characters.data(), int32_t(characters.size()));
  const unsigned short* const units = reinterpret_cast<const unsigned short*>(text.getBuffer());
  return std::vector<unsigned short>(units, units + text.length());
}

// The text after its mark; line ends become CR as in text from bytes.
CXString decodedText(const u8* bytes, u64 size) {
  CByteReader reader(bytes, size);
  const tMark* const mark = markOf(reader);
  if (mark) reader.skip(mark->length);
  CXString text;
  if (!mark || mark->unitSize == 1) {
    text.setChars(reinterpret_cast<const char*>(reader.current()), u32(reader.left()), "UTF-8");
    return text;
  }
  const std::vector<unsigned short> units =
      mark->unitSize == 4 ? utf32AsUTF16(&reader, mark->bigEndian) : utf16Units(&reader, mark->bigEndian);
  text.append(units.data(), u32(units.size()), 1);
  return text;
}

// `xml` without the encoding that its declaration names, which no longer
// holds once the text is in UTF-8.
std::string withoutDeclaredEncoding(std::string xml) {
  if (xml.compare(0, 5, "<?xml") != 0) return xml;
  const size_t end = xml.find("?>");
  const size_t name = xml.find("encoding", 5);
  if (end == std::string::npos || name == std::string::npos || name > end) return xml;
  const size_t quote = xml.find_first_of("\"'", name);
  const size_t closing = quote < end ? xml.find(xml[quote], quote + 1) : std::string::npos;
  if (closing == std::string::npos || closing > end) return xml;
  xml.erase(name, closing + 1 - name);
  return xml;
}

// The job jacket's XML document, parsed from the stream, or for a text in
// UTF-32 from its UTF-8 form.
bool jobJacketDocument(IDataStream* stream, IDOMDocument** document) {
  u8 start[4] = {};
  u64 size = 0;
  const bool sized = stream->getSize(&size) == kcomSuccess && size >= sizeof start &&
                     stream->setPos(0) == kcomSuccess && stream->read(start, sizeof start) == kcomSuccess;
  const tMark* const mark = sized ? markOf(CByteReader(start, sizeof start)) : nullptr;
  if (!mark || mark->unitSize != 4) return xmlIsXMLStream(stream) && xmlStreamToDocument(stream, document);
  unsigned char** data = nullptr;
  if (!getStreamDataHdl(stream, &data)) return false;
  const std::string xml = withoutDeclaredEncoding(decodedText(*data, ommGetHdlSize(data)).getUTF8String());
  ommDisposeHdl(data);
  return xmlIsXMLBuffer(xml.data(), u32(xml.size())) && xmlBufferToDocument(xml.data(), u32(xml.size()), document);
}

CXString wholeText(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  unsigned char** data = nullptr;
  if (asset->getDataStream(0, &stream) != kcomSuccess || !stream || !getStreamDataHdl(stream, &data)) return CXString();
  const CXString text = decodedText(*data, ommGetHdlSize(data));
  ommDisposeHdl(data);
  return text;
}

CXString templateNames(IDOMElement* root) {
  CXString names;
  CInterfacePtr<IDOMElement> child;
  if (!xmlGetFirstElement(root, &child)) child = nullptr;
  while (child) {
    CXString tag, name;
    if (child->getTagName(&tag) == kcomSuccess && tag == CXString("JobTicketTemplate") &&
        child->getAttribute(CXString("Name"), &name) == kcomSuccess && !name.isEmpty()) {
      if (!names.isEmpty()) names += CXString("\r");
      names += name;
    }
    CInterfacePtr<IDOMElement> next;
    if (!xmlGetNextElement(child, &next)) next = nullptr;
    child = next;
  }
  return names;
}

}  // namespace

bool CQxpImport::isJobJacket(IAssetAccess* asset, IDOMElement** root) {
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> element;
  CXString name, value;
  if (asset->getDataStream(0, &stream) != kcomSuccess || !stream || !jobJacketDocument(stream, &document) ||
      !document || !xmlGetFirstElement(document, &element) || !element || element->getTagName(&name) != kcomSuccess ||
      !name.equals(CXString("JDF"), kStringCompareIgnoreCase) ||
      element->getAttribute(CXString("Version"), &value) != kcomSuccess ||
      element->getAttribute(CXString("Type"), &value) != kcomSuccess)
    return false;
  if (root) *root = element.detach();
  return true;
}

void CQxpImport::getJobJacketInformation(IAssetAccess* asset, IDOMElement* root, IAssetInformation* info) {
  if (canSetField(info, g_fidDocumentText)) ::setFieldString(info, g_fidDocumentText, wholeText(asset));
  if (root && canSetField(info, g_fidJobTicketTemplates))
    ::setFieldString(info, g_fidJobTicketTemplates, templateNames(root));
}

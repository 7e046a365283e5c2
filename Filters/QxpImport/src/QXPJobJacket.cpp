// CQxpImport and job jackets (QxpImport.h): the JDF text as the document
// text, and the names of the job-ticket templates. The text's encoding is
// told by its byte-order mark alone; a text without one is UTF-8 whatever
// its XML declaration names.

#include <vector>

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDOMElement.h"
#include "IDataStream.h"
#include "QXPUtils.h"
#include "QxpImport.h"
#include "StreamDataHandles.h"
#include "ommMemory.h"
#include "xmlDOMUtils.h"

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

// Units of 2 or 4 bytes up to the first zero unit or the end; each 32-bit
// unit narrowed to 16 bits. Line ends become CR as in text from bytes.
CXString wideText(CByteReader* reader, const tMark& mark) {
  std::vector<unsigned short> units;
  while (reader->left() >= mark.unitSize) {
    const u32 unit = mark.unitSize == 4 ? reader->read32(mark.bigEndian) : reader->read16(mark.bigEndian);
    if (unit == 0) break;
    units.push_back(static_cast<unsigned short>(unit));
  }
  CXString text;
  text.append(units.data(), u32(units.size()), 1);
  return text;
}

CXString decodedText(const u8* bytes, u64 size) {
  CByteReader reader(bytes, size);
  for (const tMark& mark : kMarks) {
    if (!reader.startsWith(mark.bytes, mark.length)) continue;
    reader.skip(mark.length);
    if (mark.unitSize != 1) return wideText(&reader, mark);
    break;
  }
  CXString text;
  text.setChars(reinterpret_cast<const char*>(reader.current()), u32(reader.left()), "UTF-8");
  return text;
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

void CQxpImport::getJobJacketInformation(IAssetAccess* asset, IDOMElement* root, IAssetInformation* info) {
  if (canSetField(info, g_fidDocumentText)) ::setFieldString(info, g_fidDocumentText, wholeText(asset));
  if (root && canSetField(info, g_fidJobTicketTemplates))
    ::setFieldString(info, g_fidJobTicketTemplates, templateNames(root));
}

// XPS packages (OfficeOpenXMLXPS.h).

#include "OfficeOpenXMLXPS.h"

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "OfficeOpenXMLInfo.h"
#include "OfficeOpenXMLPackage.h"
#include "OfficeOpenXMLPartReader.h"

namespace {

typedef CInterfacePtr<IAssetAccess> tAccessRef;

enum : u32 {
  kNodeSequence = 500,
  kNodeDocument = 501,
  kNodePage = 502,
};

constexpr double kUnitsPerInch = 96;

CXString withoutLeadingSlash(const CXString& path) {
  return path.startsWith(CXString("/"), kStringCompareExact) ? path.substring(1, path.length() - 1) : path;
}

void readPageSize(COXMLInfo* info, const XML_Char** attributes) {
  info->pageWidth = UStringToFloat(GetAttributeTextPointer(attributes, "Width")) / kUnitsPerInch;
  info->pageHeight = UStringToFloat(GetAttributeTextPointer(attributes, "Height")) / kUnitsPerInch;
}

u32 rootNodeOf(COXMLInfo* info, const XML_Char* name, const XML_Char** attributes) {
  if (isNodeName(name, "FixedDocumentSequence")) return kNodeSequence;
  if (isNodeName(name, "FixedDocument")) return kNodeDocument;
  if (!isNodeName(name, "FixedPage")) return kOXMLNodeIgnored;
  readPageSize(info, attributes);
  return kNodePage;
}

// The list entries: `push` appends one, or ends the part when memory runs
// out.
template <typename Push>
void appendEntry(COXMLInfo* info, Push push) {
  try {
    push();
  } catch (...) {
    info->stopPart();
  }
}

void readImageBrush(COXMLInfo* info, const XML_Char** attributes) {
  CXString source;
  if (!ReadTextFromAttribute(attributes, "ImageSource", &source) || !info->properties) return;
  const int index =
      getResourceId(&info->properties->media, withoutLeadingSlash(source), CXString(), kOXMLMediaImage, 0);
  if (index < 0) return info->stopPart();
  for (u32 i = 0; i < info->pageMedia.count; ++i) {
    if (info->pageMedia.elements[i] == u32(index)) return;
  }
  if (!info->pageMedia.append(u32(index))) info->stopPart();
}

void readChild(COXMLInfo* info, u32 top, const XML_Char* name, const XML_Char** attributes) {
  CXString source;
  if (top == kNodeSequence && isNodeName(name, "DocumentReference")) {
    ReadTextFromAttribute(attributes, "Source", &source);
    appendEntry(info, [&] { info->documentReferences.push_back(withoutLeadingSlash(source)); });
  } else if (top == kNodeDocument && isNodeName(name, "PageContent")) {
    ReadTextFromAttribute(attributes, "Source", &source);
    appendEntry(info, [&] { info->parts.push_back({source, CXString()}); });
  } else if (top == kNodePage && isNodeName(name, "Glyphs")) {
    info->addXPSText(attributes);
  } else if (top == kNodePage && isNodeName(name, "ImageBrush")) {
    readImageBrush(info, attributes);
  }
}

void readPage(IAssetAccess* package, COXMLInfo* info, const CXString& documentPath, const COXMLPartEntry& page) {
  info->prepareForNextPage(nullptr, 0);
  CXString path = page.path;
  buildAbsolutePath(documentPath, &path);
  // A page that is not well formed keeps the text it gave before the fault.
  tAccessRef part;
  if (findPackageMember(package, path, &part)) {
    ParseOXMLPart(part, kOXMLPartXPS, info);
    info->pageText = info->accumulator();
  }
  info->addPageToProps(CXString());
}

void readDocument(IAssetAccess* package, COXMLInfo* info, const CXString& reference) {
  tAccessRef part;
  CXString path = reference;
  buildAbsolutePath(info->mainPart, &path);
  info->parts.clear();
  // A document that is not well formed gives the pages it listed before
  // the fault; a missing one gives none.
  if (!findPackageMember(package, path, &part)) return;
  ParseOXMLPart(part, kOXMLPartXPS, info);
  // A page part may itself list pages; the document's list is the one read.
  const std::vector<COXMLPartEntry> pages = info->parts;
  info->properties->pages += u32(pages.size());
  for (const COXMLPartEntry& page : pages) readPage(package, info, path, page);
}

}  // namespace

void XMLCALL ParseXPSHandlerStart(void* user, const XML_Char* name, const XML_Char** attributes) {
  COXMLInfo* const info = static_cast<COXMLInfo*>(user);
  if (!info) return;
  const u32 top = info->topNode();
  if (top == kOXMLNodeNone) return info->pushNode(rootNodeOf(info, name, attributes));
  if (top != kOXMLNodeIgnored) readChild(info, top, name, attributes);
  info->pushNode(kOXMLNodeUnknown);
}

void XMLCALL ParseXPSHandlerEnd(void* user, const XML_Char*) {
  COXMLInfo* const info = static_cast<COXMLInfo*>(user);
  if (info) info->popLevel();
}

void parseXPSDocument(IAssetAccess* package, COXMLInfo* info) {
  // The pages counted are those of the documents, whatever the extended
  // properties said.
  info->properties->pages = 0;
  info->documentReferences.clear();
  // A sequence that is not well formed gives the documents it named before
  // the fault.
  parsePackagePart(package, info->mainPart, kOXMLPartXPS, info);
  const std::vector<CXString> references = info->documentReferences;
  for (const CXString& reference : references) readDocument(package, info, reference);
}

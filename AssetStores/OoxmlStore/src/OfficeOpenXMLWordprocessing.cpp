// Word-processing documents (OfficeOpenXMLWordprocessing.h).

#include "OfficeOpenXMLWordprocessing.h"

#include <cstring>

#include "CXString.h"
#include "OfficeOpenXMLHandlers.h"
#include "OfficeOpenXMLInfo.h"
#include "OfficeOpenXMLPackage.h"
#include "OfficeOpenXMLPartReader.h"

namespace {

enum : u32 {
  kNodeDocument = 100,
  kNodeBody = 101,
  kNodeObject = 105,
};

constexpr double kTwipsPerInch = 1440;

// Every attribute whose name ends with "w" gives the width, "h" the
// height; a value without digits leaves its field. Both are divided in any
// case, so a size that was never set stays 0.
void readPageSize(COXMLInfo* info, const XML_Char** attributes) {
  for (const XML_Char** attribute = attributes; attribute[0]; attribute += 2) {
    if (!std::strpbrk(attribute[1], "0123456789")) continue;
    if (isNodeNameEnd(attribute[0], "w")) info->pageWidth = UStringToFloat(attribute[1]);
    if (isNodeNameEnd(attribute[0], "h")) info->pageHeight = UStringToFloat(attribute[1]);
  }
  info->pageWidth /= kTwipsPerInch;
  info->pageHeight /= kTwipsPerInch;
}

u32 rootNodeOf(const XML_Char* name) {
  if (isNodeNameEnd(name, "document")) return kNodeDocument;
  return nodeIfNameEnds(name, "fonts", kOXMLNodeFontList, kOXMLNodeIgnored);
}

u32 paragraphNodeOf(COXMLInfo* info, const XML_Char* name) {
  if (isNodeName(name, "w:t")) return kOXMLNodeText;
  if (isNodeName(name, "w:p")) {
    info->addTextChar('\r', 0);
  } else if (isNodeName(name, "w:tab")) {
    info->addTextChar('\t', 0);
  } else if (isNodeName(name, "w:sdt")) {
    return kOXMLNodeIgnored;
  } else if (isNodeNameEnd(name, "pic")) {
    return kOXMLNodeMedia;
  } else if (isNodeNameEnd(name, "object")) {
    return kNodeObject;
  }
  return kOXMLNodeUnknown;
}

u32 mediaNodeOf(COXMLInfo* info, const XML_Char* name, const XML_Char** attributes) {
  if (isNodeNameEnd(name, "cNvPr")) {
    ReadTextFromAttribute(attributes, "name", &info->mediaName);
  } else if (isNodeNameEnd(name, "blip")) {
    ReadTextFromAttribute(attributes, "embed", &info->mediaId);
  }
  return kOXMLNodeUnknown;
}

u32 wordNodeOf(COXMLInfo* info, const XML_Char* name, const XML_Char** attributes) {
  switch (info->topNode()) {
    case kOXMLNodeNone:
      return rootNodeOf(name);
    case kNodeDocument:
      return nodeIfNameEnds(name, "body", kNodeBody, kOXMLNodeIgnored);
    case kNodeBody:
      if (isNodeNameEnd(name, "p")) return kOXMLNodeParagraph;
      if (isNodeNameEnd(name, "pgSz")) readPageSize(info, attributes);
      return kOXMLNodeUnknown;
    case kOXMLNodeParagraph:
      return paragraphNodeOf(info, name);
    case kOXMLNodeFontList:
      if (const XML_Char* const font = GetAttributeTextPointer(attributes, "w:name")) {
        if (!info->fonts.append(CXString(font))) info->stopPart();
      }
      return kOXMLNodeIgnored;
    case kNodeObject:
      if (isNodeNameEnd(name, "imagedata")) {
        CXString id;
        ReadTextFromAttribute(attributes, "id", &id);
        info->partRelations.setToIgnore(id, 1);
      }
      return kOXMLNodeUnknown;
    case kOXMLNodeMedia:
      return mediaNodeOf(info, name, attributes);
    default:
      return kOXMLNodeUnknown;
  }
}

}  // namespace

void XMLCALL ParseWordDocHandlerStart(void* user, const XML_Char* name, const XML_Char** attributes) {
  COXMLInfo* const info = static_cast<COXMLInfo*>(user);
  if (info) info->pushNode(wordNodeOf(info, name, attributes));
}

void parseWordprocHeadline(IAssetAccess* package, COXMLInfo* info) {
  CListOf<CXString> headers;
  info->partRelations.getInternalTargets(CXString("header"), &headers);
  for (u32 i = 0; i < headers.count; ++i) {
    CRelations headerRelations;
    readPartRelations(package, headers.elements[i], &headerRelations);
    headerRelations.addResourcesToList(&info->properties->media, &info->pageMedia);
    if (parsePackagePart(package, headers.elements[i], kOXMLPartWordDocument, info)) {
      info->pageText.append(info->accumulator());
    }
  }
}

void readWordprocessing(IAssetAccess* package, COXMLInfo* info) {
  info->prepareForNextPage(nullptr, 0);
  parseWordprocHeadline(package, info);
  parsePackagePart(package, info->mainPart, kOXMLPartWordDocument, info);
  if (info->collectsText()) info->pageText.append(info->accumulator());
  info->partRelations.addResourcesToList(&info->properties->media, &info->pageMedia);
  CXString fontTable;
  if (info->partRelations.getTarget(CXString("fontTable"), 1, &fontTable, nullptr)) {
    parsePackagePart(package, fontTable, kOXMLPartWordDocument, info);
  }
  info->addPageToProps(CXString());
}

// Workbooks, their sheets and sheet drawings (OfficeOpenXMLSpreadsheet.h).

#include "OfficeOpenXMLSpreadsheet.h"

#include "CXString.h"
#include "OfficeOpenXMLHandlers.h"
#include "OfficeOpenXMLInfo.h"
#include "OfficeOpenXMLPackage.h"
#include "OfficeOpenXMLPartReader.h"

namespace {

enum : u32 {
  kNodeWorkbook = 300,
  kNodeSheetList = 301,
  kNodeWorksheet = 302,
  kNodeSheetData = 303,
  kNodeRow = 304,
  kNodeCell = 305,
  // An inline string's "is" and its rich-text runs' "r".
  kNodeInlineString = 306,
  kNodeSharedStrings = 350,
  kNodeStyleSheet = 360,
  kNodeFont = 362,
  kNodeDrawing = 370,
  kNodeAnchor = 371,
  kNodeAnchorCorner = 372,
  kNodeAnchorColumn = 373,
  kNodeAnchorRow = 374,
};

COXMLInfo* infoOf(void* user) { return static_cast<COXMLInfo*>(user); }

u32 rootNodeOf(const XML_Char* name) {
  static const struct {
    const char* suffix;
    u32 code;
  } kRoots[] = {
      {"workbook", kNodeWorkbook},         {"worksheet", kNodeWorksheet}, {"macrosheet", kNodeWorksheet},
      {"sst", kNodeSharedStrings},         {"styleSheet", kNodeStyleSheet}, {"wsDr", kNodeDrawing},
  };
  for (const auto& root : kRoots) {
    if (isNodeNameEnd(name, root.suffix)) return root.code;
  }
  return kOXMLNodeIgnored;
}

void readSheetEntry(COXMLInfo* info, const XML_Char** attributes) {
  CXString relationId, sheetId, name;
  if (!ReadTextFromAttribute(attributes, ":id", &relationId)) return;
  ReadTextFromAttribute(attributes, "sheetId", &sheetId);
  try {
    info->parts.push_back({relationId, sheetId});
  } catch (...) {
    return info->stopPart();
  }
  if (info->nameReceiver && ReadTextFromAttribute(attributes, "name", &name)) {
    info->nameReceiver->setTargetName(relationId, name);
  }
}

// The type from the first characters of the value of "t".
int cellTypeOf(const XML_Char* type, int current) {
  switch (type[0]) {
    case 'b': return kCellBoolean;
    case 'e': return kCellError;
    case 's': return type[1] == 't' ? kCellFormulaString : kCellSharedString;
    case 'i': return kCellInlineString;
    default: return current;
  }
}

// Only the first character of each attribute name counts: "r" is the
// reference, "t" the type. A cell without a reference takes the current
// position.
void readCell(COXMLInfo* info, const XML_Char** attributes) {
  int type = kCellNumber;
  u32 row = info->row, column = info->column;
  for (const XML_Char** attribute = attributes; attribute[0]; attribute += 2) {
    if (attribute[0][0] == 'r') readCellReference(attribute[1], &row, &column);
    if (attribute[0][0] == 't') type = cellTypeOf(attribute[1], type);
  }
  info->updateCell(type, row, column);
}

u32 worksheetNodeOf(COXMLInfo* info, const XML_Char* name, const XML_Char** attributes) {
  if (isNodeNameEnd(name, "sheetData")) return kNodeSheetData;
  if (isNodeNameEnd(name, "dimension")) {
    if (const XML_Char* const reference = GetAttributeTextPointer(attributes, "ref")) info->range = CXString(reference);
  }
  return kOXMLNodeIgnored;
}

u32 stylesNodeOf(COXMLInfo* info, u32 top, const XML_Char* name, const XML_Char** attributes) {
  if (top == kNodeStyleSheet) return nodeIfNameEnds(name, "fonts", kOXMLNodeFontList, kOXMLNodeIgnored);
  if (top == kOXMLNodeFontList) return nodeIfNameEnds(name, "font", kNodeFont);
  if (isNodeNameEnd(name, "name")) {
    if (const XML_Char* const font = GetAttributeTextPointer(attributes, "val")) {
      if (!info->fonts.append(CXString(font))) info->stopPart();
    }
  }
  return kOXMLNodeUnknown;
}

u32 drawingNodeOf(u32 top, const XML_Char* name) {
  switch (top) {
    case kNodeDrawing:
      return nodeIfNameEnds(name, "twoCellAnchor", kNodeAnchor, kOXMLNodeIgnored);
    case kNodeAnchor:
      if (isNodeNameEnd(name, "from")) return kNodeAnchorCorner;
      return nodeIfNameEnds(name, "to", kNodeAnchorCorner, kOXMLNodeIgnored);
    default:
      if (isNodeNameEnd(name, "col")) return kNodeAnchorColumn;
      return nodeIfNameEnds(name, "row", kNodeAnchorRow);
  }
}

u32 spreadsheetNodeOf(COXMLInfo* info, const XML_Char* name, const XML_Char** attributes) {
  const u32 top = info->topNode();
  switch (top) {
    case kOXMLNodeNone:
      return rootNodeOf(name);
    case kNodeWorkbook:
      return nodeIfNamed(name, "sheets", kNodeSheetList);
    case kNodeSheetList:
      if (isNodeName(name, "sheet")) readSheetEntry(info, attributes);
      return kOXMLNodeUnknown;
    case kNodeWorksheet:
      return worksheetNodeOf(info, name, attributes);
    case kNodeSheetData:
      return nodeIfNamed(name, "row", kNodeRow);
    case kNodeRow:
      if (!isNodeName(name, "c")) return kOXMLNodeUnknown;
      readCell(info, attributes);
      return kNodeCell;
    case kNodeCell:
      // Writers that keep no shared strings put a cell's text inline.
      if (isNodeName(name, "is")) return kNodeInlineString;
      return nodeIfNamed(name, "v", kOXMLNodeText);
    case kNodeInlineString:
      if (isNodeName(name, "r")) return kNodeInlineString;
      return nodeIfNamed(name, "t", kOXMLNodeText);
    case kNodeSharedStrings:
      return nodeIfNamed(name, "si", kOXMLNodeSharedString);
    case kOXMLNodeSharedString:
      return nodeIfNamed(name, "t", kOXMLNodeText);
    case kNodeStyleSheet:
    case kOXMLNodeFontList:
    case kNodeFont:
      return stylesNodeOf(info, top, name, attributes);
    case kNodeDrawing:
    case kNodeAnchor:
    case kNodeAnchorCorner:
      return drawingNodeOf(top, name);
    default:
      return kOXMLNodeUnknown;
  }
}

// The number the leading digits of the text give, plus 1: a zero-based
// anchor position made 1-based. Past the sheet's limits it stays just
// beyond them.
u32 anchorPosition(const CXString& text, u32 limit) {
  u32 value = 0;
  for (u32 i = 0; i < text.length() && text.charAt(i) >= '0' && text.charAt(i) <= '9'; ++i) {
    if (value <= limit) value = value * 10 + (text.charAt(i) - '0');
  }
  return value + 1;
}

}  // namespace

void XMLCALL ParseSpreadsheetHandlerStart(void* user, const XML_Char* name, const XML_Char** attributes) {
  COXMLInfo* const info = infoOf(user);
  if (info) info->pushNode(spreadsheetNodeOf(info, name, attributes));
}

void XMLCALL ParseSpreadsheetHandlerEnd(void* user, const XML_Char*) {
  COXMLInfo* const info = infoOf(user);
  if (!info) return;
  if (info->endsRecognised() && info->topNode() == kNodeCell) info->addCellText();
  info->popLevel();
}

void XMLCALL ParseSpreadsheetHandlerData(void* user, const XML_Char* text, int length) {
  COXMLInfo* const info = infoOf(user);
  if (info && info->topNode() == kOXMLNodeText) info->addCellValue(text, length);
}

void XMLCALL ParseTextHandlerEnd(void* user, const XML_Char*) {
  COXMLInfo* const info = infoOf(user);
  if (!info) return;
  if (info->endsRecognised()) {
    const u32 top = info->topNode();
    if (top == kNodeAnchorColumn || top == kNodeAnchorRow) {
      info->flushText();
      if (top == kNodeAnchorColumn) info->column = anchorPosition(info->accumulator(), kOXMLMaxColumn);
      if (top == kNodeAnchorRow) info->row = anchorPosition(info->accumulator(), kOXMLMaxRow);
      info->accumulator() = CXString();
    } else if (top == kNodeAnchorCorner) {
      info->adjustSheetRange();
    }
  }
  info->popLevel();
}

void XMLCALL ParseTextHandlerData(void* user, const XML_Char* text, int length) {
  COXMLInfo* const info = infoOf(user);
  if (!info) return;
  const u32 top = info->topNode();
  if (top == kOXMLNodeText || top == kNodeAnchorColumn || top == kNodeAnchorRow) {
    info->addCharacterData(text, length, false);
  }
}

void parsePageDrawings(IAssetAccess* package, COXMLInfo* info) {
  CRelations* const sheetRelations = info->nameReceiver;
  CListOf<CXString> drawings;
  if (sheetRelations) sheetRelations->getInternalTargets(CXString("drawing"), &drawings);
  for (u32 i = 0; i < drawings.count; ++i) {
    CRelations drawingRelations;
    info->nameReceiver = &drawingRelations;
    readPartRelations(package, drawings.elements[i], &drawingRelations);
    parsePackagePart(package, drawings.elements[i], kOXMLPartSheetDrawing, info);
    drawingRelations.addResourcesToList(&info->properties->media, &info->pageMedia);
  }
  info->nameReceiver = nullptr;
}

namespace {

void readSheet(IAssetAccess* package, COXMLInfo* info, const COXMLPartEntry& sheet) {
  CRelations sheetRelations;
  info->prepareForNextPage(&sheetRelations, 1);
  CXString path;
  if (info->partRelations.getTarget(sheet.path, 0, &path, &info->sheetName)) {
    readPartRelations(package, path, &sheetRelations);
    parsePackagePart(package, path, kOXMLPartWorksheet, info);
    info->pageText.append(info->accumulator());
    info->accumulator() = CXString();
    sheetRelations.addResourcesToList(&info->properties->media, &info->pageMedia);
    parsePageDrawings(package, info);
  }
  info->nameReceiver = nullptr;
  info->addPageToProps(sheet.id);
}

void parseWorkbookPart(IAssetAccess* package, COXMLInfo* info, const char* relationType) {
  CXString path;
  if (info->partRelations.getTarget(CXString(relationType), 1, &path, nullptr)) {
    parsePackagePart(package, path, kOXMLPartWorkbook, info);
  }
}

}  // namespace

void parseWorkbook(IAssetAccess* package, COXMLInfo* info) {
  info->nameReceiver = &info->partRelations;
  info->parts.clear();
  // A workbook part that is not well formed gives the sheets it listed
  // before the fault, each with its page record.
  parsePackagePart(package, info->mainPart, kOXMLPartWorkbook, info);
  info->nameReceiver = nullptr;
  // A sheet part may itself list parts; the workbook's list is the one read.
  const std::vector<COXMLPartEntry> sheets = info->parts;
  info->properties->pages = u32(sheets.size());
  parseWorkbookPart(package, info, "sharedStrings");
  parseWorkbookPart(package, info, "styles");
  for (const COXMLPartEntry& sheet : sheets) readSheet(package, info, sheet);
}

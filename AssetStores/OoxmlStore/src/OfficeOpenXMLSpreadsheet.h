// The reader of workbooks and their templates: one page record per sheet,
// in workbook order, with the sheetId as id, the sheet name, the used
// range ("dimension", widened by the anchors of the sheet's drawings), the
// cell values as text (rows end with CR, columns are separated by TAB;
// shared strings, booleans as FALSE and TRUE, other values as written),
// the fonts of the styles part and the sheet's and drawings' media.
// Shared strings count against the character budget, cell values do not.

#ifndef OFFICE_OPEN_XML_SPREADSHEET_H
#define OFFICE_OPEN_XML_SPREADSHEET_H

#include <expat.h>

class COXMLInfo;
class IAssetAccess;

// The start elements of workbook, worksheet, shared-string, styles and
// drawing parts.
void XMLCALL ParseSpreadsheetHandlerStart(void* user, const XML_Char* name, const XML_Char** attributes);
// Worksheets: the end of a cell appends its value; one level is removed.
void XMLCALL ParseSpreadsheetHandlerEnd(void* user, const XML_Char* name);
// Worksheets: character data of a cell value.
void XMLCALL ParseSpreadsheetHandlerData(void* user, const XML_Char* text, int length);
// Drawings: the end of an anchor's column or row sets the current position
// (zero-based in the part), the end of an anchor corner widens the range.
void XMLCALL ParseTextHandlerEnd(void* user, const XML_Char* name);
// Drawings: character data of anchor columns and rows.
void XMLCALL ParseTextHandlerData(void* user, const XML_Char* text, int length);

// The workbook part, its shared strings and styles, then every sheet.
void parseWorkbook(IAssetAccess* package, COXMLInfo* info);
// The drawings of the current sheet, whose relationships are
// info->nameReceiver: their media and anchors.
void parsePageDrawings(IAssetAccess* package, COXMLInfo* info);

#endif  // OFFICE_OPEN_XML_SPREADSHEET_H

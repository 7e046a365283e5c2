// The Office Open XML filter's format table and field table. The format
// index is the document kind of the package reader (OfficeOpenXMLInfo.h):
// eight document formats, then the sheet, slide and XPS page that the page
// store makes of them.

#ifndef OFFICE_OPEN_XML_FILTER_TABLES_H
#define OFFICE_OPEN_XML_FILTER_TABLES_H

#include "CFieldSupport.h"
#include "FilterModule.h"
#include "OfficeOpenXMLFilterOptions.h"

// Format indices past the documents: the pages.
constexpr u32 kOOXMLFormatSheet = 8;
constexpr u32 kOOXMLFormatSlide = 9;
constexpr u32 kOOXMLFormatXPSPage = 10;
constexpr u32 kOOXMLFirstPageFormat = kOOXMLFormatSheet;

constexpr u32 kOOXMLFieldCount = 30;

extern const tFilterFormatEntry kOOXMLFormats[kOOXMLFormatCount];
extern const tFieldEntry3 kOOXMLFields[kOOXMLFieldCount];

#endif  // OFFICE_OPEN_XML_FILTER_TABLES_H

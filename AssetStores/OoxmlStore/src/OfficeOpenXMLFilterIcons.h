// The Office Open XML filter's built-in icons: small JPEG pictures made by
// tools/make_filter_icons.py, compiled in, for documents and pages that
// carry no thumbnail of their own.

#ifndef OFFICE_OPEN_XML_FILTER_ICONS_H
#define OFFICE_OPEN_XML_FILTER_ICONS_H

extern const unsigned char pcOOXMLIconWinWord[];
extern const unsigned pcOOXMLIconWinWordSize;
extern const unsigned char pcOOXMLIconExcel[];
extern const unsigned pcOOXMLIconExcelSize;
extern const unsigned char pcOOXMLIconPowerPoint[];
extern const unsigned pcOOXMLIconPowerPointSize;
extern const unsigned char pcOOXMLIconPowerPointShow[];
extern const unsigned pcOOXMLIconPowerPointShowSize;
extern const unsigned char pcOOXMLIconXPS[];
extern const unsigned pcOOXMLIconXPSSize;
extern const unsigned char pcOOXMLIconXPSPage[];
extern const unsigned pcOOXMLIconXPSPageSize;

#endif  // OFFICE_OPEN_XML_FILTER_ICONS_H

// CParseInfo: the state of one XML parse of a DWF package part, and the
// expat handlers that fill it. The manifest gives the plotted sheets
// ("ePlot" sections) with the thumbnail and descriptor of each; a sheet's
// page descriptor gives its paper, its document properties and its fonts.
// Element names are matched by their ending with the colon, so that any
// namespace prefix is taken but an unprefixed name is not; an element acts
// only at the depth its parent allows (the root has depth 0).

#ifndef DWF_PARSE_INFO_H
#define DWF_PARSE_INFO_H

#include <expat.h>

#include <vector>

#include "CXString.h"
#include "DWFInfo.h"

// The section type that the DWF package format gives plotted sheets.
inline constexpr char kDWFePlotSectionType[] = "com.autodesk.dwf.ePlot";

struct CParseInfo {
  int sectionCount = 0;  // ePlot sections
  std::vector<CXString> thumbnails;
  std::vector<CXString> descriptors;
  CXString currentThumbnail;
  CXString currentDescriptor;
  CXString author, creator, keywords, description, copyright, title, publisher, creationTime, modificationTime,
      fileName;
  CXString paperUnits, paperWidth, paperHeight;
  std::vector<CXString> fontNames;
  int state = 0;
  int depth = -1;

  // The end of an ePlot section: its two references (empty ones too) go
  // to their lists.
  void endPage();
  // The sheet's information: the properties, the title from the file name
  // when there is none, and the paper size in inches. 1.
  int fillDWFInfo(CDWFInfo* out) const;

  static void XMLCALL parseXMLHandlerStart(void* user, const XML_Char* name, const XML_Char** attributes);
  static void XMLCALL parseXMLHandlerEnd(void* user, const XML_Char* name);
};

#endif  // DWF_PARSE_INFO_H

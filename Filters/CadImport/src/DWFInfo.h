// CDWFInfo: the document information of one sheet of a DWF package, or of
// all its sheets merged (DWFReader.h): the property texts, the two time
// texts as they stand in the package, the paper size in inches and the
// names of the fonts the sheet uses.

#ifndef DWF_INFO_H
#define DWF_INFO_H

#include <vector>

#include "CXString.h"

struct CDWFInfo {
  CXString author;
  CXString application;  // the creator property
  CXString keywords;
  CXString description;
  CXString copyright;
  CXString title;
  CXString producer;  // the publisher property
  CXString creationTime;
  CXString modificationTime;
  double width = 0;  // inches
  double height = 0;
  std::vector<CXString> fontNames;

  // Empties every text and the list; width and height become 0.
  void reset() { *this = CDWFInfo(); }
};

#endif  // DWF_INFO_H

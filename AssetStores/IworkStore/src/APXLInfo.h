// CAPXLInfo: the state of one pass of the iWork package reader over a
// document XML (index.apxl, presentation.apxl or index.xml), with the
// expat callbacks that fill a CiWorkProperties from it.
//
// The XML is read with names as written (prefix included); every element
// and attribute test is a case-sensitive suffix test, so "sf:size" and
// "key:size" both match ":size". The pass is a stack of states, one per
// recognised open element; each entry also counts the unrecognised
// elements open inside it, so that a state that looks only at its direct
// children ignores the deeper ones. The states and what each does with
// its children are in APXLInfo.cpp.

#ifndef IWORK_STORE_APXL_INFO_H
#define IWORK_STORE_APXL_INFO_H

#include <expat.h>

#include <string>
#include <vector>

#include "CXString.h"
#include "IWorkProperties.h"
#include "OrvanTypes.h"

class CXMLReaderBase;

// Suffix test of a name as written.
bool isNodeName(const char* name, const char* suffix);
// The value of the first attribute whose name ends with `suffix`, or null.
const char* GetAttributePointer(const char** attributes, const char* suffix);
// Adds the value of every attribute ending with `suffix` to the CR list;
// 1 when one was found.
int ReadTextFromAttribute(const char** attributes, const char* suffix, CXString* list);
// The ":w"/":page-width" and ":h"/":page-height" attributes into the sizes;
// a missing or unreadable one leaves its size as it was.
void ReadSizeFromAtts(const char** attributes, double* width, double* height);
// The image or media entry of the ":path" and ":displayname" attributes
// ("REF:" in front for an external movie), added to the last entry of
// `list` or made its first entry; nothing without a path.
void ReadImageFromAtts(const char** attributes, std::vector<CXString>* list, bool isReference);
// Optional "-", digits, optional "." and digits, optional "e", "-" and
// digits; stops at the first other character; null or no digits give 0.
double UStringToFloat(const char* text);

// The format code of a root element (Keynote presentation, Pages or
// Numbers document by name and namespace), or kiWorkNone.
u32 rootFormat(const char* name, const char** attributes);

class CAPXLInfo {
 public:
  // `properties` is filled by the pass and not owned.
  explicit CAPXLInfo(CiWorkProperties* properties);
  virtual ~CAPXLInfo();
  CAPXLInfo(const CAPXLInfo&) = delete;
  CAPXLInfo& operator=(const CAPXLInfo&) = delete;

  // Empties the stack, texts and counters, sets collectText to 1 and
  // resets the properties.
  void reset();
  void appendNode(unsigned state);
  void removeNode();
  // A cell's text after a TAB, or a CR when a new row began, unless the
  // body text is empty.
  void AddCellText(const char* text);
  // A cell's date: the date part of an ISO date-time, else seconds since
  // 2001-01-01 as the base library's date and time text.
  void AddCellDate(const char* value);
  void SetCurrentCell(int row, int column);
  void SetBeginRow();

  // The reader whose parse the callbacks may stop (a stack too deep to
  // count); may be null.
  void setReader(CXMLReaderBase* reader) { m_reader = reader; }

  std::vector<u32> nodeStack;
  u32 pageCount = 0;
  u32 collectText = 1;
  std::string bodyText, notesText;  // UTF-8, of the current page
  CXString* metadataTarget = nullptr;
  u8 textFlags = 0;
  u8 mediaKind = 0;
  CiWorkProperties* properties;
  u32 currentRow = 0;
  u32 newRow = 0;

  void start(const char* name, const char** attributes);
  void end();
  void characters(const char* text, int length);

 private:
  void startRoot(const char* name, const char** attributes);
  // Handles a child of the state on top; returns the state to push, or 0
  // when the element is only counted.
  unsigned childState(unsigned state, bool direct, const char* name, const char** attributes);
  unsigned commonChild(const char* name);
  unsigned dataSourceChild(bool direct, const char* name, const char** attributes);
  void startPage(bool withSize);
  void addData(const char** attributes);
  void endState(unsigned state);
  void addSeparator();

  CXMLReaderBase* m_reader = nullptr;
};

// The expat callbacks of the pass; the user value is the CAPXLInfo.
void ParseHandlerStart(void* user, const XML_Char* name, const XML_Char** attributes);
void ParseHandlerEnd(void* user, const XML_Char* name);
void ParseHandlerData(void* user, const XML_Char* text, int length);

#endif  // IWORK_STORE_APXL_INFO_H

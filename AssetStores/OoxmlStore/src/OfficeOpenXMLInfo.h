// COXMLInfo: the context of one read of a package (OfficeOpenXMLPackage.h),
// which the handlers of every part fill: the node stack of the part being
// parsed, the text collected through a buffer of 65536 UTF-16 units with
// the character budget of the read, the package relationships and those of
// the current part, and the page being read until it becomes a page record
// of the properties.
//
// Node stack: each entry holds a node code in its high 16 bits and, in its
// low 16 bits, the number of unrecognised elements open below that node, so
// that an element nested at any depth below a recognised one is matched
// against that node's table.
//
// One context belongs to one read on one thread.

#ifndef OFFICE_OPEN_XML_INFO_H
#define OFFICE_OPEN_XML_INFO_H

#include <memory>
#include <vector>

#include "CListOf.h"
#include "CXString.h"
#include "OfficeOpenXMLProperties.h"
#include "OfficeOpenXMLRelations.h"
#include "OrvanTypes.h"

class CXMLReaderBase;
class IAssetAccess;

// Node codes that the context itself gives meaning to.
enum : u32 {
  kOXMLNodeNone = 0,     // the code of an empty stack
  kOXMLNodeText = 103,   // character data below it is document text
  kOXMLNodeIgnored = 900,  // recognised, its content ignored
  kOXMLNodeUnknown = 999,  // not recognised: raises the depth count of the top entry
};
constexpr u32 kOXMLTextBufferSize = 65536;
constexpr u32 kOXMLMaxUnknownDepth = 0xFFFF;

class COXMLInfo {
 public:
  // A context filling `properties` (may be null), with `maxChars` as the
  // character budget: 0 no document text, negative unlimited, positive the
  // number of UTF-16 units still allowed.
  COXMLInfo(COpenXMLProperties* properties, int maxChars);
  COXMLInfo(const COXMLInfo&) = delete;
  COXMLInfo& operator=(const COXMLInfo&) = delete;
  virtual ~COXMLInfo();

  // Whether the text buffer could be allocated.
  bool ok() const { return m_buffer != nullptr; }
  // Reads the package relationships from `packageRels` and takes the main
  // part: the target of the first "officeDocument" relationship, else of
  // the first "fixedrepresentation" one. 0 when the part does not parse, has
  // neither or the target is empty.
  int init(IAssetAccess* packageRels);
  // Clears the state of one part: node stack, text buffer, accumulator and
  // media name.
  void prepareForParsing();
  // The parser of the running part (null when none runs), which the
  // handlers may stop.
  void setPartReader(CXMLReaderBase* reader) { m_reader = reader; }
  // Ends the running part's parse as malformed.
  void stopPart();

  // ---- Node stack

  // The node code of the top entry, kOXMLNodeNone for an empty stack.
  u32 topNode() const;
  // Whether the top entry is a recognised element with no unrecognised one
  // open below it: the element that ends now is that recognised one.
  bool endsRecognised() const;
  // Pushes `code` as a new entry; kOXMLNodeUnknown raises the depth count of
  // the top entry instead, and ends the part as malformed when the count
  // would pass kOXMLMaxUnknownDepth. Memory refused ends the part too.
  void pushNode(u32 code);
  // Removes one level: a non-zero depth count is lowered, else the top
  // entry is popped. Nothing on an empty stack.
  void popLevel();

  // ---- Text

  // Copies `count` units into the buffer; when they do not fit below
  // kOXMLTextBufferSize units, the buffer is filled to 65535 units and
  // appended to the accumulator, and the rest follows the same way.
  void addText(const u16* units, u32 count);
  // A separator: forced, always added; unforced, skipped when it equals the
  // last unit in the buffer. A buffer of more than 65534 units is appended
  // to the accumulator first.
  void addTextChar(u16 unit, int force);
  // Character data as expat hands it over (UTF-8), converted to UTF-16.
  // With `budgeted` the character budget decides: nothing with a budget of
  // 0, everything with a negative one, else at most the budget, which is
  // lowered by what was added.
  void addCharacterData(const char* utf8, int length, bool budgeted);
  // Appends the buffer to the accumulator and empties it.
  void flushText();
  // The text collected so far (the buffer not included until flushText).
  CXString& accumulator() { return m_accumulator; }
  int budget() const { return m_budget; }

  // ---- Pages

  // Appends a page record with `id` and the current page's state to the
  // properties' page list. A current page size that is not zero (a value
  // between -0.1 and 0.1 is zero) becomes the record's, and the document's
  // when that is still zero; otherwise the record takes the document's.
  // 0 when memory runs out; 1 without properties.
  int addPageToProps(const CXString& id);
  // Starts the next page: no size, `receiver` as the relationships that
  // receive names, page text, notes, sheet name, range and media emptied,
  // fonts too unless `keepFonts`.
  void prepareForNextPage(CRelations* receiver, int keepFonts);

  COpenXMLProperties* properties;
  int kind = kOXMLKindUnknown;  // the document kind found
  CXString mainPart;            // the main part's member path
  CRelations packageRelations;
  CRelations partRelations;  // those of the part being read
  CRelations* nameReceiver = nullptr;  // the relationships that receive sheet names and drawing lookups
  CXString mediaName;  // the name of the picture being read
  CXString mediaId;    // its relationship Id, or the value text of the current cell

  // The current page.
  double pageWidth = 0;  // inches
  double pageHeight = 0;
  CXString pageText;
  CXString pageNotes;
  CXString sheetName;
  CXString range;
  CListOf<u32> pageMedia;
  CListOf<CXString> fonts;

 private:
  std::unique_ptr<u16[]> m_buffer;
  u32 m_fill = 0;
  CXString m_accumulator;
  int m_budget;
  std::vector<u32> m_nodes;
  std::vector<u16> m_units;  // character data being converted
  CXMLReaderBase* m_reader = nullptr;
};

#endif  // OFFICE_OPEN_XML_INFO_H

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
// The largest row and column a sheet of the format may have; cell
// references and drawing anchors beyond them are malformed.
constexpr u32 kOXMLMaxRow = 1048576;
constexpr u32 kOXMLMaxColumn = 16384;

// What the value of a sheet cell means.
enum tCellType : int {
  kCellBoolean = 0,
  kCellNumber = 1,
  kCellError = 2,
  kCellFormulaString = 3,
  kCellInlineString = 4,
  kCellSharedString = 5,
};
// Which script the runs being read are in, which decides the typefaces
// that count as the run's fonts.
enum tLanguageClass : int {
  kLanguageAny = 0,
  kLanguageLatin = 1,
  kLanguageEastAsian = 2,
  kLanguageComplexScript = 3,
};

// A part that a list part names: a sheet {r:id, sheetId}, a slide
// {target, slide id} or an XPS page {source, empty}.
struct COXMLPartEntry {
  CXString path;
  CXString id;
};

// A positioned XPS glyph run, as the next run is compared with it.
struct COXMLGlyphRun {
  double x = 0;
  double y = 0;
  double emSize = 0;
  u32 length = 0;
};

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
  // Clears the state of one part: node stack, text buffer, accumulator,
  // media name, sheet position and cell type, and the previous glyph run.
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
  // Units of document text within the character budget, as
  // addCharacterData takes them.
  void addBudgetedText(const u16* units, u32 count);
  // The text collected so far (the buffer not included until flushText).
  CXString& accumulator() { return m_accumulator; }
  int budget() const { return m_budget; }
  // Whether the read collects document text at all (its budget was not 0).
  bool collectsText() const { return m_maxChars != 0; }

  // ---- Fonts

  // The language class of the runs that follow, from a language tag (null
  // for none): any without a tag, complex script for "ar", "ur", "fa",
  // "he", "th" and "km", east Asian for "ja", "ko" and "zh", else latin.
  void setLanguage(const char* tag);
  // Appends the typeface `name` (null: nothing) to the fonts unless the
  // current class is not any and differs from `languageClass`, or the name
  // begins with "+" (a theme font placeholder).
  void addFont(int languageClass, const char* name);

  // ---- Sheets

  // Moves the current position to the cell at `row`, `column` (1-based)
  // with forced CRs for the rows and TABs for the columns passed, and
  // records the cell's type. A row above kOXMLMaxRow or a column above
  // kOXMLMaxColumn is a malformed reference: the position stays and the
  // value follows without separators.
  void updateCell(int type, u32 row, u32 column);
  // Character data of a cell value.
  void addCellValue(const char* utf8, int length);
  // Appends the value of the cell ending now to the text, by its type, and
  // empties it: the shared string it indexes (rounded) when it begins with
  // a digit and is inside the table, FALSE or TRUE for a boolean, the value itself otherwise. A cell
  // without a value adds nothing.
  void addCellText();
  // Ends a shared-string item: the text collected becomes the next entry
  // of the table and is emptied. 0 when memory runs out.
  int addSharedString();
  // Widens the range to take in the current row and column (a drawing
  // anchor's corner). An empty range becomes that cell; a position beyond
  // the format's limits leaves the range unchanged.
  void adjustSheetRange();
  // The sheet position that drawing anchors and cells set.
  u32 row = 1;
  u32 column = 1;

  // ---- XPS

  // A glyph run of a fixed page, from its attributes: its text placed in
  // reading order after the previous run, on a new line (CR) when it does
  // not continue the line, after a TAB across a wide gap, after a blank
  // across a small one or a change of font size. Runs without text or of
  // one blank are skipped.
  void addXPSText(const char** attributes);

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
  CXString mediaId;    // its relationship Id
  int languageClass = kLanguageAny;
  std::vector<COXMLPartEntry> parts;          // sheets, slides or XPS pages of the list part read last
  std::vector<CXString> documentReferences;  // the fixed documents of an XPS sequence
  std::vector<CXString> sharedStrings;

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
  CXString cellText() const;

  std::unique_ptr<u16[]> m_buffer;
  u32 m_fill = 0;
  CXString m_accumulator;
  int m_budget;
  const int m_maxChars;  // the budget the read began with
  int m_cellType = kCellNumber;
  CXString m_cellValue;
  COXMLGlyphRun m_previousRun;
  std::vector<u32> m_nodes;
  std::vector<u16> m_units;  // character data being converted
  CXMLReaderBase* m_reader = nullptr;
};

// The cell at `row`, `column` in A1 form into *cell: the column in letters
// (1 A, 26 Z, 27 AA; 0 none), then the row in decimal.
void rowColToCell(CXString* cell, unsigned row, unsigned column);
// A cell reference "C12": its leading uppercase letters give the column
// (A 1, Z 26, AA 27), the digits after them the row; either is 0 when
// absent. Each stops growing once past its limit (kOXMLMaxColumn,
// kOXMLMaxRow), so that a long reference cannot wrap.
void readCellReference(const char* reference, u32* row, u32* column);
// The number that begins the text: an optional "-", decimal digits, then
// optionally "." and digits; reading stops at any other character. 0 for
// no text or null.
double UStringToFloat(const unsigned short* text);
// The same over UTF-8 text.
double UStringToFloat(const char* text);

#endif  // OFFICE_OPEN_XML_INFO_H

// CMSExcelReader: the text of an Excel workbook (BIFF records in the
// "Workbook" stream of a compound file, or the "Book" stream of BIFF5
// files), for the compound-document filter. The workbook globals
// (CMSExcelDocumentGlobals) hold the shared strings, the XF records'
// formats, the FORMAT records (CMSExcelCellFormat) and the date system;
// every worksheet (MSExcelSheet.h) is read row by row, each cell as the
// text it shows. The text of a sheet is its name and ":" on a line, an
// empty line, then one line per row with tabs between the cells; an empty
// line comes before the next sheet. Lines end in CR (U+000D).
//
// Operations answer 1 for success and 0 for failure; nothing is thrown. A
// fault in the workbook's bytes records error 51012 when nothing more
// precise is recorded, a failed allocation error 1000.

#ifndef MS_EXCEL_READER_H
#define MS_EXCEL_READER_H

#include <memory>
#include <vector>

#include "CInterfacePtr.h"
#include "CListOf.h"
#include "CListOfPointer.h"
#include "CXString.h"
#include "IDataStream.h"
#include "IStructStorage.h"
#include "MSExcelFormatInterpreter.h"
#include "MSExcelRecords.h"
#include "MSExcelSheet.h"

// One FORMAT record: a format index and its format string.
class CMSExcelCellFormat {
 public:
  virtual ~CMSExcelCellFormat() = default;

  // The string has an 8-bit count before BIFF8, a 16-bit one in BIFF8.
  int initialize(tBIFFVersion version, const std::vector<unsigned char>& data,
                 const CListOf<unsigned short>& segments);
  unsigned short getFormatIndex() const { return m_index; }
  CXString getFormatString() const { return m_format; }

 private:
  unsigned short m_index = 0;
  CXString m_format;
  tBIFFVersion m_version = kBIFFUnknown;
};

class CMSExcelDocumentGlobals {
 public:
  CMSExcelDocumentGlobals() = default;
  CMSExcelDocumentGlobals(const CMSExcelDocumentGlobals&) = delete;
  CMSExcelDocumentGlobals& operator=(const CMSExcelDocumentGlobals&) = delete;
  virtual ~CMSExcelDocumentGlobals() = default;

  int setWorkBook(IDataStream* stream);
  // Whether a row block may hold `count` bytes of the stream in memory:
  // the blocks of a workbook hold at most twice the stream's size in all,
  // so that damaged DBCELL records naming the same bytes again and again
  // cost no more reading than the records they name.
  int takeHeldBytes(unsigned long long count);
  // The stream with one added reference.
  int getWorkBookDataStream(IDataStream** out) const;
  // The stream, still held by the globals.
  IDataStream* workBook() const { return m_workBook; }
  void setWorkBookBOFOffset(unsigned long long position) { m_bof = position; }
  unsigned long long getWorkBookBOFOffset() const { return m_bof; }
  void setCodePage(unsigned short codePage) { m_codePage = codePage; }
  unsigned short getCodePage() const { return m_codePage; }
  // COUNTRY: two 16-bit values.
  int setCountryID(const std::vector<unsigned char>& data);
  // DATEMODE: the 1904 system when its value is 1.
  int setDateSystem(const std::vector<unsigned char>& data);
  int is1904DateSystem() const { return m_1904; }
  // 0 (unknown) keeps the version.
  void setBIFFVersion(tBIFFVersion version);
  tBIFFVersion getBIFFVersion() const { return m_version; }
  // The format index of an XF record (at offset 2).
  int addXFEntry(const std::vector<unsigned char>& data);
  int addFormatEntry(const std::vector<unsigned char>& data, const CListOf<unsigned short>& segments);
  // The SST record's strings, as many as it announces and its bytes hold.
  int initSharedStringTable(const std::vector<unsigned char>& data, const CListOf<unsigned short>& segments);
  int getSharedString(unsigned index, CXString* out) const;
  int getFormatIndex(unsigned short xf, unsigned short* out) const;
  // The first FORMAT record's string with `formatIndex`.
  int getCellFormatString(unsigned short formatIndex, CXString* out) const;
  // `value` in the format of XF `xf`: a built-in format or a FORMAT
  // record's; fails without one, or when the format gives no text. Each
  // XF's format is taken apart once, on its first number.
  int getRKValueAsString(double value, unsigned short xf, CXString* out) const;

 private:
  // The format of XF `xf`, taken apart; 0 when it has none.
  int numberFormatOf(unsigned short xf, const CMSExcelNumberFormat** out) const;

  // By XF index, filled as numbers ask for them. A format once found
  // stays right: XF records are only appended, a built-in index comes
  // before the FORMAT records, and the first FORMAT record of an index
  // wins over later ones.
  mutable std::vector<std::unique_ptr<CMSExcelNumberFormat>> m_numberFormats;
  std::vector<CXString> m_sharedStrings;
  CInterfacePtr<IDataStream> m_workBook;
  CListOf<unsigned short> m_xfFormats;
  unsigned short m_country[2] = {0, 0};
  CListOfPointer<CMSExcelCellFormat> m_formats;
  unsigned long long m_bof = 0;
  unsigned long long m_heldBytesLeft = 0;
  unsigned short m_codePage = 0;
  int m_1904 = 0;
  tBIFFVersion m_version = kBIFFUnknown;
};

class CMSExcelReader {
 public:
  CMSExcelReader() = default;
  CMSExcelReader(const CMSExcelReader&) = delete;
  CMSExcelReader& operator=(const CMSExcelReader&) = delete;
  virtual ~CMSExcelReader() = default;

  // Opens the workbook stream of `storage` and reads the globals and the
  // worksheets' indexes. Once per reader.
  int initialize(IStructStorage* storage);
  // Appends the worksheets' texts to `text`, at most `maxChars` units of
  // rows (0xFFFFFFFF: no limit; names and headers are not counted). On 0
  // `text` keeps what was appended before the failing sheet.
  int getDocumentText(unsigned maxChars, CXString* text);

 private:
  int openWorkBook(IStructStorage* storage);
  int readGlobals();
  int handleGlobalsRecord(const tBIFFRecord& record, int* encrypted);

  std::unique_ptr<CMSExcelDocumentGlobals> m_globals;
  CListOfPointer<CMSExcelSheet> m_sheets;
};

#endif  // MS_EXCEL_READER_H

// CMSExcelCell: one cell record of a worksheet row and the text the cell
// shows. A cell keeps a view of its record's bytes and parts (shared with
// the row block they were read from, MSExcelRecordWindow.h); the texts are
// made from them on request, numbers through the workbook's formats
// (CMSExcelDocumentGlobals). Every field is read through the bounded
// reader, so a record shorter than its fields fails its text instead of
// reading past its bytes.
//
// Routines answer 1 for success and 0 for failure; nothing is thrown.

#ifndef MS_EXCEL_CELL_H
#define MS_EXCEL_CELL_H

#include <vector>

#include "CListOf.h"
#include "CXString.h"
#include "MSExcelRecordWindow.h"

class CMSExcelDocumentGlobals;

// The cell records and the STRING record that follows a formula.
constexpr unsigned short kBIFFFormula = 0x0006;
constexpr unsigned short kBIFFArray = 0x0021;
constexpr unsigned short kBIFFMulRK = 0x00BD;
constexpr unsigned short kBIFFMulBlank = 0x00BE;
constexpr unsigned short kBIFFRString = 0x00D6;
constexpr unsigned short kBIFFLabelSST = 0x00FD;
constexpr unsigned short kBIFFBlank = 0x0201;
constexpr unsigned short kBIFFNumber = 0x0203;
constexpr unsigned short kBIFFLabel = 0x0204;
constexpr unsigned short kBIFFBoolErr = 0x0205;
constexpr unsigned short kBIFFString = 0x0207;
constexpr unsigned short kBIFFRK = 0x027E;
constexpr unsigned short kBIFFSharedFormula = 0x04BC;

class CMSExcelCell {
 public:
  CMSExcelCell() = default;
  CMSExcelCell(const CMSExcelCell& other) = default;
  CMSExcelCell(CMSExcelCell&& other) noexcept = default;
  CMSExcelCell& operator=(const CMSExcelCell& other) = default;
  CMSExcelCell& operator=(CMSExcelCell&& other) noexcept = default;
  virtual ~CMSExcelCell() = default;
  // Type, globals, position, formula result and the record's bytes.
  bool operator==(const CMSExcelCell& other) const;

  static int isCellContentRecord(unsigned short type);
  // A formula whose result is a string, in the STRING record after it.
  static int isFormulaStringResult(const CMSExcelRecordView& record);

  // Keeps the record; fails when it is too short for its row and column
  // (and, for MULRK and MULBLANK, its last column).
  int initialize(unsigned short type, const std::vector<unsigned char>& data, CMSExcelDocumentGlobals* globals,
                 const CListOf<unsigned short>& segments);
  // The same for a record as the row block read it, whose bytes it shares.
  int initialize(const CMSExcelRecordView& record, CMSExcelDocumentGlobals* globals);
  void setFormulaStringResult(const CXString& text) { m_formulaString = text; }

  // 0 for ARRAY and SHRFMLA records, which belong to the FORMULA before
  // them.
  int hasCellText() const { return m_type != kBIFFArray && m_type != kBIFFSharedFormula; }
  // The cell's text, assigned to `out` (ARRAY and SHRFMLA leave it).
  int getCellContent(CXString* out) const;

  unsigned short getRowIndex() const { return m_row; }
  unsigned short getColumnIndex() const { return m_column; }
  // The columns the record covers.
  unsigned short getCellsCount() const { return static_cast<unsigned short>(m_lastColumn - m_column + 1); }

  int getSharedStringValue(CXString* out) const;
  int getNumberValueAsString(CXString* out) const;
  int getRKValueAsString(CXString* out) const;
  int getMulRKValuesAsString(CXString* out) const;
  int getMulBlankValueAsString(CXString* out) const;
  int getBoolErrorAsString(CXString* out) const;
  int getFormulaValueAsString(CXString* out) const;
  static int getErrorCodeAsString(unsigned char code, CXString* out);
  // An RK number: a 30-bit integer (bit 1) or the upper half of a double,
  // divided by 100 when bit 0 is set.
  static double getFloatFromRKValue(int value);

 private:
  int u8At(unsigned offset, unsigned char* out) const;
  int u16At(unsigned offset, unsigned short* out) const;
  int u32At(unsigned offset, unsigned* out) const;
  int doubleAt(unsigned offset, double* out) const;
  // `value` in the format of the XF index at `xfOffset`.
  int formatted(double value, unsigned xfOffset, CXString* out) const;
  int stringFrom(unsigned offset, int byteCount, CXString* out) const;

  CMSExcelDocumentGlobals* m_globals = nullptr;
  CMSExcelRecordView m_record;
  unsigned short m_type = 0;
  unsigned short m_row = 0, m_column = 0, m_lastColumn = 0;
  CXString m_formulaString;
};

#endif  // MS_EXCEL_CELL_H

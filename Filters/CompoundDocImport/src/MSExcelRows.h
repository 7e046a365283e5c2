// The rows of a worksheet: CMSExcelRowBlock, the rows one DBCELL record
// indexes, and CMSExcelRow, one ROW record with its cells. A block is read
// from the stream position of its DBCELL: the first ROW record lies that
// record's first value before it, and each further value is the distance
// from one row's first cell to the next row's (the first from the end of
// the first ROW record). A block reads its rows and cells from the bytes
// between its first ROW record and its DBCELL record, held once
// (MSExcelRecordWindow.h). Texts end rows with CR (U+000D) and separate
// cells with tabs.
//
// Routines answer 1 for success and 0 for failure; nothing is thrown.

#ifndef MS_EXCEL_ROWS_H
#define MS_EXCEL_ROWS_H

#include <vector>

#include "CListOfPointer.h"
#include "CXString.h"
#include "IDataStream.h"
#include "MSExcelCell.h"
#include "MSExcelRecordWindow.h"

class CMSExcelDocumentGlobals;

constexpr unsigned short kBIFFRow = 0x0208;
constexpr unsigned short kBIFFDBCell = 0x00D7;

class CMSExcelRow {
 public:
  CMSExcelRow() = default;
  CMSExcelRow(const CMSExcelRow& other) = default;
  CMSExcelRow(CMSExcelRow&& other) noexcept = default;
  CMSExcelRow& operator=(const CMSExcelRow& other) = default;
  CMSExcelRow& operator=(CMSExcelRow&& other) noexcept = default;
  virtual ~CMSExcelRow() = default;
  bool operator==(const CMSExcelRow& other) const;

  // The ROW record's index and columns, then the cells from
  // `firstCellPosition` of the globals' workbook stream.
  int initialize(const std::vector<unsigned char>& data, CMSExcelDocumentGlobals* globals,
                 unsigned long long firstCellPosition);
  // The same for a ROW record of a block, its cells read from `records`.
  int initialize(const CMSExcelRecordView& record, CMSExcelDocumentGlobals* globals,
                 unsigned long long firstCellPosition, const CMSExcelRecordWindow& records);
  // Reads getColumnCount() records from the first cell position (fewer when
  // the sheet's EOF comes first), keeping the cells of this row.
  int initExcelCells(IDataStream* stream);
  int initExcelCells(const CMSExcelRecordWindow& records);
  // The cells' texts joined by tabs, with a tab for each column skipped.
  int getRowContent(CXString* out) const;
  // The same appended to `text`, which on 0 may hold part of it.
  int appendRowContent(CXString* text) const;

  unsigned short getRowIndex() const { return m_row; }
  unsigned short getFirstColumn() const { return m_firstColumn; }
  // The column limit (last column + 1).
  unsigned short getLastColumn() const { return m_columnLimit; }
  unsigned long long getFirstCellOffset() const { return m_firstCell; }
  unsigned short getColumnCount() const { return static_cast<unsigned short>(m_columnLimit - m_firstColumn); }

 private:
  // The ROW record's fields; 0 when it is too short for them.
  int takeRowRecord(const unsigned char* data, unsigned size, CMSExcelDocumentGlobals* globals,
                    unsigned long long firstCellPosition);

  CMSExcelDocumentGlobals* m_globals = nullptr;
  unsigned short m_row = 0, m_firstColumn = 0, m_columnLimit = 0;
  unsigned long long m_firstCell = 0;
  std::vector<CMSExcelCell> m_cells;
};

class CMSExcelRowBlock {
 public:
  CMSExcelRowBlock() = default;
  CMSExcelRowBlock(const CMSExcelRowBlock& other);
  CMSExcelRowBlock& operator=(const CMSExcelRowBlock& other);
  virtual ~CMSExcelRowBlock() = default;
  bool operator==(const CMSExcelRowBlock& other) const;

  // The DBCELL record at `dbcellPosition`; fails without cell offsets.
  int initialize(const std::vector<unsigned char>& data, CMSExcelDocumentGlobals* globals,
                 unsigned long long dbcellPosition);
  // Reads up to getStreamOffsetsCount() ROW records from the first.
  int initExcelRows(IDataStream* stream);
  // The rows' texts within `maxChars` units, each ending in CR, with one
  // more CR before a row that does not follow `expectedRow` (the row the
  // caller expects first) or the row before it.
  int getRowBlockContent(unsigned maxChars, unsigned expectedRow, CXString* out);

  int getStreamOffset(unsigned i, unsigned short* out) const;
  unsigned getStreamOffsetsCount() const { return unsigned(m_cellOffsets.size()); }
  unsigned getFirstRowOffset() const { return m_firstRow; }
  unsigned getRowCount() const { return unsigned(m_rows.size()); }

 private:
  CMSExcelDocumentGlobals* m_globals = nullptr;
  unsigned m_firstRow = 0;
  // Where the DBCELL record lies: the rows' records end before it.
  unsigned long long m_dbcell = 0;
  std::vector<unsigned short> m_cellOffsets;
  std::vector<CMSExcelRow> m_rows;
};

// Replaces the elements of `to` with copies of those of `from`; stops at
// the first it cannot make, as CListOfPointer's copy does.
template <typename T>
void copyOwnedList(const CListOfPointer<T>& from, CListOfPointer<T>* to) {
  to->removeAll();
  CListOfPointer<T> copy(from);
  for (u32 i = 0; i < copy.count; ++i) {
    if (!to->append(copy.elements[i])) break;
    copy.elements[i] = nullptr;
  }
}

// Equal when both hold equal elements in the same order.
template <typename T>
bool sameOwnedList(const CListOfPointer<T>& a, const CListOfPointer<T>& b) {
  if (a.count != b.count) return false;
  for (u32 i = 0; i < a.count; ++i) {
    if (!(*a.elements[i] == *b.elements[i])) return false;
  }
  return true;
}

#endif  // MS_EXCEL_ROWS_H

// A worksheet of a workbook: CMSExcelSheet, made from its BOUNDSHEET
// record, and CMSExcelSheetIndex, the sheet's INDEX record, which gives
// its rows and the positions of its DBCELL records (from the workbook's
// BOF record). The row blocks are read when the sheet's text is asked for.
//
// Routines answer 1 for success and 0 for failure; nothing is thrown.

#ifndef MS_EXCEL_SHEET_H
#define MS_EXCEL_SHEET_H

#include <vector>

#include "CListOf.h"
#include "CListOfPointer.h"
#include "CXString.h"
#include "IDataStream.h"
#include "MSExcelRecords.h"
#include "MSExcelRows.h"

class CMSExcelDocumentGlobals;

constexpr unsigned short kBIFFIndex = 0x020B;

class CMSExcelSheetIndex {
 public:
  virtual ~CMSExcelSheetIndex() = default;
  // First row, row limit and DBCELL positions.
  bool operator==(const CMSExcelSheetIndex& other) const;

  // Fails when the record is shorter than its fixed fields (16 bytes in
  // BIFF8, 12 before).
  int initialize(tBIFFVersion version, const std::vector<unsigned char>& data);
  int getRelativeDBCellOffset(unsigned i, unsigned* out) const;
  unsigned getFirstRowIndex() const { return m_firstRow; }
  unsigned getLastRowIndex() const { return m_rowLimit - 1; }
  unsigned getDBCellCount() const { return unsigned(m_dbcells.size()); }

 private:
  unsigned m_firstRow = 0, m_rowLimit = 0;
  std::vector<unsigned> m_dbcells;
  tBIFFVersion m_version = kBIFFUnknown;
};

class CMSExcelSheet {
 public:
  CMSExcelSheet() = default;
  CMSExcelSheet(const CMSExcelSheet& other);
  CMSExcelSheet& operator=(const CMSExcelSheet& other);
  virtual ~CMSExcelSheet() = default;
  bool operator==(const CMSExcelSheet& other) const;

  // A BOUNDSHEET of a worksheet (type byte 0); 0 for any other or a record
  // too short to say.
  static int isWorkSheet(const std::vector<unsigned char>& data);
  // The BOUNDSHEET record, then the sheet's INDEX record, which must come
  // before the sheet's EOF.
  int initialize(const std::vector<unsigned char>& data, CMSExcelDocumentGlobals* globals,
                 const CListOf<unsigned short>& segments);
  // The blocks of the DBCELL records the index names (empty ones passed
  // over); fails at a position holding no DBCELL.
  int initRowBlocks(IDataStream* stream);
  // The rows' texts within `maxChars` units, assigned to `out`.
  int getSheetContent(unsigned maxChars, CXString* out);

  unsigned getStreamOffset() const { return m_bof; }
  unsigned short getVisibility() const { return m_visibility; }
  unsigned short getSheetType() const { return m_type; }
  CXString getSheetName() const { return m_name; }
  CMSExcelSheetIndex getSheetIndex() const { return m_index; }

 private:
  int readIndex();

  CMSExcelDocumentGlobals* m_globals = nullptr;
  unsigned m_bof = 0;
  unsigned short m_visibility = 0, m_type = 0;
  CXString m_name;
  CMSExcelSheetIndex m_index;
  CListOfPointer<CMSExcelRowBlock> m_blocks;
};

#endif  // MS_EXCEL_SHEET_H

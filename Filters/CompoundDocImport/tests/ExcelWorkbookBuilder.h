// A test-only writer of Excel workbook streams: the globals (BOF, FILEPASS,
// DATEMODE, CODEPAGE, FORMAT, XF, BOUNDSHEET and SST records) and, for each
// worksheet, its BOF, INDEX, row blocks of up to 32 ROW records with their
// cells and DBCELL records, and EOF, laid down record by record in BIFF8
// or BIFF5 and then into a compound file through the compound-file tests'
// writer. Cells are whole records (the helpers below make the common
// ones), so a test can put CONTINUE or STRING records among them or make
// them short. Tests damage the stream through the positions it reports.

#ifndef COMPOUND_DOC_TESTS_EXCEL_WORKBOOK_BUILDER_H
#define COMPOUND_DOC_TESTS_EXCEL_WORKBOOK_BUILDER_H

#include <string>
#include <utility>
#include <vector>

#include "OrvanTypes.h"

struct ExcelRow {
  u16 index = 0;
  // The columns the ROW record names; rowOf sets them from the cells.
  u16 firstColumn = 0, columnLimit = 0;
  // Whole records, in order.
  std::vector<std::string> cells;
};

struct ExcelSheet {
  std::string name;
  // The BOUNDSHEET type byte: 0 worksheet, 2 chart.
  u8 type = 0;
  std::vector<ExcelRow> rows;
  bool index = true;
  // A single DBCELL of four zero bytes and no rows.
  bool emptyBlock = false;
};

struct ExcelWorkbook {
  // 0x0600 BIFF8, 0x0500 BIFF5.
  u16 version = 0x0600;
  bool date1904 = false;
  // The CODEPAGE record's value.
  u16 codePage = 1252;
  bool filePass = false;
  // The format index of each XF record: XF 0 is General.
  std::vector<u16> xfFormats{0};
  std::vector<std::pair<u16, std::string>> formats;
  std::vector<std::string> sharedStrings;
  // The SST record as it stands, replacing one of sharedStrings.
  std::string sharedStringRecords;
  std::vector<ExcelSheet> sheets;
};

struct ExcelStream {
  std::string bytes;
  // For each worksheet: its BOF, its INDEX and its DBCELL records.
  std::vector<u64> sheetStarts, indexes;
  std::vector<std::vector<u64>> dbcells;
};

// A string as BIFF8 (16-bit count unless `byteCount`, option byte 0) or
// BIFF5 (count only) records hold it; the characters are Latin-1.
std::string excelString(const std::string& text, bool byteCount, bool biff8 = true);

// Cell records of row `row`, column `column`, XF `xf`.
std::string labelCell(u16 row, u16 column, const std::string& text, bool biff8 = true, u16 xf = 0);
std::string labelSSTCell(u16 row, u16 column, u32 index, u16 xf = 0);
std::string numberCell(u16 row, u16 column, double value, u16 xf = 0);
std::string rkCell(u16 row, u16 column, u32 rk, u16 xf = 0);
// One RK value per column from `column`, each with XF 0.
std::string mulRKCell(u16 row, u16 column, const std::vector<u32>& rks);
std::string mulBlankCell(u16 row, u16 column, u16 count);
std::string blankCell(u16 row, u16 column);
std::string boolErrCell(u16 row, u16 column, u8 value, u8 flag);
// A FORMULA whose 8 result bytes are `result`.
std::string formulaCell(u16 row, u16 column, const std::string& result, u16 xf = 0);
// The STRING record of a formula's string result.
std::string stringRecord(const std::string& text);
// The RK form of an integer (shifted, bit 1 set).
u32 rkInteger(int value);

// A row of `cells`, its columns those the cells cover.
ExcelRow rowOf(u16 index, std::vector<std::string> cells);

ExcelStream buildExcelStream(const ExcelWorkbook& workbook);
// The compound file holding `stream` under `name`.
std::string excelFile(const std::string& stream, const std::u16string& name = u"Workbook");
std::string excelFile(const ExcelWorkbook& workbook);

// The workbooks of the reader's tests that the fuzz target's seeds hold.
std::vector<std::pair<std::string, ExcelWorkbook>> sampleExcelWorkbooks();

#endif  // COMPOUND_DOC_TESTS_EXCEL_WORKBOOK_BUILDER_H

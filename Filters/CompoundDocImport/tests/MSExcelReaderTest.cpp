// The Excel reader over workbooks the test-only writer lays into compound
// files, opened through the compound-file library on the memory streams of
// the built OrvanComponents: the globals of BIFF8 and BIFF5 streams,
// worksheets and chart sheets, row blocks and the cells' texts, limits,
// failures spreading from a cell to the workbook, and damaged or short
// records.

#include "MSExcelReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "BiffRecordBuilder.h"
#include "ExcelWorkbookBuilder.h"
#include "CompoundFileInMemory.h"
#include "ExcelNamesLocales.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

using namespace std::string_literals;

// Named, as the test program compiles its sources in batches and the Word
// reader's tests keep helpers of the same names.
namespace excel_reader_test {

using biff::le16;
using biff::le32;
using biff::record;

constexpr unsigned kNoLimit = 0xFFFFFFFF;

struct OpenedExcel {
  std::unique_ptr<CMSExcelReader> reader = std::make_unique<CMSExcelReader>();
  int initialized = 0;
};

OpenedExcel openExcel(const std::string& file) {
  OpenedExcel opened;
  opened.initialized = opened.reader->initialize(compoundRootOf(file));
  uerResetError();
  return opened;
}

struct Text {
  int ok = 0;
  std::string text;
};

Text documentText(CMSExcelReader& reader, unsigned limit = kNoLimit, const std::string& before = "") {
  CXString text(before.c_str());
  Text got;
  got.ok = reader.getDocumentText(limit, &text);
  got.text = text.getUTF8String();
  uerResetError();
  return got;
}

// The text of a workbook of one worksheet "S" with `rows`.
Text sheetText(std::vector<ExcelRow> rows, unsigned limit = kNoLimit, ExcelWorkbook workbook = {}) {
  workbook.sheets = {ExcelSheet{"S", 0, std::move(rows)}};
  OpenedExcel opened = openExcel(excelFile(workbook));
  EXPECT_EQ(1, opened.initialized);
  return documentText(*opened.reader, limit);
}

// Globals of a BIFF8 workbook over `stream` in a memory stream, for the
// parts read without the reader.
CInterfacePtr<IDataStream> holdWorkbook(const ExcelStream& stream, CMSExcelDocumentGlobals* globals) {
  CInterfacePtr<IDataStream> memory;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&memory));
  EXPECT_EQ(kcomSuccess, memory->write(stream.bytes.data(), stream.bytes.size()));
  globals->setWorkBook(memory);
  globals->setBIFFVersion(kBIFF8);
  return memory;
}

std::string headed(const std::string& rows) { return "S:\r\r" + rows; }

std::string result(const std::string& bytes) { return bytes; }

// ---- Globals

struct OpeningCase {
  const char* name;
  std::string file;
  int opens;
  std::string text;
};

void PrintTo(const OpeningCase& row, std::ostream* out) { *out << row.name; }

std::vector<OpeningCase> openingCases() {
  ExcelWorkbook biff8;
  biff8.sheets = {ExcelSheet{"S", 0, {rowOf(0, {labelCell(0, 0, "eight")})}}};
  ExcelWorkbook biff5;
  biff5.version = 0x0500;
  biff5.sheets = {ExcelSheet{"S", 0, {rowOf(0, {labelCell(0, 0, "five", false)})}}};
  ExcelWorkbook noIndex = biff8;
  noIndex.sheets[0].index = false;
  std::string shortXF = buildExcelStream(biff8).bytes;
  // The XF record's length, 20, made 3: its format index is cut off and
  // the record's remaining bytes read as records of their own.
  const size_t xf = shortXF.find("\xE0\x00\x14\x00"s);
  shortXF.replace(xf + 2, 2, le16(3));
  std::string bookAsBIFF8 = buildExcelStream(biff8).bytes;
  std::string noEOF = buildExcelStream(biff8).bytes;
  noEOF.resize(noEOF.find(record(0x0085, "").substr(0, 2)));
  return {
      {"workbook_biff8", excelFile(biff8), 1, headed("eight\r")},
      {"book_biff5_without_option_bytes", excelFile(buildExcelStream(biff5).bytes, u"Book"), 1, headed("five\r")},
      {"book_whose_bof_says_biff8", excelFile(bookAsBIFF8, u"Book"), 1, headed("eight\r")},
      {"neither_stream", excelFile(buildExcelStream(biff8).bytes, u"Sheets"), 0, ""},
      {"sheet_without_index", excelFile(noIndex), 0, ""},
      {"xf_too_short", excelFile(shortXF), 0, ""},
      {"globals_ending_without_eof", excelFile(noEOF), 1, ""},
  };
}

class ExcelOpening : public testing::TestWithParam<OpeningCase> {};

TEST_P(ExcelOpening, ReadsTheGlobalsOfWorkbookAndBookStreams) {
  const OpeningCase& row = GetParam();
  OpenedExcel opened = openExcel(row.file);
  ASSERT_EQ(row.opens, opened.initialized);
  if (!row.opens) return;
  const Text got = documentText(*opened.reader);
  EXPECT_EQ(1, got.ok);
  EXPECT_EQ(row.text, got.text);
}

INSTANTIATE_TEST_SUITE_P(Rows, ExcelOpening, testing::ValuesIn(openingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A BIFF5 workbook's strings are bytes in the code page its CODEPAGE record
// names; a BIFF8 workbook's 8-bit strings are Latin-1 whatever it names.
TEST(ExcelReader, ReadsTheStringsOfOlderWorkbooksInTheirCodePage) {
  const std::string hippo = "\x89\xCD\x94\x6E";  // Shift_JIS for U+6CB3 U+99AC
  const struct {
    const char* name;
    u16 version, codePage;
    std::string bytes, text;
  } cases[] = {
      {"BIFF5 in code page 932", 0x0500, 932, hippo, "\u6CB3\u99AC"},
      {"BIFF5 in code page 1252", 0x0500, 1252, "caf\xE9 \x80", "caf\u00E9 \u20AC"},
      {"BIFF5 in a code page not known", 0x0500, 7777, "caf\xE9", "caf\u00E9"},
      {"BIFF8 naming code page 932", 0x0600, 932, "caf\xE9", "caf\u00E9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExcelWorkbook workbook;
    workbook.version = c.version;
    workbook.codePage = c.codePage;
    const bool biff8 = c.version == 0x0600;
    workbook.sheets = {ExcelSheet{"S", 0, {rowOf(0, {labelCell(0, 0, c.bytes, biff8)})}}};
    OpenedExcel opened = openExcel(biff8 ? excelFile(workbook) : excelFile(buildExcelStream(workbook).bytes, u"Book"));
    ASSERT_TRUE(opened.initialized);
    const Text got = documentText(*opened.reader);
    EXPECT_EQ(1, got.ok);
    EXPECT_EQ(headed(c.text + "\r"), got.text);
  }
}

TEST(ExcelReader, AnEncryptedWorkbookHasNoSharedStrings) {
  ExcelWorkbook workbook;
  workbook.sharedStrings = {"secret"};
  workbook.sheets = {ExcelSheet{"S", 0, {rowOf(0, {labelSSTCell(0, 0, 0)})}}};
  EXPECT_EQ(headed("secret\r"), sheetText(workbook.sheets[0].rows, kNoLimit, workbook).text);
  workbook.filePass = true;
  const Text encrypted = sheetText(workbook.sheets[0].rows, kNoLimit, workbook);
  EXPECT_EQ(0, encrypted.ok);
  EXPECT_EQ("", encrypted.text);
}

TEST(ExcelReader, ReadsSharedStringsSplitByContinueRecords) {
  ExcelWorkbook workbook;
  const std::string first = excelString("alpha", false);
  workbook.sharedStringRecords = record(0x00FC, le32(2) + le32(2) + first + le16(4) + "\0be"s) +
                                 record(0x003C, "\x01t\0a\0"s);
  const Text got = sheetText({rowOf(0, {labelSSTCell(0, 0, 0), labelSSTCell(0, 1, 1)})}, kNoLimit, workbook);
  EXPECT_EQ(1, got.ok);
  EXPECT_EQ(headed("alpha\tbeta\r"), got.text);
}

// ---- Sheets

TEST(ExcelReader, ReadsOnlyWorksheetsEachHeadedByItsName) {
  ExcelWorkbook workbook;
  workbook.sheets = {ExcelSheet{"Chart", 2, {}}, ExcelSheet{"Data", 0, {rowOf(0, {labelCell(0, 0, "x")})}},
                     ExcelSheet{"Empty", 0, {}}, ExcelSheet{"More", 0, {rowOf(0, {labelCell(0, 0, "y")})}}};
  workbook.sheets[2].emptyBlock = true;
  OpenedExcel opened = openExcel(excelFile(workbook));
  ASSERT_EQ(1, opened.initialized);
  const Text got = documentText(*opened.reader);
  EXPECT_EQ(1, got.ok);
  EXPECT_EQ("Data:\r\rx\r\rMore:\r\ry\r", got.text);
}

TEST(ExcelReader, ADBCellPositionHoldingAnotherRecordFailsTheSheet) {
  ExcelWorkbook workbook;
  workbook.sheets = {ExcelSheet{"S", 0, {rowOf(0, {labelCell(0, 0, "x")})}}};
  ExcelStream stream = buildExcelStream(workbook);
  // The INDEX's first DBCELL position, 16 bytes into its data, names the
  // sheet's BOF instead.
  stream.bytes.replace(stream.indexes[0] + 4 + 16, 4, le32(u32(stream.sheetStarts[0])));
  OpenedExcel opened = openExcel(excelFile(stream.bytes));
  ASSERT_EQ(1, opened.initialized);
  EXPECT_EQ(0, documentText(*opened.reader).ok);
}

TEST(ExcelReader, ReadsRowsOfSeveralBlocks) {
  std::vector<ExcelRow> rows;
  std::string expected;
  for (u16 i = 0; i < 40; ++i) {
    rows.push_back(rowOf(i, {rkCell(i, 0, rkInteger(i))}));
    expected += std::to_string(i) + "\r";
  }
  const Text got = sheetText(rows);
  EXPECT_EQ(1, got.ok);
  EXPECT_EQ(headed(expected), got.text);
}

// ---- Rows and cells

struct CellsCase {
  const char* name;
  std::vector<ExcelRow> rows;
  int ok;
  std::string text;
};

void PrintTo(const CellsCase& row, std::ostream* out) { *out << row.name; }

// A formula followed by its ARRAY and SHRFMLA records, then a label: four
// records for the ROW's two columns.
ExcelRow formulaRow() {
  ExcelRow row = rowOf(0, {formulaCell(0, 0, result("\0\0\0\0\0\0\x0C\x40"s)),
                           record(0x0021, le16(0) + le16(0) + "\0\0"s), record(0x04BC, le16(0) + le16(0) + "\0\0"s),
                           labelCell(0, 1, "b")});
  row.columnLimit = 4;
  return row;
}

std::vector<CellsCase> cellsCases() {
  const std::string numberResult = result("\0\0\0\0\0\0\x0C\x40"s);  // 3.5
  return {
      {"texts_with_a_column_skipped",
       {rowOf(0, {labelCell(0, 0, "a"), labelCell(0, 1, "b"), labelCell(0, 3, "c")})},
       1,
       "a\tb\t\tc\r"},
      {"first_cell_in_column_2", {rowOf(0, {labelCell(0, 2, "c")})}, 1, "\t\tc\r"},
      {"cells_after_a_late_first_cell_keep_their_columns",
       {rowOf(0, {labelCell(0, 2, "c"), labelCell(0, 3, "d"), labelCell(0, 5, "f")})},
       1,
       "\t\tc\td\t\tf\r"},
      {"cells_after_multiple_cells_keep_their_columns",
       {rowOf(0, {mulRKCell(0, 1, {rkInteger(1), rkInteger(2)}), mulBlankCell(0, 3, 2), labelCell(0, 5, "f")})},
       1,
       "\t1\t2\t\t\tf\r"},
      {"array_and_shared_formula_records_add_no_column", {formulaRow()}, 1, "3.5\tb\r"},
      {"mulrk_without_column_0",
       {rowOf(0, {mulRKCell(0, 1, {rkInteger(1), rkInteger(2), rkInteger(3)})})},
       1,
       "\t1\t2\t3\r"},
      {"mulblank_over_four_columns", {rowOf(0, {labelCell(0, 0, "a"), mulBlankCell(0, 1, 4)})}, 1, "a\t\t\t\t\r"},
      {"missing_row", {rowOf(0, {labelCell(0, 0, "a")}), rowOf(2, {labelCell(2, 0, "c")})}, 1, "a\rc\r\r"},
      {"boolerr_error", {rowOf(0, {boolErrCell(0, 0, 0x2A, 1)})}, 1, "#N/A!\r"},
      {"boolerr_true_false",
       {rowOf(0, {boolErrCell(0, 0, 1, 0), boolErrCell(0, 1, 0, 0)})},
       1,
       "TRUE\tFALSE\r"},
      {"boolerr_flag_2", {rowOf(0, {boolErrCell(0, 0, 1, 2)})}, 0, ""},
      {"boolerr_unknown_code", {rowOf(0, {boolErrCell(0, 0, 0x2B, 1)})}, 0, ""},
      {"blank_is_a_space", {rowOf(0, {blankCell(0, 0), labelCell(0, 1, "b")})}, 1, " \tb\r"},
      {"formula_number", {rowOf(0, {formulaCell(0, 0, numberResult)})}, 1, "3.5\r"},
      {"formula_string",
       {rowOf(0, {formulaCell(0, 0, result("\0\0\0\0\0\0\xFF\xFF"s)), stringRecord("joined"),
                  labelCell(0, 1, "b")})},
       1,
       "joined\tb\r"},
      {"formula_string_without_string_record",
       {rowOf(0, {formulaCell(0, 0, result("\0\0\0\0\0\0\xFF\xFF"s)), labelCell(0, 1, "lost"),
                  labelCell(0, 2, "c")})},
       1,
       "\t\tc\r"},
      {"formula_boolean", {rowOf(0, {formulaCell(0, 0, result("\1\0\1\0\0\0\xFF\xFF"s))})}, 1, "TRUE\r"},
      {"formula_error", {rowOf(0, {formulaCell(0, 0, result("\2\0\x07\0\0\0\xFF\xFF"s))})}, 1, "#DIV/0!\r"},
      {"formula_empty_result",
       {rowOf(0, {formulaCell(0, 0, result("\3\0\0\0\0\0\xFF\xFF"s)), labelCell(0, 1, "b")})},
       1,
       "\tb\r"},
      {"formula_unknown_result", {rowOf(0, {formulaCell(0, 0, result("\4\0\0\0\0\0\xFF\xFF"s))})}, 0, ""},
      {"rk_integers", {rowOf(0, {rkCell(0, 0, rkInteger(-7)), rkCell(0, 1, rkInteger(250000))})}, 1, "-7\t250000\r"},
      {"rk_hundredths", {rowOf(0, {rkCell(0, 0, rkInteger(1234) | 1)})}, 1, "12.34\r"},
      // 1.5 as the upper half of a double: 0x3FF80000.
      {"rk_double", {rowOf(0, {rkCell(0, 0, 0x3FF80000)})}, 1, "1.5\r"},
      {"number", {rowOf(0, {numberCell(0, 0, -0.25)})}, 1, "-0.25\r"},
      {"label_in_utf16", {rowOf(0, {record(0x0204, le16(0) + le16(0) + le16(0) + le16(2) + "\x01\xA9\x03z\0"s)})}, 1,
       "\xCE\xA9z\r"},
      {"rstring_runs_passed_over",
       {rowOf(0, {record(0x00D6, le16(0) + le16(0) + le16(0) + le16(2) + "\0ab"s + "\x01\0\0\0"s)})},
       1,
       "ab\r"},
      {"cells_of_another_row_dropped",
       {rowOf(0, {labelCell(0, 0, "a"), labelCell(5, 1, "x"), labelCell(0, 2, "c")})},
       1,
       "a\t\tc\r"},
      {"shared_string_beyond_the_table", {rowOf(0, {labelSSTCell(0, 0, 3)})}, 0, ""},
      // Read from the stream, not from the block's bytes, as its parts are
      // put together.
      {"label_split_by_a_continue_record",
       {ExcelRow{0, 0, 2,
                 {record(0x0204, le16(0) + le16(0) + le16(0) + le16(4) + "\0ab"s) + record(0x003C, "\0cd"s),
                  labelCell(0, 1, "e")}}},
       1,
       "abcd\te\r"},
  };
}

class ExcelCells : public testing::TestWithParam<CellsCase> {};

TEST_P(ExcelCells, GiveTheirRowsTexts) {
  const CellsCase& row = GetParam();
  const Text got = sheetText(row.rows);
  EXPECT_EQ(row.ok, got.ok);
  EXPECT_EQ(row.ok ? headed(row.text) : "", got.text);
}

INSTANTIATE_TEST_SUITE_P(Rows, ExcelCells, testing::ValuesIn(cellsCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Month names come from the plug-in's resources beside the built module.
class ExcelDates : public ExcelNamesLocales {};

TEST_F(ExcelDates, FormatsDatesInBothDateSystems) {
  ExcelWorkbook workbook;
  workbook.formats = {{164, "d-mmm-yy"}};
  workbook.xfFormats = {0, 164};
  // 1 March 2009 is day 39873 from 1900 and day 38411 from 1904.
  EXPECT_EQ(headed("2009-Mar-01\r"), sheetText({rowOf(0, {numberCell(0, 0, 39873, 1)})}, kNoLimit, workbook).text);
  workbook.date1904 = true;
  EXPECT_EQ(headed("2009-Mar-01\r"), sheetText({rowOf(0, {numberCell(0, 0, 38411, 1)})}, kNoLimit, workbook).text);
}

TEST(ExcelReader, OneFormatGivesEachNumberTheSectionOfItsValue) {
  ExcelWorkbook workbook;
  workbook.formats = {{164, "[>=100]0.0;0"}, {165, "0.0;(0.0);0.00"}};
  workbook.xfFormats = {0, 164, 165};
  const Text got = sheetText({rowOf(0, {numberCell(0, 0, 150, 1), numberCell(0, 1, 50, 1), numberCell(0, 2, -5, 1),
                                        numberCell(0, 3, 150, 1)}),
                              rowOf(1, {numberCell(1, 0, -2.5, 2), numberCell(1, 1, 0, 2), numberCell(1, 2, 2, 2)})},
                             kNoLimit, workbook);
  EXPECT_EQ(1, got.ok);
  EXPECT_EQ(headed("150.0\t50.0\t5\t150.0\r(2.5)\t0.00\t2.0\r"), got.text);
}

// ---- Limits

TEST(ExcelReader, KeepsRowsWithinTheLimitWithoutCountingHeaders) {
  const std::vector<ExcelRow> two = {rowOf(0, {labelCell(0, 0, "ab")}), rowOf(1, {labelCell(1, 0, "cdefg")})};
  EXPECT_EQ(headed("ab\rcd"), sheetText(two, 5).text);
  EXPECT_EQ(headed("abcde"), sheetText({rowOf(0, {labelCell(0, 0, "abcdefgh")})}, 5).text);

  ExcelWorkbook workbook;
  workbook.sheets = {ExcelSheet{"S", 0, two}, ExcelSheet{"T", 0, {rowOf(0, {labelCell(0, 0, "more")})}}};
  OpenedExcel opened = openExcel(excelFile(workbook));
  ASSERT_EQ(1, opened.initialized);
  EXPECT_EQ(headed("ab\rcdefg\r\rT:\r\rmo"), documentText(*opened.reader, 11).text);
}

TEST(ExcelReader, ABlockKeepsItsRowsWithinTheLimit) {
  ExcelWorkbook workbook;
  workbook.sheets = {ExcelSheet{"S", 0,
                                {rowOf(0, {labelCell(0, 0, "ab")}), rowOf(1, {labelCell(1, 0, "cdefg")})}}};
  const ExcelStream stream = buildExcelStream(workbook);
  CMSExcelDocumentGlobals globals;
  const CInterfacePtr<IDataStream> memory = holdWorkbook(stream, &globals);
  const u64 dbcell = stream.dbcells[0][0];
  CMSExcelRecordIterator records;
  records.initialize(memory, dbcell);
  tBIFFRecord record;
  ASSERT_EQ(1, readLogicalRecord(&records, &record));
  CMSExcelRowBlock block;
  ASSERT_EQ(1, block.initialize(record.data, &globals, dbcell));
  CXString text;
  ASSERT_EQ(1, block.getRowBlockContent(5, 0, &text));
  EXPECT_EQ("ab\rcde", text.getUTF8String());
  EXPECT_EQ(2u, block.getRowCount());
}

// ---- Failures

TEST(ExcelReader, ACellFailingItsTextFailsTheWorkbookAndKeepsEarlierText) {
  ExcelWorkbook workbook;
  workbook.sheets = {ExcelSheet{"Good", 0, {rowOf(0, {labelCell(0, 0, "kept")})}},
                     ExcelSheet{"Bad", 0, {rowOf(0, {labelCell(0, 0, "a"), numberCell(0, 1, 1, 9)})}}};
  OpenedExcel opened = openExcel(excelFile(workbook));
  ASSERT_EQ(1, opened.initialized);
  CXString text("before");
  EXPECT_EQ(0, opened.reader->getDocumentText(kNoLimit, &text));
  unsigned error = 0;
  uerGetError(&error);
  uerResetError();
  EXPECT_NE(0u, error);
  EXPECT_EQ("before\rGood:\r\rkept\r", text.getUTF8String());
}

// The DBCELL's distance back to the block's first ROW record, damaged.
struct BlockStartCase {
  const char* name;
  u32 back;
  int ok;
};

void PrintTo(const BlockStartCase& row, std::ostream* out) { *out << row.name; }

class ExcelBlockStarts : public testing::TestWithParam<BlockStartCase> {};

TEST_P(ExcelBlockStarts, ReadNoRowsFromOutsideTheStream) {
  ExcelWorkbook workbook;
  workbook.sheets = {ExcelSheet{"S", 0, {rowOf(0, {labelCell(0, 0, "x")})}}};
  ExcelStream stream = buildExcelStream(workbook);
  stream.bytes.replace(stream.dbcells[0][0] + 4, 4, le32(GetParam().back));
  OpenedExcel opened = openExcel(excelFile(stream.bytes));
  ASSERT_EQ(1, opened.initialized);
  const Text got = documentText(*opened.reader);
  EXPECT_EQ(GetParam().ok, got.ok);
  EXPECT_EQ("", got.text);
}

// Blocks hold their bytes in memory until the workbook has held twice its
// stream's size; the blocks after that read their records from the stream,
// which must give the same text.
TEST(ExcelReader, ABlockNamedAgainAndAgainGivesItsRowsEachTime) {
  ExcelWorkbook workbook;
  workbook.sheets = {ExcelSheet{"S", 0, {rowOf(0, {labelCell(0, 0, "x")})}}};
  ExcelStream stream = buildExcelStream(workbook);
  constexpr u32 kRepeats = 200;
  // The INDEX gets kRepeats more DBCELL positions, all naming the one
  // block, which moves on by the bytes they take.
  const u64 index = stream.indexes[0];
  const u16 length = u16(u8(stream.bytes[index + 2]) | u8(stream.bytes[index + 3]) << 8);
  const u32 moved = u32(stream.dbcells[0][0]) + 4 * kRepeats;
  std::string positions;
  for (u32 i = 0; i <= kRepeats; ++i) positions += le32(moved);
  stream.bytes.replace(index + 2, 2, le16(u16(length + 4 * kRepeats)));
  stream.bytes.replace(index + 4 + 16, 4, positions);
  OpenedExcel opened = openExcel(excelFile(stream.bytes));
  ASSERT_EQ(1, opened.initialized);
  std::string expected = "x\r";
  // Each later block starts again at row 0, not the row it expects.
  for (u32 i = 0; i < kRepeats; ++i) expected += "x\r\r";
  const Text got = documentText(*opened.reader);
  EXPECT_EQ(1, got.ok);
  EXPECT_EQ(headed(expected), got.text);
}

INSTANTIATE_TEST_SUITE_P(Rows, ExcelBlockStarts,
                         testing::Values(BlockStartCase{"at_the_dbcell_itself", 0, 1},
                                         BlockStartCase{"before_the_stream", 0x7FFFFFFF, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ShortCase {
  const char* name;
  std::vector<ExcelRow> rows;
};

void PrintTo(const ShortCase& row, std::ostream* out) { *out << row.name; }

ExcelRow rowWith(std::string cell) {
  ExcelRow row;
  row.columnLimit = 1;
  row.cells = {std::move(cell)};
  return row;
}

std::vector<ShortCase> shortCases() {
  return {
      {"cell_of_3_bytes", {rowWith(record(0x0204, "\0\0\0"s))}},
      {"number_of_10_bytes", {rowWith(record(0x0203, std::string(10, '\0')))}},
      {"rk_of_8_bytes", {rowWith(record(0x027E, std::string(8, '\0')))}},
      {"labelsst_of_8_bytes", {rowWith(record(0x00FD, std::string(8, '\0')))}},
      {"boolerr_of_7_bytes", {rowWith(record(0x0205, std::string(7, '\0')))}},
      {"formula_of_12_bytes", {rowWith(record(0x0006, std::string(12, '\0')))}},
      {"mulrk_of_5_bytes", {rowWith(record(0x00BD, std::string(5, '\0')))}},
      {"label_count_past_its_record", {rowWith(record(0x0204, std::string(6, '\0') + le16(40) + "\0ab"s))}},
  };
}

class ExcelShortRecords : public testing::TestWithParam<ShortCase> {};

TEST_P(ExcelShortRecords, FailTheirCellWithoutReadingPastTheirData) {
  const Text got = sheetText(GetParam().rows);
  EXPECT_EQ(0, got.ok);
  EXPECT_EQ("", got.text);
}

INSTANTIATE_TEST_SUITE_P(Rows, ExcelShortRecords, testing::ValuesIn(shortCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExcelReader, ShortStructureRecordsFailTheirStructure) {
  EXPECT_EQ(0, CMSExcelSheetIndex().initialize(kBIFF8, std::vector<unsigned char>(12)));
  EXPECT_EQ(1, CMSExcelSheetIndex().initialize(kBIFF5, std::vector<unsigned char>(12)));
  CMSExcelDocumentGlobals globals;
  EXPECT_EQ(0, CMSExcelRowBlock().initialize(std::vector<unsigned char>(2), &globals, 100));
  EXPECT_EQ(0, CMSExcelRowBlock().initialize({1, 0, 0, 0}, &globals, 100));
  EXPECT_EQ(0, CMSExcelRow().initialize(std::vector<unsigned char>(4), &globals, 0));
}

// ---- Copies

TEST(ExcelReader, CopiesOfSheetsAndCellsAreDeepAndEqual) {
  ExcelWorkbook workbook;
  workbook.sheets = {ExcelSheet{"S", 0, {rowOf(0, {labelCell(0, 0, "a"), rkCell(0, 1, rkInteger(2))})}}};
  const ExcelStream stream = buildExcelStream(workbook);
  CMSExcelDocumentGlobals globals;
  const CInterfacePtr<IDataStream> memory = holdWorkbook(stream, &globals);
  globals.addXFEntry(std::vector<unsigned char>(20));
  CMSExcelRecordIterator records;
  records.initialize(memory, 0);
  tBIFFRecord record;
  do {
    ASSERT_EQ(1, readLogicalRecord(&records, &record));
  } while (record.type != 0x0085);
  CMSExcelSheet sheet;
  ASSERT_EQ(1, sheet.initialize(record.data, &globals, record.segments));
  CXString text;
  ASSERT_EQ(1, sheet.getSheetContent(kNoLimit, &text));
  EXPECT_EQ("a\t2\r", text.getUTF8String());
  auto copy = std::make_unique<CMSExcelSheet>(sheet);
  EXPECT_TRUE(*copy == sheet);
  EXPECT_TRUE(copy->getSheetIndex() == sheet.getSheetIndex());
  EXPECT_EQ(1u, sheet.getSheetIndex().getDBCellCount());

  CMSExcelCell cell;
  ASSERT_EQ(1, cell.initialize(0x027E, {0, 0, 1, 0, 0, 0, 0x0A, 0, 0, 0}, &globals, record.segments));
  CMSExcelCell other(cell);
  EXPECT_TRUE(other == cell);
  other.setFormulaStringResult(CXString("x"));
  EXPECT_FALSE(other == cell);
}

TEST(ExcelReader, ReadsTheSampleWorkbooksOfTheFuzzSeeds) {
  const std::vector<std::string> expected = {
      "Data:\r\rshared\tstrings\t\tlabel\r\t1\t2\t3\t\t\t\t\r2009-03-01\t12.34\t \t#N/A!\r\rformula\tTRUE\r",
      "Old:\r\reight bit\r"};
  const auto samples = sampleExcelWorkbooks();
  ASSERT_EQ(expected.size(), samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    OpenedExcel opened = openExcel(excelFile(samples[i].second));
    ASSERT_EQ(1, opened.initialized) << samples[i].first;
    const Text got = documentText(*opened.reader);
    EXPECT_EQ(1, got.ok) << samples[i].first;
    EXPECT_EQ(expected[i], got.text) << samples[i].first;
  }
}

}  // namespace excel_reader_test

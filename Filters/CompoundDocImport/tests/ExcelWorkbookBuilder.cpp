// The test-only writer of Excel workbooks (ExcelWorkbookBuilder.h).

#include "ExcelWorkbookBuilder.h"

#include <algorithm>
#include <cstring>

#include "BiffRecordBuilder.h"
#include "CompoundFileBuilder.h"

using biff::le16;
using biff::le32;
using biff::record;

namespace {

constexpr u16 kBOF = 0x0809;
constexpr u16 kEOF = 0x000A;
constexpr u32 kRowsPerBlock = 32;

std::string le64(u64 value) { return le32(u32(value)) + le32(u32(value >> 32)); }

std::string bof(u16 version, u16 substream) { return record(kBOF, le16(version) + le16(substream) + std::string(12, '\0')); }

std::string cellHead(u16 row, u16 column, u16 xf) { return le16(row) + le16(column) + le16(xf); }

u16 le16At(const std::string& bytes, size_t at) { return u16(u8(bytes[at]) | u8(bytes[at + 1]) << 8); }

// The first and last column of a whole cell record.
std::pair<u16, u16> columnsOf(const std::string& cell) {
  const u16 type = le16At(cell, 0);
  const u16 column = le16At(cell, 6);
  if ((type == 0x00BD || type == 0x00BE) && cell.size() >= 10) return {column, le16At(cell, cell.size() - 2)};
  return {column, column};
}

std::string globals(const ExcelWorkbook& workbook, std::vector<size_t>* sheetFields) {
  const bool biff8 = workbook.version == 0x0600;
  std::string out = bof(workbook.version, 0x0005);
  if (workbook.filePass) out += record(0x002F, le16(0) + std::string(52, '\x11'));
  out += record(0x0042, le16(workbook.codePage));
  if (workbook.date1904) out += record(0x0022, le16(1));
  out += record(0x008C, le16(1) + le16(49));
  for (const auto& [index, format] : workbook.formats)
    out += record(0x041E, le16(index) + excelString(format, !biff8, biff8));
  for (u16 format : workbook.xfFormats) out += record(0x00E0, le16(0) + le16(format) + std::string(16, '\0'));
  for (const ExcelSheet& sheet : workbook.sheets) {
    sheetFields->push_back(out.size() + 4);
    out += record(0x0085, le32(0) + le16(u16(sheet.type) << 8) + excelString(sheet.name, true, biff8));
  }
  if (!workbook.sharedStringRecords.empty()) {
    out += workbook.sharedStringRecords;
  } else if (!workbook.sharedStrings.empty()) {
    std::string table = le32(u32(workbook.sharedStrings.size())) + le32(u32(workbook.sharedStrings.size()));
    for (const std::string& text : workbook.sharedStrings) table += excelString(text, false);
    out += record(0x00FC, table);
  }
  return out + record(kEOF, "");
}

// The row blocks of `sheet` from `start`: ROW records, the rows' cells and
// a DBCELL record each.
std::string rowBlocks(const ExcelSheet& sheet, u64 start, std::vector<u64>* dbcells) {
  std::string out;
  if (sheet.emptyBlock) {
    dbcells->push_back(start);
    return record(0x00D7, le32(0));
  }
  for (size_t first = 0; first < sheet.rows.size(); first += kRowsPerBlock) {
    const size_t end = std::min(sheet.rows.size(), first + kRowsPerBlock);
    const u64 blockStart = start + out.size();
    for (size_t i = first; i < end; ++i) {
      const ExcelRow& row = sheet.rows[i];
      out += record(0x0208, le16(row.index) + le16(row.firstColumn) + le16(row.columnLimit) + std::string(10, '\0'));
    }
    u64 previous = blockStart + 20;
    std::string offsets;
    for (size_t i = first; i < end; ++i) {
      const u64 cellStart = start + out.size();
      offsets += le16(u16(cellStart - previous));
      previous = cellStart;
      for (const std::string& cell : sheet.rows[i].cells) out += cell;
    }
    const u64 dbcell = start + out.size();
    dbcells->push_back(dbcell);
    out += record(0x00D7, le32(u32(dbcell - blockStart)) + offsets);
  }
  return out;
}

std::string worksheet(const ExcelSheet& sheet, u16 version, u64 start, ExcelStream* stream) {
  std::string out = bof(version, sheet.type == 0 ? 0x0010 : 0x0020);
  std::vector<u64> dbcells;
  if (sheet.type != 0) return out + record(kEOF, "");
  u32 firstRow = 0, rowLimit = 0;
  if (!sheet.rows.empty()) {
    firstRow = sheet.rows.front().index;
    rowLimit = sheet.rows.back().index + 1u;
  }
  const size_t blockCount = sheet.emptyBlock ? 1 : (sheet.rows.size() + kRowsPerBlock - 1) / kRowsPerBlock;
  const bool biff8 = version == 0x0600;
  const u64 indexSize = 4 + (biff8 ? 16 : 12) + 4 * blockCount;
  const u64 indexAt = start + out.size();
  const u64 blocksAt = indexAt + (sheet.index ? indexSize : 0);
  const std::string blocks = rowBlocks(sheet, blocksAt, &dbcells);
  if (sheet.index) {
    std::string index = le32(0);
    index += biff8 ? le32(firstRow) + le32(rowLimit) : le16(u16(firstRow)) + le16(u16(rowLimit));
    index += le32(0);
    for (u64 position : dbcells) index += le32(u32(position));
    out += record(0x020B, index);
  }
  stream->indexes.push_back(indexAt);
  stream->dbcells.push_back(dbcells);
  return out + blocks + record(kEOF, "");
}

}  // namespace

std::string excelString(const std::string& text, bool byteCount, bool biff8) {
  std::string out = byteCount ? std::string(1, char(text.size())) : le16(u16(text.size()));
  if (biff8) out += '\0';
  return out + text;
}

std::string labelCell(u16 row, u16 column, const std::string& text, bool biff8, u16 xf) {
  return record(0x0204, cellHead(row, column, xf) + excelString(text, false, biff8));
}

std::string labelSSTCell(u16 row, u16 column, u32 index, u16 xf) {
  return record(0x00FD, cellHead(row, column, xf) + le32(index));
}

std::string numberCell(u16 row, u16 column, double value, u16 xf) {
  u64 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return record(0x0203, cellHead(row, column, xf) + le64(bits));
}

std::string rkCell(u16 row, u16 column, u32 rk, u16 xf) { return record(0x027E, cellHead(row, column, xf) + le32(rk)); }

std::string mulRKCell(u16 row, u16 column, const std::vector<u32>& rks) {
  std::string data = le16(row) + le16(column);
  for (u32 rk : rks) data += le16(0) + le32(rk);
  return record(0x00BD, data + le16(u16(column + rks.size() - 1)));
}

std::string mulBlankCell(u16 row, u16 column, u16 count) {
  std::string data = le16(row) + le16(column);
  for (u16 i = 0; i < count; ++i) data += le16(0);
  return record(0x00BE, data + le16(u16(column + count - 1)));
}

std::string blankCell(u16 row, u16 column) { return record(0x0201, cellHead(row, column, 0)); }

std::string boolErrCell(u16 row, u16 column, u8 value, u8 flag) {
  return record(0x0205, cellHead(row, column, 0) + std::string{char(value), char(flag)});
}

std::string formulaCell(u16 row, u16 column, const std::string& result, u16 xf) {
  // Options, a reserved field and a formula of one token (a number).
  return record(0x0006, cellHead(row, column, xf) + result + le16(0) + le32(0) + le16(1) + "\x1E" + le16(0));
}

std::string stringRecord(const std::string& text) { return record(0x0207, excelString(text, false)); }

u32 rkInteger(int value) { return u32(value) << 2 | 0x02; }

ExcelRow rowOf(u16 index, std::vector<std::string> cells) {
  ExcelRow row;
  row.index = index;
  u16 first = 0xFFFF, last = 0;
  for (const std::string& cell : cells) {
    if (le16At(cell, 0) == 0x0207) continue;
    const auto [from, to] = columnsOf(cell);
    first = std::min(first, from);
    last = std::max(last, to);
  }
  row.firstColumn = cells.empty() ? 0 : first;
  row.columnLimit = cells.empty() ? 0 : u16(last + 1);
  row.cells = std::move(cells);
  return row;
}

ExcelStream buildExcelStream(const ExcelWorkbook& workbook) {
  ExcelStream stream;
  std::vector<size_t> sheetFields;
  stream.bytes = globals(workbook, &sheetFields);
  for (size_t i = 0; i < workbook.sheets.size(); ++i) {
    const u64 start = stream.bytes.size();
    const std::string position = le32(u32(start));
    stream.bytes.replace(sheetFields[i], 4, position);
    if (workbook.sheets[i].type == 0) stream.sheetStarts.push_back(start);
    stream.bytes += worksheet(workbook.sheets[i], workbook.version, start, &stream);
  }
  return stream;
}

std::string excelFile(const std::string& stream, const std::u16string& name) {
  CompoundFileBuilder builder;
  return builder.build({compoundStream(name, stream)});
}

std::string excelFile(const ExcelWorkbook& workbook) { return excelFile(buildExcelStream(workbook).bytes); }

std::vector<std::pair<std::string, ExcelWorkbook>> sampleExcelWorkbooks() {
  ExcelWorkbook cells;
  cells.sharedStrings = {"shared", "strings"};
  cells.formats = {{164, "d/m/yyyy"}};
  cells.xfFormats = {0, 164};
  ExcelSheet data{"Data", 0, {}};
  data.rows = {rowOf(0, {labelSSTCell(0, 0, 0), labelSSTCell(0, 1, 1), labelCell(0, 3, "label")}),
               rowOf(1, {mulRKCell(1, 1, {rkInteger(1), rkInteger(2), rkInteger(3)}), mulBlankCell(1, 4, 4)}),
               rowOf(3, {numberCell(3, 0, 39873, 1), rkCell(3, 1, rkInteger(1234) | 1), blankCell(3, 2),
                         boolErrCell(3, 3, 0x2A, 1)}),
               rowOf(4, {formulaCell(4, 0, std::string("\0\0\0\0\0\0\xFF\xFF", 8)), stringRecord("formula"),
                         formulaCell(4, 1, std::string("\1\0\1\0\0\0\xFF\xFF", 8))})};
  cells.sheets = {ExcelSheet{"Chart", 2, {}}, data};
  ExcelWorkbook book;
  book.version = 0x0500;
  book.sheets = {ExcelSheet{"Old", 0, {rowOf(0, {labelCell(0, 0, "eight bit", false)})}}};
  return {{"cells", cells}, {"biff5-book", book}};
}

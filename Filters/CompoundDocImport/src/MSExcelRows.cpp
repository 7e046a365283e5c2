// Row blocks and rows (MSExcelRows.h).

#include "MSExcelRows.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>

#include "CByteReader.h"
#include "MSExcelReader.h"
#include "MSExcelRecords.h"
#include "uerErrors.h"

namespace {

// A ROW record: 4 bytes of header and 16 of data.
constexpr unsigned kRowRecordSize = 20;
// Cells kept for a row without growing: rows of a sheet hold a few.
constexpr unsigned kCellsReserved = 16;
// A block indexes up to 32 rows.
constexpr size_t kRowsReserved = 32;
const unsigned short kCarriageReturn[] = {0x0D};
const unsigned short kTabs[] = {0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,
                                0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09};

// The STRING record after a formula with a string result, or nothing when
// the next record is another: that one is consumed all the same.
int readFormulaString(const CMSExcelRecordWindow& records, unsigned long long* position, CMSExcelCell* cell) {
  CMSExcelRecordView next;
  if (!records.read(position, &next)) return 0;
  if (next.type() != kBIFFString) return 1;
  CXString text;
  if (!getStringIn(next.data(), next.size(), 0, 0, kBIFF8, next.parts(), next.partCount(), &text)) return 0;
  cell->setFormulaStringResult(text);
  return 1;
}

void appendTabs(unsigned count, CXString* text) {
  while (count > 0) {
    const unsigned some = std::min<unsigned>(count, std::size(kTabs));
    text->append(kTabs, some);
    count -= some;
  }
}

}  // namespace

// ---- Rows

bool CMSExcelRow::operator==(const CMSExcelRow& other) const {
  return m_globals == other.m_globals && m_row == other.m_row && m_firstColumn == other.m_firstColumn &&
         m_columnLimit == other.m_columnLimit && m_firstCell == other.m_firstCell && m_cells == other.m_cells;
}

int CMSExcelRow::initialize(const std::vector<unsigned char>& data, CMSExcelDocumentGlobals* globals,
                            unsigned long long firstCellPosition) {
  if (!takeRowRecord(data.data(), unsigned(data.size()), globals, firstCellPosition)) return 0;
  CMSExcelRecordWindow records;
  return globals->workBook() && records.initialize(globals->workBook(), 0, 0) && initExcelCells(records);
}

int CMSExcelRow::initialize(const CMSExcelRecordView& record, CMSExcelDocumentGlobals* globals,
                            unsigned long long firstCellPosition, const CMSExcelRecordWindow& records) {
  return takeRowRecord(record.data(), record.size(), globals, firstCellPosition) && globals->workBook() &&
         initExcelCells(records);
}

int CMSExcelRow::takeRowRecord(const unsigned char* data, unsigned size, CMSExcelDocumentGlobals* globals,
                               unsigned long long firstCellPosition) {
  CByteReader reader(data, u64(size));
  m_row = reader.readLE16();
  m_firstColumn = reader.readLE16();
  m_columnLimit = reader.readLE16();
  if (reader.failed()) return 0;
  m_globals = globals;
  m_firstCell = firstCellPosition;
  return 1;
}

int CMSExcelRow::initExcelCells(IDataStream* stream) {
  CMSExcelRecordWindow records;
  return records.initialize(stream, 0, 0) && initExcelCells(records);
}

int CMSExcelRow::initExcelCells(const CMSExcelRecordWindow& records) {
  m_cells.clear();
  unsigned long long position = m_firstCell;
  try {
    m_cells.reserve(std::min<unsigned>(getColumnCount(), kCellsReserved));
    for (unsigned short i = 0; i < getColumnCount(); ++i) {
      CMSExcelRecordView record;
      if (!records.read(&position, &record)) return 0;
      // A row's cells never lie past the sheet's end; a column limit
      // beyond its cells must not make the scan read the EOF record
      // thousands of times.
      if (record.type() == kBIFFEndOfFile) return 1;
      if (!CMSExcelCell::isCellContentRecord(record.type())) continue;
      CMSExcelCell cell;
      if (CMSExcelCell::isFormulaStringResult(record) && !readFormulaString(records, &position, &cell)) return 0;
      if (!cell.initialize(record, m_globals)) return 0;
      if (cell.getRowIndex() != m_row) continue;
      m_cells.push_back(std::move(cell));
    }
  } catch (const std::bad_alloc&) {
    return uerNoError(1000);
  }
  return 1;
}

int CMSExcelRow::getRowContent(CXString* out) const {
  CXString row;
  if (!appendRowContent(&row)) return 0;
  *out = row;
  return 1;
}

int CMSExcelRow::appendRowContent(CXString* row) const {
  // The column after the last cell placed: a cell further right is
  // preceded by a tab for each column between. Counting it from the
  // cell's own column (not only the columns earlier cells covered), and
  // separating every cell from the one before even when that one's text
  // is empty, keeps each cell in its column.
  unsigned covered = 0;
  bool first = true;
  CXString text;
  for (const CMSExcelCell& cell : m_cells) {
    // ARRAY and SHRFMLA records hold the formula of the FORMULA cell
    // before them, not a cell of their own.
    if (!cell.hasCellText()) continue;
    if (!cell.getCellContent(&text)) return 0;
    // The tab after the cell before, then one for each column between.
    appendTabs((first ? 0 : 1) + (cell.getColumnIndex() > covered ? cell.getColumnIndex() - covered : 0), row);
    first = false;
    u32 length = 0;
    const unsigned short* units = text.getUCharPtrReadOnly(&length);
    row->append(units, length);
    covered = std::max<unsigned>(covered, cell.getColumnIndex()) + cell.getCellsCount();
  }
  return 1;
}

// ---- Row blocks

CMSExcelRowBlock::CMSExcelRowBlock(const CMSExcelRowBlock& other) { *this = other; }

CMSExcelRowBlock& CMSExcelRowBlock::operator=(const CMSExcelRowBlock& other) {
  if (this == &other) return *this;
  m_globals = other.m_globals;
  m_firstRow = other.m_firstRow;
  m_dbcell = other.m_dbcell;
  m_cellOffsets = other.m_cellOffsets;
  m_rows = other.m_rows;
  return *this;
}

bool CMSExcelRowBlock::operator==(const CMSExcelRowBlock& other) const {
  return m_globals == other.m_globals && m_firstRow == other.m_firstRow && m_cellOffsets == other.m_cellOffsets &&
         m_rows == other.m_rows;
}

int CMSExcelRowBlock::initialize(const std::vector<unsigned char>& data, CMSExcelDocumentGlobals* globals,
                                 unsigned long long dbcellPosition) {
  CByteReader reader(data.data(), u64(data.size()));
  const u32 back = reader.readLE32();
  if (reader.failed() || reader.left() < 2) return 0;
  m_globals = globals;
  m_firstRow = unsigned(dbcellPosition - back);
  m_dbcell = dbcellPosition;
  m_cellOffsets.clear();
  while (reader.left() >= 2) m_cellOffsets.push_back(reader.readLE16());
  return 1;
}

int CMSExcelRowBlock::initExcelRows(IDataStream* stream) {
  m_rows.clear();
  // The rows and their cells lie between the first ROW record and the
  // DBCELL record, whose header ends the last cell.
  const unsigned long long end = m_dbcell + 4;
  const bool held = end > m_firstRow && m_globals->takeHeldBytes(end - m_firstRow);
  CMSExcelRecordWindow records;
  records.initialize(stream, held ? m_firstRow : 0, held ? end : 0);
  unsigned long long position = m_firstRow;
  unsigned long long cellPosition = u64(m_firstRow) + kRowRecordSize;
  try {
    m_rows.reserve(std::min<size_t>(m_cellOffsets.size(), kRowsReserved));
    for (unsigned short offset : m_cellOffsets) {
      CMSExcelRecordView record;
      if (!records.read(&position, &record)) return 0;
      if (record.type() != kBIFFRow) break;
      cellPosition += offset;
      CMSExcelRow row;
      if (!row.initialize(record, m_globals, cellPosition, records)) return 0;
      m_rows.push_back(std::move(row));
    }
  } catch (const std::bad_alloc&) {
    return uerNoError(1000);
  }
  return 1;
}

int CMSExcelRowBlock::getRowBlockContent(unsigned maxChars, unsigned expectedRow, CXString* out) {
  if (!initExcelRows(m_globals->workBook())) return 0;
  CXString block, text;
  unsigned total = 0;
  for (u32 i = 0; i < m_rows.size() && total < maxChars; ++i) {
    const CMSExcelRow& row = m_rows[i];
    text.setUChars(nullptr, 0, 0);
    if (!row.appendRowContent(&text)) return 0;
    unsigned keep = unsigned(std::min<u64>(maxChars - total, u64(text.length()) + 1));
    if (row.getRowIndex() != expectedRow) {
      text.append(kCarriageReturn, 1);
      if (keep < maxChars) ++keep;
    }
    if (!text.isEmpty()) {
      text.append(kCarriageReturn, 1);
      if (keep < maxChars) ++keep;
      u32 length = 0;
      const unsigned short* units = text.getUCharPtrReadOnly(&length);
      const u32 kept = std::min<u32>(length, keep);
      block.append(units, kept);
      total += kept;
    }
    expectedRow = row.getRowIndex() + 1u;
  }
  *out = block;
  return 1;
}
int CMSExcelRowBlock::getStreamOffset(unsigned i, unsigned short* out) const {
  if (i >= m_cellOffsets.size()) return 0;
  *out = m_cellOffsets[i];
  return 1;
}

// Row blocks and rows (MSExcelRows.h).

#include "MSExcelRows.h"

#include <algorithm>
#include <memory>
#include <new>

#include "CByteReader.h"
#include "MSExcelReader.h"
#include "MSExcelRecords.h"
#include "uerErrors.h"

namespace {

// A ROW record: 4 bytes of header and 16 of data.
constexpr unsigned kRowRecordSize = 20;
const unsigned short kCarriageReturn[] = {0x0D};
const unsigned short kTab[] = {0x09};

// The STRING record after a formula with a string result, or nothing when
// the next record is another: that one is consumed all the same.
int readFormulaString(CMSExcelRecordIterator* records, CMSExcelCell* cell) {
  tBIFFRecord next;
  if (!readLogicalRecord(records, &next)) return 0;
  if (next.type != kBIFFString) return 1;
  CXString text;
  if (!getStringAt(next.data, 0, 0, kBIFF8, next.segments, &text)) return 0;
  cell->setFormulaStringResult(text);
  return 1;
}

}  // namespace

// ---- Rows

CMSExcelRow::CMSExcelRow(const CMSExcelRow& other) { *this = other; }

CMSExcelRow& CMSExcelRow::operator=(const CMSExcelRow& other) {
  if (this == &other) return *this;
  m_globals = other.m_globals;
  m_row = other.m_row;
  m_firstColumn = other.m_firstColumn;
  m_columnLimit = other.m_columnLimit;
  m_firstCell = other.m_firstCell;
  copyOwnedList(other.m_cells, &m_cells);
  return *this;
}

bool CMSExcelRow::operator==(const CMSExcelRow& other) const {
  return m_globals == other.m_globals && m_row == other.m_row && m_firstColumn == other.m_firstColumn &&
         m_columnLimit == other.m_columnLimit && m_firstCell == other.m_firstCell &&
         sameOwnedList(m_cells, other.m_cells);
}

int CMSExcelRow::initialize(const std::vector<unsigned char>& data, CMSExcelDocumentGlobals* globals,
                            unsigned long long firstCellPosition) {
  CByteReader reader(data.data(), u64(data.size()));
  m_row = reader.readLE16();
  m_firstColumn = reader.readLE16();
  m_columnLimit = reader.readLE16();
  if (reader.failed()) return 0;
  m_globals = globals;
  m_firstCell = firstCellPosition;
  CInterfacePtr<IDataStream> stream;
  return globals->getWorkBookDataStream(&stream) && initExcelCells(stream);
}

int CMSExcelRow::initExcelCells(IDataStream* stream) {
  m_cells.removeAll();
  CMSExcelRecordIterator records;
  records.initialize(stream, m_firstCell);
  for (unsigned short i = 0; i < getColumnCount(); ++i) {
    tBIFFRecord record;
    if (!readLogicalRecord(&records, &record)) return 0;
    // A row's cells never lie past the sheet's end; a column limit beyond
    // its cells must not make the scan read the EOF record thousands of
    // times.
    if (record.type == kBIFFEndOfFile) return 1;
    if (!CMSExcelCell::isCellContentRecord(record.type)) continue;
    std::unique_ptr<CMSExcelCell> cell(new (std::nothrow) CMSExcelCell);
    if (!cell) return uerNoError(1000);
    if (CMSExcelCell::isFormulaStringResult(record.type, record.data) && !readFormulaString(&records, cell.get()))
      return 0;
    if (!cell->initialize(record.type, record.data, m_globals, record.segments)) return 0;
    if (cell->getRowIndex() != m_row) continue;
    if (!m_cells.append(cell.get())) return uerNoError(1000);
    cell.release();
  }
  return 1;
}

int CMSExcelRow::getRowContent(CXString* out) const {
  CXString row;
  // The column after the last cell placed: a cell further right is
  // preceded by a tab for each column between. Counting it from the
  // cell's own column (not only the columns earlier cells covered), and
  // separating every cell from the one before even when that one's text
  // is empty, keeps each cell in its column.
  unsigned covered = 0;
  bool first = true;
  for (u32 i = 0; i < m_cells.count; ++i) {
    const CMSExcelCell& cell = *m_cells.elements[i];
    // ARRAY and SHRFMLA records hold the formula of the FORMULA cell
    // before them, not a cell of their own.
    if (!cell.hasCellText()) continue;
    CXString text;
    if (!cell.getCellContent(&text)) return 0;
    if (cell.getColumnIndex() > covered) {
      CXString tabs;
      for (unsigned n = cell.getColumnIndex() - covered; n > 0; --n) tabs.append(kTab, 1);
      text = tabs + text;
    }
    if (!first) row.append(kTab, 1);
    first = false;
    row.append(text);
    covered = std::max<unsigned>(covered, cell.getColumnIndex()) + cell.getCellsCount();
  }
  *out = row;
  return 1;
}

// ---- Row blocks

CMSExcelRowBlock::CMSExcelRowBlock(const CMSExcelRowBlock& other) { *this = other; }

CMSExcelRowBlock& CMSExcelRowBlock::operator=(const CMSExcelRowBlock& other) {
  if (this == &other) return *this;
  m_globals = other.m_globals;
  m_firstRow = other.m_firstRow;
  m_cellOffsets = other.m_cellOffsets;
  copyOwnedList(other.m_rows, &m_rows);
  return *this;
}

bool CMSExcelRowBlock::operator==(const CMSExcelRowBlock& other) const {
  return m_globals == other.m_globals && m_firstRow == other.m_firstRow && m_cellOffsets == other.m_cellOffsets &&
         sameOwnedList(m_rows, other.m_rows);
}

int CMSExcelRowBlock::initialize(const std::vector<unsigned char>& data, CMSExcelDocumentGlobals* globals,
                                 unsigned long long dbcellPosition) {
  CByteReader reader(data.data(), u64(data.size()));
  const u32 back = reader.readLE32();
  if (reader.failed() || reader.left() < 2) return 0;
  m_globals = globals;
  m_firstRow = unsigned(dbcellPosition - back);
  m_cellOffsets.clear();
  while (reader.left() >= 2) m_cellOffsets.push_back(reader.readLE16());
  return 1;
}

int CMSExcelRowBlock::initExcelRows(IDataStream* stream) {
  m_rows.removeAll();
  CMSExcelRecordIterator records;
  records.initialize(stream, m_firstRow);
  unsigned long long cellPosition = u64(m_firstRow) + kRowRecordSize;
  for (unsigned short offset : m_cellOffsets) {
    tBIFFRecord record;
    if (!readLogicalRecord(&records, &record)) return 0;
    if (record.type != kBIFFRow) break;
    cellPosition += offset;
    std::unique_ptr<CMSExcelRow> row(new (std::nothrow) CMSExcelRow);
    if (!row) return uerNoError(1000);
    if (!row->initialize(record.data, m_globals, cellPosition)) return 0;
    if (!m_rows.append(row.get())) return uerNoError(1000);
    row.release();
  }
  return 1;
}

int CMSExcelRowBlock::getRowBlockContent(unsigned maxChars, unsigned expectedRow, CXString* out) {
  if (!initExcelRows(m_globals->workBook())) return 0;
  CXString block;
  unsigned total = 0;
  for (u32 i = 0; i < m_rows.count && total < maxChars; ++i) {
    const CMSExcelRow& row = *m_rows.elements[i];
    CXString text;
    if (!row.getRowContent(&text)) return 0;
    unsigned keep = unsigned(std::min<u64>(maxChars - total, u64(text.length()) + 1));
    if (row.getRowIndex() != expectedRow) {
      text.append(kCarriageReturn, 1);
      if (keep < maxChars) ++keep;
    }
    if (!text.isEmpty()) {
      text.append(kCarriageReturn, 1);
      if (keep < maxChars) ++keep;
      if (text.length() > keep) text = text.substring(0, keep);
      block.append(text);
      total += text.length();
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

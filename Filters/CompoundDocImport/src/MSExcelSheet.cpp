// Worksheets and their indexes (MSExcelSheet.h).

#include "MSExcelSheet.h"

#include <memory>
#include <new>

#include "CByteReader.h"
#include "MSExcelReader.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kNameOffset = 6;

}  // namespace

// ---- Index

bool CMSExcelSheetIndex::operator==(const CMSExcelSheetIndex& other) const {
  return m_firstRow == other.m_firstRow && m_rowLimit == other.m_rowLimit && m_dbcells == other.m_dbcells;
}

int CMSExcelSheetIndex::initialize(tBIFFVersion version, const std::vector<unsigned char>& data) {
  CByteReader reader(data.data(), u64(data.size()));
  reader.skip(4);
  if (version > kBIFF5) {
    m_firstRow = reader.readLE32();
    m_rowLimit = reader.readLE32();
    reader.skip(4);
  } else {
    m_firstRow = reader.readLE16();
    m_rowLimit = reader.readLE16();
    reader.skip(4);
  }
  if (reader.failed()) return 0;
  m_version = version;
  m_dbcells.clear();
  while (reader.left() >= 4) m_dbcells.push_back(reader.readLE32());
  return 1;
}

int CMSExcelSheetIndex::getRelativeDBCellOffset(unsigned i, unsigned* out) const {
  if (i >= m_dbcells.size()) return 0;
  *out = m_dbcells[i];
  return 1;
}

// ---- Sheet

CMSExcelSheet::CMSExcelSheet(const CMSExcelSheet& other) { *this = other; }

CMSExcelSheet& CMSExcelSheet::operator=(const CMSExcelSheet& other) {
  if (this == &other) return *this;
  m_globals = other.m_globals;
  m_bof = other.m_bof;
  m_visibility = other.m_visibility;
  m_type = other.m_type;
  m_name = other.m_name;
  m_index = other.m_index;
  copyOwnedList(other.m_blocks, &m_blocks);
  return *this;
}

bool CMSExcelSheet::operator==(const CMSExcelSheet& other) const {
  return m_globals == other.m_globals && m_bof == other.m_bof && m_visibility == other.m_visibility &&
         m_type == other.m_type && m_name == other.m_name && m_index == other.m_index &&
         sameOwnedList(m_blocks, other.m_blocks);
}

int CMSExcelSheet::isWorkSheet(const std::vector<unsigned char>& data) {
  CByteReader reader(data.data(), u64(data.size()));
  reader.skip(4);
  const u16 flags = reader.readLE16();
  return reader.ok() && flags < 0x100;
}

int CMSExcelSheet::initialize(const std::vector<unsigned char>& data, CMSExcelDocumentGlobals* globals,
                              const CListOf<unsigned short>& segments) {
  CByteReader reader(data.data(), u64(data.size()));
  m_bof = reader.readLE32();
  const u16 flags = reader.readLE16();
  if (reader.failed()) return 0;
  m_visibility = flags & 0x3;
  m_type = flags & 0xFF00;
  m_globals = globals;
  return getStringAt(data, kNameOffset, 1, globals->getBIFFVersion(), segments, &m_name) && readIndex();
}

int CMSExcelSheet::readIndex() {
  CMSExcelRecordIterator records;
  records.initialize(m_globals->workBook(), m_bof);
  for (;;) {
    tBIFFRecord record;
    if (!readLogicalRecord(&records, &record) || record.type == kBIFFEndOfFile) return 0;
    if (record.type == kBIFFIndex) return m_index.initialize(m_globals->getBIFFVersion(), record.data);
  }
}

int CMSExcelSheet::initRowBlocks(IDataStream* stream) {
  m_blocks.removeAll();
  const unsigned long long base = m_globals->getWorkBookBOFOffset();
  for (unsigned i = 0; i < m_index.getDBCellCount(); ++i) {
    unsigned relative = 0;
    m_index.getRelativeDBCellOffset(i, &relative);
    CMSExcelRecordIterator records;
    records.initialize(stream, base + relative);
    tBIFFRecord record;
    if (!readLogicalRecord(&records, &record) || record.type != kBIFFDBCell) return 0;
    CByteReader reader(record.data.data(), u64(record.data.size()));
    if (record.data.size() == 4 && reader.readLE32() == 0) continue;
    std::unique_ptr<CMSExcelRowBlock> block(new (std::nothrow) CMSExcelRowBlock);
    if (!block) return uerNoError(1000);
    if (!block->initialize(record.data, m_globals, base + relative)) return 0;
    if (!m_blocks.append(block.get())) return uerNoError(1000);
    block.release();
  }
  return 1;
}

int CMSExcelSheet::getSheetContent(unsigned maxChars, CXString* out) {
  if (!initRowBlocks(m_globals->workBook())) return 0;
  CXString sheet;
  unsigned left = maxChars;
  unsigned expectedRow = 0;
  for (u32 i = 0; i < m_blocks.count && left > 0; ++i) {
    CMSExcelRowBlock& block = *m_blocks.elements[i];
    CXString text;
    if (!block.getRowBlockContent(left, expectedRow, &text)) return 0;
    u32 length = 0;
    const unsigned short* units = text.getUCharPtrReadOnly(&length);
    sheet.append(units, length);
    if (text.length() >= left) break;
    left -= text.length();
    expectedRow += block.getRowCount();
  }
  *out = sheet;
  return 1;
}

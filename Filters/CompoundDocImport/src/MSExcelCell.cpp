// The cell records (MSExcelCell.h) and their texts.

#include "MSExcelCell.h"

#include <cstring>

#include "CByteReader.h"
#include "MSExcelReader.h"
#include "MSExcelRecords.h"

namespace {

constexpr unsigned kXFOffset = 4;
constexpr unsigned kValueOffset = 6;
constexpr unsigned short kFormulaNotANumber = 0xFFFF;
constexpr unsigned kFormulaMarkOffset = 12;
constexpr unsigned kMulRKEntrySize = 6;

int setText(CXString* out, const char* text) {
  *out = text;
  return 1;
}

}  // namespace

bool CMSExcelCell::operator==(const CMSExcelCell& other) const {
  return m_type == other.m_type && m_globals == other.m_globals && m_column == other.m_column &&
         m_row == other.m_row && m_lastColumn == other.m_lastColumn && m_formulaString == other.m_formulaString &&
         m_record.sameBytes(other.m_record);
}

int CMSExcelCell::isCellContentRecord(unsigned short type) {
  switch (type) {
    case kBIFFFormula:
    case kBIFFArray:
    case kBIFFMulRK:
    case kBIFFMulBlank:
    case kBIFFRString:
    case kBIFFLabelSST:
    case kBIFFBlank:
    case kBIFFNumber:
    case kBIFFLabel:
    case kBIFFBoolErr:
    case kBIFFString:
    case kBIFFRK:
    case kBIFFSharedFormula:
      return 1;
    default:
      return 0;
  }
}

int CMSExcelCell::isFormulaStringResult(const CMSExcelRecordView& record) {
  if (record.type() != kBIFFFormula) return 0;
  CByteReader reader(record.data(), u64(record.size()));
  reader.seek(kValueOffset);
  const u8 kind = reader.readU8();
  reader.seek(kFormulaMarkOffset);
  const u16 mark = reader.readLE16();
  return reader.ok() && mark == kFormulaNotANumber && kind == 0;
}

int CMSExcelCell::initialize(unsigned short type, const std::vector<unsigned char>& data,
                             CMSExcelDocumentGlobals* globals, const CListOf<unsigned short>& segments) {
  CMSExcelRecordView record;
  return record.assign(type, data, segments) && initialize(record, globals);
}

int CMSExcelCell::initialize(const CMSExcelRecordView& record, CMSExcelDocumentGlobals* globals) {
  m_record = record;
  m_type = record.type();
  m_globals = globals;
  CByteReader reader(record.data(), u64(record.size()));
  m_row = reader.readLE16();
  m_column = m_lastColumn = reader.readLE16();
  if (m_type == kBIFFMulRK || m_type == kBIFFMulBlank) {
    if (record.size() < 6) return 0;
    reader.seek(record.size() - 2);
    m_lastColumn = reader.readLE16();
  }
  return reader.ok();
}

int CMSExcelCell::getCellContent(CXString* out) const {
  switch (m_type) {
    case kBIFFFormula:
      return getFormulaValueAsString(out);
    case kBIFFArray:
    case kBIFFSharedFormula:
      return 1;
    case kBIFFMulRK:
      return getMulRKValuesAsString(out);
    case kBIFFMulBlank:
      return getMulBlankValueAsString(out);
    case kBIFFRString:
      return stringFrom(kValueOffset, 0, out);
    case kBIFFLabelSST:
      return getSharedStringValue(out);
    case kBIFFBlank:
      return setText(out, " ");
    case kBIFFNumber:
      return getNumberValueAsString(out);
    case kBIFFLabel:
      // BIFF2 labels have an 8-bit count one byte further on.
      if (m_globals->getBIFFVersion() < kBIFF3) return stringFrom(kValueOffset + 1, 1, out);
      return stringFrom(kValueOffset, 0, out);
    case kBIFFBoolErr:
      return getBoolErrorAsString(out);
    case kBIFFString:
      return stringFrom(0, 0, out);
    case kBIFFRK:
      return getRKValueAsString(out);
    default:
      return 0;
  }
}

int CMSExcelCell::getSharedStringValue(CXString* out) const {
  unsigned index = 0;
  return u32At(kValueOffset, &index) && m_globals->getSharedString(index, out);
}

int CMSExcelCell::getNumberValueAsString(CXString* out) const {
  double value = 0;
  return doubleAt(kValueOffset, &value) && formatted(value, kXFOffset, out);
}

int CMSExcelCell::getRKValueAsString(CXString* out) const {
  unsigned rk = 0;
  return u32At(kValueOffset, &rk) && formatted(getFloatFromRKValue(int(rk)), kXFOffset, out);
}

int CMSExcelCell::getMulRKValuesAsString(CXString* out) const {
  const unsigned count = m_record.size() / kMulRKEntrySize;
  CXString joined;
  for (unsigned k = 0; k + 1 < count; ++k) {
    unsigned rk = 0;
    CXString value;
    if (!u32At(kValueOffset + kMulRKEntrySize * k, &rk) ||
        !formatted(getFloatFromRKValue(int(rk)), kXFOffset + kMulRKEntrySize * k, &value))
      return 0;
    if (k > 0) joined.append(CXString("\t"));
    joined.append(value);
  }
  *out = joined;
  return 1;
}

int CMSExcelCell::getMulBlankValueAsString(CXString* out) const {
  *out = "";
  for (unsigned short i = 1; i < getCellsCount(); ++i) out->append(CXString("\t"));
  return 1;
}

int CMSExcelCell::getBoolErrorAsString(CXString* out) const {
  unsigned char value = 0, flag = 0;
  if (!u8At(kValueOffset, &value) || !u8At(kValueOffset + 1, &flag)) return 0;
  if (flag == 0) return setText(out, value == 1 ? "TRUE" : "FALSE");
  if (flag == 1) return getErrorCodeAsString(value, out);
  return 0;
}

int CMSExcelCell::getFormulaValueAsString(CXString* out) const {
  unsigned short mark = 0;
  if (!u16At(kFormulaMarkOffset, &mark)) return 0;
  if (mark != kFormulaNotANumber) {
    double value = 0;
    return doubleAt(kValueOffset, &value) && formatted(value, kXFOffset, out);
  }
  unsigned char kind = 0, value = 0;
  if (!u8At(kValueOffset, &kind) || !u8At(kValueOffset + 2, &value)) return 0;
  switch (kind) {
    case 0:
      *out = m_formulaString;
      return 1;
    case 1:
      return setText(out, value == 1 ? "TRUE" : "FALSE");
    case 2:
      return getErrorCodeAsString(value, out);
    case 3:
      return setText(out, "");
    default:
      return 0;
  }
}

int CMSExcelCell::getErrorCodeAsString(unsigned char code, CXString* out) {
  static constexpr struct {
    unsigned char code;
    const char* text;
  } kErrors[] = {{0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"}, {0x17, "#REF!"},
                 {0x1D, "#NAME?"}, {0x24, "#NUM!"},   {0x2A, "#N/A!"}};
  for (const auto& row : kErrors) {
    if (row.code == code) return setText(out, row.text);
  }
  return 0;
}

double CMSExcelCell::getFloatFromRKValue(int value) {
  double number = 0;
  if (value & 0x02) {
    number = double(value >> 2);
  } else {
    const u64 bits = u64(u32(value) & ~3u) << 32;
    std::memcpy(&number, &bits, sizeof number);
  }
  return (value & 0x01) ? number / 100 : number;
}

// ---- Fields

int CMSExcelCell::u8At(unsigned offset, unsigned char* out) const {
  CByteReader reader(m_record.data(), u64(m_record.size()));
  reader.skip(offset);
  *out = reader.readU8();
  return reader.ok();
}

int CMSExcelCell::u16At(unsigned offset, unsigned short* out) const {
  CByteReader reader(m_record.data(), u64(m_record.size()));
  reader.skip(offset);
  *out = reader.readLE16();
  return reader.ok();
}

int CMSExcelCell::u32At(unsigned offset, unsigned* out) const {
  CByteReader reader(m_record.data(), u64(m_record.size()));
  reader.skip(offset);
  *out = reader.readLE32();
  return reader.ok();
}

int CMSExcelCell::doubleAt(unsigned offset, double* out) const {
  CByteReader reader(m_record.data(), u64(m_record.size()));
  reader.skip(offset);
  const u64 bits = reader.readLE64();
  std::memcpy(out, &bits, sizeof *out);
  return reader.ok();
}

int CMSExcelCell::formatted(double value, unsigned xfOffset, CXString* out) const {
  unsigned short xf = 0;
  return u16At(xfOffset, &xf) && m_globals->getRKValueAsString(value, xf, out);
}

int CMSExcelCell::stringFrom(unsigned offset, int byteCount, CXString* out) const {
  return getStringIn(m_record.data(), m_record.size(), offset, byteCount, m_globals->getBIFFVersion(),
                     m_record.parts(), m_record.partCount(), out);
}

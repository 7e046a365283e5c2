// The Excel reader and the workbook globals (MSExcelReader.h).

#include "MSExcelReader.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "CByteReader.h"
#include "MSExcelFormatInterpreter.h"
#include "PropVariant.h"
#include "uerErrors.h"

namespace {

constexpr int kBadWorkbook = 51012;

constexpr unsigned short kBIFFBeginOfFile = 0x0809;
constexpr unsigned short kBIFFDateMode = 0x0022;
constexpr unsigned short kBIFFFilePass = 0x002F;
constexpr unsigned short kBIFFCodePage = 0x0042;
constexpr unsigned short kBIFFBoundSheet = 0x0085;
constexpr unsigned short kBIFFCountry = 0x008C;
constexpr unsigned short kBIFFXF = 0x00E0;
constexpr unsigned short kBIFFSST = 0x00FC;
constexpr unsigned short kBIFFFormat = 0x041E;
constexpr unsigned short kWorkbookGlobals = 0x0005;

const unsigned short kWorkbookName[] = {'W', 'o', 'r', 'k', 'b', 'o', 'o', 'k', 0};
const unsigned short kBookName[] = {'B', 'o', 'o', 'k', 0};
const unsigned short kCarriageReturn[] = {0x0D};

// The version a workbook-globals BOF names; unknown for any other.
tBIFFVersion versionOfBOF(const std::vector<unsigned char>& data) {
  CByteReader reader(data.data(), u64(data.size()));
  const u16 version = reader.readLE16();
  const u16 substream = reader.readLE16();
  if (data.size() <= 3 || substream != kWorkbookGlobals) return kBIFFUnknown;
  switch (version) {
    case 0x0000:
    case 0x0007:
    case 0x0200:
      return kBIFF2;
    case 0x0300:
      return kBIFF3;
    case 0x0400:
      return kBIFF4;
    case 0x0500:
      return kBIFF5;
    case 0x0600:
      return kBIFF8;
    default:
      return kBIFFUnknown;
  }
}

// Records error 51012 unless a more precise error is pending.
// Before BIFF8 every string of a workbook is 8-bit in the code page its
// CODEPAGE record names, and the records decode each byte as ISO 8859-1:
// the text gets its own characters back from those bytes. A code page the
// base library does not know, or a text with a character past a byte,
// keeps the text as it is.
CXString inCodePage(const CXString& text, u16 codePage) {
  tMultiByteEncoding encoding = 0;
  if (!mapCodePage(codePage, &encoding)) return text;
  std::string bytes;
  bytes.reserve(text.length());
  for (u32 i = 0; i < text.length(); ++i) {
    const unsigned short unit = text.charAt(i);
    if (unit == 0 || unit > 0xFF) return text;
    bytes += char(unit);
  }
  CXString decoded;
  return getUnicode(encoding, bytes.c_str(), &decoded) && !decoded.isEmpty() ? decoded : text;
}

int badWorkbook() {
  unsigned pending = 0;
  uerGetError(&pending);
  return pending ? 0 : uerNoError(kBadWorkbook);
}

}  // namespace

// ---- Cell formats

int CMSExcelCellFormat::initialize(tBIFFVersion version, const std::vector<unsigned char>& data,
                                   const CListOf<unsigned short>& segments) {
  CByteReader reader(data.data(), u64(data.size()));
  m_index = reader.readLE16();
  m_version = version;
  return reader.ok() && getStringAt(data, 2, version < kBIFF8, version, segments, &m_format);
}

// ---- Globals

int CMSExcelDocumentGlobals::setWorkBook(IDataStream* stream) {
  m_workBook = stream;
  u64 size = 0;
  m_heldBytesLeft = stream && stream->getSize(&size) == kcomSuccess ? 2 * size : 0;
  return stream != nullptr;
}

int CMSExcelDocumentGlobals::takeHeldBytes(unsigned long long count) {
  if (count > m_heldBytesLeft) return 0;
  m_heldBytesLeft -= count;
  return 1;
}

int CMSExcelDocumentGlobals::getWorkBookDataStream(IDataStream** out) const {
  if (!m_workBook) return 0;
  m_workBook->AddRef();
  *out = m_workBook;
  return 1;
}

int CMSExcelDocumentGlobals::setCountryID(const std::vector<unsigned char>& data) {
  CByteReader reader(data.data(), u64(data.size()));
  const u16 first = reader.readLE16();
  const u16 second = reader.readLE16();
  if (reader.failed()) return 0;
  m_country[0] = first;
  m_country[1] = second;
  return 1;
}

int CMSExcelDocumentGlobals::setDateSystem(const std::vector<unsigned char>& data) {
  CByteReader reader(data.data(), u64(data.size()));
  const u16 mode = reader.readLE16();
  if (reader.failed()) return 0;
  m_1904 = mode == 1;
  return 1;
}

void CMSExcelDocumentGlobals::setBIFFVersion(tBIFFVersion version) {
  if (version != kBIFFUnknown) m_version = version;
}

int CMSExcelDocumentGlobals::addXFEntry(const std::vector<unsigned char>& data) {
  CByteReader reader(data.data(), u64(data.size()));
  reader.skip(2);
  const u16 format = reader.readLE16();
  if (reader.failed()) return 0;
  return m_xfFormats.append(format) ? 1 : uerNoError(1000);
}

int CMSExcelDocumentGlobals::addFormatEntry(const std::vector<unsigned char>& data,
                                            const CListOf<unsigned short>& segments) {
  auto* format = new (std::nothrow) CMSExcelCellFormat;
  if (!format) return uerNoError(1000);
  if (!format->initialize(m_version, data, segments) || !m_formats.append(format)) {
    delete format;
    return 0;
  }
  return 1;
}

int CMSExcelDocumentGlobals::initSharedStringTable(const std::vector<unsigned char>& data,
                                                   const CListOf<unsigned short>& segments) {
  CByteReader reader(data.data(), u64(data.size()));
  reader.skip(4);
  const u32 count = reader.readLE32();
  if (reader.failed()) return 0;
  return getStringRun(data.data(), unsigned(data.size()), 8, m_version, segments.elements, segments.count, count,
                      &m_sharedStrings);
}

int CMSExcelDocumentGlobals::getSharedString(unsigned index, CXString* out) const {
  if (index >= m_sharedStrings.size()) return 0;
  *out = m_sharedStrings[index];
  return 1;
}

int CMSExcelDocumentGlobals::getFormatIndex(unsigned short xf, unsigned short* out) const {
  return m_xfFormats.get(xf, out);
}

int CMSExcelDocumentGlobals::getCellFormatString(unsigned short formatIndex, CXString* out) const {
  for (u32 i = 0; i < m_formats.count; ++i) {
    if (m_formats.elements[i]->getFormatIndex() == formatIndex) {
      *out = m_formats.elements[i]->getFormatString();
      return 1;
    }
  }
  return 0;
}

int CMSExcelDocumentGlobals::getRKValueAsString(double value, unsigned short xf, CXString* out) const {
  const CMSExcelNumberFormat* format = nullptr;
  if (!numberFormatOf(xf, &format)) return 0;
  CXString text;
  if (!format->text(m_1904, value, &text) || text.isEmpty()) return 0;
  *out = text;
  return 1;
}

int CMSExcelDocumentGlobals::numberFormatOf(unsigned short xf, const CMSExcelNumberFormat** out) const {
  unsigned short formatIndex = 0;
  if (!getFormatIndex(xf, &formatIndex)) return 0;
  if (xf < m_numberFormats.size() && m_numberFormats[xf]) {
    *out = m_numberFormats[xf].get();
    return 1;
  }
  CXString source;
  if (!CMSExcelFormatInterpreter::getFormatStringByID(formatIndex, &source) &&
      !getCellFormatString(formatIndex, &source))
    return 0;
  std::unique_ptr<CMSExcelNumberFormat> format(new (std::nothrow) CMSExcelNumberFormat);
  if (!format) return uerNoError(1000);
  if (!format->initialize(source)) return 0;
  try {
    if (m_numberFormats.size() < m_xfFormats.count) m_numberFormats.resize(m_xfFormats.count);
  } catch (const std::bad_alloc&) {
    return uerNoError(1000);
  }
  *out = format.get();
  m_numberFormats[xf] = std::move(format);
  return 1;
}

// ---- Reader

int CMSExcelReader::initialize(IStructStorage* storage) {
  if (!openWorkBook(storage)) return 0;
  return readGlobals() ? 1 : badWorkbook();
}

int CMSExcelReader::openWorkBook(IStructStorage* storage) {
  if (!storage) return 0;
  CInterfacePtr<IDataStream> stream;
  tBIFFVersion version = kBIFF8;
  if (storage->openStream(kWorkbookName, nullptr, 0, 0, &stream) != kcomSuccess) {
    version = kBIFF5;
    if (storage->openStream(kBookName, nullptr, 0, 0, &stream) != kcomSuccess) return 0;
  }
  m_globals.reset(new (std::nothrow) CMSExcelDocumentGlobals);
  if (!m_globals) return uerNoError(1000);
  m_globals->setWorkBook(stream);
  m_globals->setBIFFVersion(version);
  return 1;
}

int CMSExcelReader::readGlobals() {
  CMSExcelRecordIterator records;
  records.initialize(m_globals->workBook(), 0);
  int encrypted = 0;
  for (;;) {
    tBIFFRecord record;
    // A stream that ends without its EOF record ends the globals as well.
    if (!readLogicalRecord(&records, &record)) return 1;
    if (record.type == kBIFFEndOfFile) return 1;
    if (!handleGlobalsRecord(record, &encrypted)) return 0;
  }
}

int CMSExcelReader::handleGlobalsRecord(const tBIFFRecord& record, int* encrypted) {
  CMSExcelDocumentGlobals& globals = *m_globals;
  switch (record.type) {
    case kBIFFBeginOfFile:
      globals.setBIFFVersion(versionOfBOF(record.data));
      globals.setWorkBookBOFOffset(record.position);
      return 1;
    case kBIFFDateMode:
      globals.setDateSystem(record.data);
      return 1;
    case kBIFFFilePass:
      *encrypted = 1;
      return 1;
    case kBIFFCodePage: {
      CByteReader reader(record.data.data(), u64(record.data.size()));
      const u16 codePage = reader.readLE16();
      if (reader.ok()) globals.setCodePage(codePage);
      return 1;
    }
    case kBIFFBoundSheet: {
      if (!CMSExcelSheet::isWorkSheet(record.data)) return 1;
      auto* sheet = new (std::nothrow) CMSExcelSheet;
      if (!sheet) return uerNoError(1000);
      if (!sheet->initialize(record.data, m_globals.get(), record.segments) || !m_sheets.append(sheet)) {
        delete sheet;
        return 0;
      }
      return 1;
    }
    case kBIFFCountry:
      globals.setCountryID(record.data);
      return 1;
    case kBIFFXF:
      return globals.addXFEntry(record.data);
    case kBIFFSST:
      return *encrypted || globals.initSharedStringTable(record.data, record.segments);
    case kBIFFFormat:
      globals.addFormatEntry(record.data, record.segments);
      return 1;
    default:
      return 1;
  }
}

int CMSExcelReader::getDocumentText(unsigned maxChars, CXString* text) {
  if (!m_globals) return 0;
  unsigned left = maxChars;
  for (u32 i = 0; i < m_sheets.count && left > 0; ++i) {
    CMSExcelSheet& sheet = *m_sheets.elements[i];
    CXString content;
    if (!sheet.getSheetContent(left, &content)) return badWorkbook();
    if (content.isEmpty()) continue;
    if (!text->isEmpty()) text->append(kCarriageReturn, 1);
    text->append(sheet.getSheetName() + ":\r\r");
    const u32 taken = std::min<u32>(left, content.length());
    text->append(content.substring(0, taken));
    left -= taken;
  }
  if (m_globals->getBIFFVersion() < kBIFF8) *text = inCodePage(*text, m_globals->getCodePage());
  return 1;
}

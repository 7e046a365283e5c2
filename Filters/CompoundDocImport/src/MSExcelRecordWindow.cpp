// Records of a row block read from memory (MSExcelRecordWindow.h).

#include "MSExcelRecordWindow.h"

#include <cstring>
#include <new>
#include <utility>

#include "CByteReader.h"
#include "uerErrors.h"

namespace {

constexpr unsigned long long kHeaderSize = 4;

}  // namespace

// ---- Views

int CMSExcelRecordView::assign(unsigned short type, const std::vector<unsigned char>& data,
                               const CListOf<unsigned short>& segments) {
  tBIFFRecord record;
  record.type = type;
  try {
    record.data = data;
  } catch (const std::bad_alloc&) {
    return uerNoError(1000);
  }
  if (!copyCList(segments, &record.segments)) return uerNoError(1000);
  return adopt(&record);
}

bool CMSExcelRecordView::sameBytes(const CMSExcelRecordView& other) const {
  return m_size == other.m_size && (m_size == 0 || std::memcmp(m_data, other.m_data, m_size) == 0);
}

void CMSExcelRecordView::point(unsigned short type, unsigned long long position,
                               const std::shared_ptr<const std::vector<unsigned char>>& storage,
                               const unsigned char* data, unsigned short size) {
  m_storage = storage;
  m_data = data;
  m_size = size;
  m_type = type;
  m_single = size;
  m_parts.clear();
  m_position = position;
}

int CMSExcelRecordView::adopt(tBIFFRecord* record) {
  try {
    m_storage = std::make_shared<const std::vector<unsigned char>>(std::move(record->data));
    if (record->segments.count == 1) {
      m_parts.clear();
      m_single = record->segments.elements[0];
    } else {
      m_parts.assign(record->segments.elements, record->segments.elements + record->segments.count);
    }
  } catch (const std::bad_alloc&) {
    return uerNoError(1000);
  }
  m_data = m_storage->data();
  m_size = unsigned(m_storage->size());
  m_type = record->type;
  m_position = record->position;
  return 1;
}

// ---- Window

int CMSExcelRecordWindow::initialize(IDataStream* stream, unsigned long long start, unsigned long long end) {
  m_stream = stream;
  m_start = start;
  m_bytes.reset();
  if (!stream || end <= start) return 1;
  try {
    auto bytes = std::make_shared<std::vector<unsigned char>>(size_t(end - start));
    if (stream->setPos(start) == kcomSuccess && stream->read(bytes->data(), bytes->size()) == kcomSuccess)
      m_bytes = std::move(bytes);
  } catch (const std::bad_alloc&) {
    // Without the run the records come from the stream, one by one.
  }
  return 1;
}

int CMSExcelRecordWindow::read(unsigned long long* position, CMSExcelRecordView* out) const {
  if (readHeld(position, out)) return 1;
  CMSExcelRecordIterator records;
  records.initialize(m_stream, *position);
  tBIFFRecord record;
  if (!readLogicalRecord(&records, &record) || !out->adopt(&record)) return 0;
  *position = records.position();
  return 1;
}

int CMSExcelRecordWindow::readHeld(unsigned long long* position, CMSExcelRecordView* out) const {
  if (!m_bytes || *position < m_start || *position - m_start > m_bytes->size()) return 0;
  const unsigned long long offset = *position - m_start;
  CByteReader reader(m_bytes->data() + offset, u64(m_bytes->size() - offset));
  const u16 type = reader.readLE16();
  const u16 length = reader.readLE16();
  if (reader.failed()) return 0;
  // The data of an end-of-file record is not read, whatever its length.
  if (type == kBIFFEndOfFile) {
    out->point(type, *position, m_bytes, reader.current(), 0);
    return 1;
  }
  const u8* data = reader.readBytes(length);
  // The record must be followed by another's header, and not by a
  // CONTINUE part: that record is put together from the stream.
  const u16 next = reader.readLE16();
  reader.skip(2);
  if (reader.failed() || next == kBIFFContinue) return 0;
  out->point(type, *position, m_bytes, data, length);
  *position += kHeaderSize + length;
  return 1;
}

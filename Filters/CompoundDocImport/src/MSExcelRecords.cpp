// BIFF records and strings (MSExcelRecords.h). Record headers are decoded
// through the bounded reader; a string is read through one over the bytes
// its segment list still holds, so no count from the record can carry a
// read past the record's data.

#include "MSExcelRecords.h"

#include <algorithm>
#include <climits>
#include <new>
#include <utility>
#include <vector>

#include "CByteReader.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

constexpr u64 kHeaderSize = 4;

struct tRecordHeader {
  unsigned short type = 0;
  unsigned short length = 0;
};

// The header at the stream's position, which moves past it.
int readHeader(IDataStream* stream, tRecordHeader* header) {
  u8 bytes[kHeaderSize];
  if (stream->read(bytes, sizeof bytes) != kcomSuccess) return 0;
  CByteReader reader(bytes, u64(sizeof bytes));
  header->type = reader.readLE16();
  header->length = reader.readLE16();
  return 1;
}

u64 bytesIn(const CListOf<unsigned short>& segments) {
  u64 total = 0;
  for (u32 i = 0; i < segments.count; ++i) total += segments.elements[i];
  return total;
}

// Consumes `count` bytes read from `reader` from `segments` as well.
int consume(CListOf<unsigned short>* segments, u64 count) {
  while (count > 0) {
    const int piece = int(std::min<u64>(count, INT_MAX));
    if (!ListMinusSimple(segments, piece)) return 0;
    count -= u64(piece);
  }
  return 1;
}

const char* recordName(unsigned short type) {
  static constexpr struct {
    unsigned short type;
    const char* name;
  } kNames[] = {{0x0006, "FORMULA"},     {0x000A, "END_OF_FILE"},  {0x0021, "ARRAY"},
                {0x0022, "DATE_SYSTEM"}, {0x003C, "CONTINUE"},     {0x0042, "DEFAULT_CODE_PAGE"},
                {0x0085, "BOUNDSHEET"},  {0x008C, "COUNTRY"},      {0x00BD, "MULRK"},
                {0x00BE, "MULBLANK"},    {0x00D6, "RSTRING"},      {0x00D7, "DBCELL"},
                {0x00E0, "XF"},          {0x00FC, "SST"},          {0x00FD, "LABELSST"},
                {0x0201, "BLANK"},       {0x0203, "NUMBER"},       {0x0204, "LABEL"},
                {0x0205, "BOOLERR"},     {0x0207, "STRING"},       {0x0208, "ROW"},
                {0x020B, "INDEX"},       {0x027E, "RK"},           {0x041E, "FORMAT"},
                {0x04BC, "SHRFMLA"},     {0x0809, "BEGIN_OF_FILE"}};
  for (const auto& row : kNames) {
    if (row.type == type) return row.name;
  }
  return "Unknown";
}

}  // namespace

// ---- Records

int CMSExcelRecordIterator::initialize(IDataStream* stream, unsigned long long position) {
  m_stream = stream;
  m_start = m_position = position;
  return 1;
}

void CMSExcelRecordIterator::reset() { m_position = m_start; }

int CMSExcelRecordIterator::getNextLogicalRecord(unsigned short* type, unsigned char** data,
                                                 unsigned long long* position, CListOf<unsigned short>* segments) {
  tRecordHeader header;
  if (!m_stream || m_stream->setPos(m_position) != kcomSuccess || !readHeader(m_stream, &header)) return 0;
  const u32 firstSegment = segments ? segments->count : 0;
  // The data of an end-of-file record is not read, so its part holds no
  // bytes whatever its length says: the list describes the data handed
  // out.
  const unsigned short partLength = header.type == kBIFFEndOfFile ? 0 : header.length;
  if (segments && !segments->append(partLength)) return 0;
  void* block = nullptr;
  const auto fail = [&]() {
    ommDisposePtr(block);
    // The lengths of a record not handed out are not kept either.
    while (segments && segments->count > firstSegment) segments->remove(segments->count - 1);
    return 0;
  };
  if (header.type == kBIFFEndOfFile) {
    if (!ommNewPtr(0, &block)) return fail();
    *type = header.type;
    *data = static_cast<unsigned char*>(block);
    *position = m_position;
    return 1;
  }
  const u64 dataPosition = m_position + kHeaderSize;
  const u64 runPosition = dataPosition + header.length;
  unsigned long long continued = 0;
  if (!getContinueRecords(runPosition, nullptr, &continued, segments)) return fail();
  const u64 total = header.length + continued;
  if (total > 0xFFFFFFFFu || !ommNewPtr(u32(total), &block)) return fail();
  unsigned char* const bytes = static_cast<unsigned char*>(block);
  if (m_stream->setPos(dataPosition) != kcomSuccess || m_stream->read(bytes, header.length) != kcomSuccess ||
      !getContinueRecords(runPosition, bytes + header.length, nullptr, nullptr))
    return fail();
  u64 after = 0;
  if (m_stream->getPos(&after) != kcomSuccess) return fail();
  *type = header.type;
  *data = bytes;
  *position = m_position;
  m_position = after;
  return 1;
}

int CMSExcelRecordIterator::getContinueRecords(unsigned long long position, unsigned char* destination,
                                               unsigned long long* total, CListOf<unsigned short>* segments) {
  if (!m_stream || m_stream->setPos(position) != kcomSuccess) return 0;
  u64 sum = 0;
  for (;;) {
    tRecordHeader header;
    if (!readHeader(m_stream, &header)) return 0;
    if (header.type != kBIFFContinue) break;
    if (destination) {
      if (m_stream->read(destination, header.length) != kcomSuccess) return 0;
      destination += header.length;
    } else if (m_stream->movePos(header.length) != kcomSuccess) {
      return 0;
    }
    sum += header.length;
    if (segments && !segments->append(header.length)) return 0;
  }
  if (m_stream->movePos(-int64(kHeaderSize)) != kcomSuccess) return 0;
  if (total) *total = sum;
  return 1;
}

// ---- Strings

int getString(int byteCount, tBIFFVersion version, unsigned char** position, CListOf<unsigned short>* segments,
              CXString* out) {
  // Consumed from a copy, which replaces the list only when the whole
  // string has been read.
  CListOf<unsigned short> left;
  if (!copyCList(*segments, &left)) return 0;
  CByteReader reader(*position, bytesIn(left));
  const auto take = [&](u64 count) { return reader.ok() && consume(&left, count); };

  const u32 count = byteCount ? reader.readU8() : reader.readLE16();
  if (!take(byteCount ? 1 : 2)) return 0;
  bool wide = false;
  u32 runs = 0, extended = 0;
  if (version >= kBIFF8) {
    const u8 options = reader.readU8();
    if (!take(1)) return 0;
    wide = options & 0x01;
    if (options & 0x08) {
      runs = reader.readLE16();
      if (!take(2)) return 0;
    }
    if (options & 0x04) {
      extended = reader.readLE32();
      if (!take(4)) return 0;
    }
  }

  CXString text;
  std::vector<unsigned short> units;
  for (u32 missing = count; missing > 0;) {
    if (left.count == 0) return 0;
    const u32 width = wide ? 2 : 1;
    const u64 part = std::min<u64>(left.elements[0], u64(missing) * width);
    // A character split by a record boundary is damage.
    if (part % width) return 0;
    units.resize(size_t(part / width));
    for (unsigned short& unit : units) {
      unit = wide ? reader.readLE16() : reader.readU8();
      if (unit == 0x0A) unit = 0x0D;
    }
    if (!take(part)) return 0;
    text.append(units.data(), u32(units.size()));
    missing -= u32(units.size());
    if (missing > 0) {
      wide = reader.readU8() & 0x01;
      if (!take(1)) return 0;
    }
  }
  const u64 passed = u64(runs) * 4 + extended;
  if (passed > reader.left()) return 0;
  reader.skip(passed);
  if (!take(passed)) return 0;

  *position += reader.offset();
  std::swap(segments->elements, left.elements);
  std::swap(segments->count, left.count);
  *out = text;
  return 1;
}

int ListMinusSimple(CListOf<unsigned short>* segments, int count) {
  while (count > 0 && segments->count > 0) {
    unsigned short& front = segments->elements[0];
    if (count < front) {
      front = static_cast<unsigned short>(front - count);
      return 1;
    }
    count -= front;
    if (!segments->remove(0)) return 0;
  }
  return 1;
}

int SimpleMinusList(int offset, CListOf<unsigned short>* segments, int* rest) {
  for (u32 i = 0; i < segments->count; ++i) {
    if (offset < segments->elements[i]) return 0;
    offset -= segments->elements[i];
  }
  *rest = offset;
  return 1;
}

int getStringOptions(unsigned char options, CStringOptions* out) {
  out->highByte = options & 0x01;
  out->extended = options & 0x04;
  out->rich = options & 0x08;
  return int(out->extended);
}

int copyCList(const CListOf<unsigned short>& from, CListOf<unsigned short>* to) {
  for (u32 i = 0; i < from.count; ++i) {
    if (!to->append(from.elements[i])) return 0;
  }
  return 1;
}

int readLogicalRecord(CMSExcelRecordIterator* records, tBIFFRecord* record) {
  record->segments.removeAll();
  record->data.clear();
  unsigned char* bytes = nullptr;
  if (!records->getNextLogicalRecord(&record->type, &bytes, &record->position, &record->segments)) return 0;
  const u64 size = bytesIn(record->segments);
  try {
    record->data.assign(bytes, bytes + size);
  } catch (const std::bad_alloc&) {
    ommDisposePtr(bytes);
    return uerNoError(1000);
  }
  ommDisposePtr(bytes);
  return 1;
}

int getStringAt(const std::vector<unsigned char>& data, unsigned offset, int byteCount, tBIFFVersion version,
                const CListOf<unsigned short>& segments, CXString* out) {
  if (offset > data.size()) return 0;
  CListOf<unsigned short> rest;
  if (!copyCList(segments, &rest) || !consume(&rest, offset)) return 0;
  // getString reads through the list's bytes and never writes.
  unsigned char* position = const_cast<unsigned char*>(data.data()) + offset;
  return getString(byteCount, version, &position, &rest, out);
}

// ---- Diagnostics

void dumpRecord(FILE* file, unsigned short type, const unsigned long long& size, unsigned char* data, int withData) {
  static constexpr char kDashes[] = "-----------------------------------\n";
  std::fputs(kDashes, file);
  std::fprintf(file, "Record ID: 0x%04x (%s)\n", type, recordName(type));
  std::fprintf(file, "Record Data Size: %llu\n", size);
  if (withData) {
    std::fputs("Record Data:\n", file);
    for (unsigned long long i = 0; i < size; ++i) {
      std::fprintf(file, "%02x ", data[i]);
      if (i % 16 == 15) std::fputc('\n', file);
    }
  }
  std::fputc('\n', file);
  std::fputs(kDashes, file);
}

void findRecordsInStream(IDataStream* stream, unsigned position) {
  CMSExcelRecordIterator records;
  records.initialize(stream, position);
  unsigned short type = 0;
  unsigned char* data = nullptr;
  unsigned long long at = 0;
  while (records.getNextLogicalRecord(&type, &data, &at, nullptr)) {
    ommDisposePtr(data);
    if (type == kBIFFEndOfFile) return;
  }
}

void dumpStreamToFile(IDataStream* stream) {
  u64 size = 0;
  void* block = nullptr;
  if (stream->getSize(&size) != kcomSuccess || size > 0xFFFFFFFFu || !ommNewPtr(u32(size), &block)) return;
  if (stream->setPos(0) == kcomSuccess) stream->read(block, size);
  ommDisposePtr(block);
}

void dumpDataToFile() {}

void dumpRecordsInStream() {}

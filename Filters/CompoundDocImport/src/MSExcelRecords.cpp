// BIFF records and strings (MSExcelRecords.h). Record headers are decoded
// through the bounded reader; a string is read through one over the bytes
// its segment list still holds (and its data holds), so no count from the
// record can carry a read past the record's data.

#include "MSExcelRecords.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

#include "CByteReader.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// Also the distance getContinueRecords steps back after reading one header too many.
constexpr u64 kHeaderSize = 4;

struct tRecordHeader {
  unsigned short type = 0;
  unsigned short length = 0;
};

// The header at the stream's position, which moves past it.
int readHeader(IDataStream* stream, tRecordHeader* header) {
  u8 bytes[kHeaderSize];
  // On success the reader holds exactly four bytes, enough for both 16-bit reads, so neither needs
  // a check of its own.
  if (stream->read(bytes, sizeof bytes) != kcomSuccess) return 0;
  CByteReader reader(bytes, u64(sizeof bytes));
  header->type = reader.readLE16();
  header->length = reader.readLE16();
  return 1;
}

// Summed in 64 bits, so a long run of 16-bit lengths cannot wrap.
u64 bytesIn(const CListOf<unsigned short>& segments) {
  u64 total = 0;
  for (u32 i = 0; i < segments.count; ++i) total += segments.elements[i];
  return total;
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
  // The stream is placed anew on every call, so callers may move it between records; only
  // m_position says where the next one starts.
  if (!m_stream || m_stream->setPos(m_position) != kcomSuccess || !readHeader(m_stream, &header)) return 0;
  // The caller's list may already hold entries; a failure takes back only those added from this
  // index on.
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
  // The block is made even for no bytes, so the caller frees every record alike. m_position is not
  // moved, which is why the next call meets this record again.
  if (header.type == kBIFFEndOfFile) {
    if (!ommNewPtr(0, &block)) return fail();
    *type = header.type;
    *data = static_cast<unsigned char*>(block);
    *position = m_position;
    return 1;
  }
  const u64 dataPosition = m_position + kHeaderSize;
  // Example: a header at 100 with length 10 puts the data at 104 and the first possible CONTINUE
  // header at 114.
  const u64 runPosition = dataPosition + header.length;
  unsigned long long continued = 0;
  // The run is walked twice. This pass only measures it and notes the part lengths; the later one
  // copies, with a null list so that no length is entered twice.
  if (!getContinueRecords(runPosition, nullptr, &continued, segments)) return fail();
  const u64 total = header.length + continued;
  // The sum is 64-bit but the allocator takes 32 bits, so the limit must be tested before the
  // cast.
  if (total > 0xFFFFFFFFu || !ommNewPtr(u32(total), &block)) return fail();
  unsigned char* const bytes = static_cast<unsigned char*>(block);
  if (m_stream->setPos(dataPosition) != kcomSuccess || m_stream->read(bytes, header.length) != kcomSuccess ||
      !getContinueRecords(runPosition, bytes + header.length, nullptr, nullptr))
    return fail();
  // The copying pass left the stream at the header behind the run. The outputs and m_position are
  // set only once nothing can fail any more, which keeps a failed call repeatable.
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
    // Nothing here limits the copy: `destination` must have room for the whole run, as measured by
    // an earlier call with a null destination.
    if (destination) {
      if (m_stream->read(destination, header.length) != kcomSuccess) return 0;
      destination += header.length;
    } else if (m_stream->movePos(header.length) != kcomSuccess) {
      return 0;
    }
    sum += header.length;
    if (segments && !segments->append(header.length)) return 0;
  }
  // The loop ends by reading the header of a record that is not a CONTINUE; going back over it
  // leaves that record whole for the next read.
  if (m_stream->movePos(-int64(kHeaderSize)) != kcomSuccess) return 0;
  // Replaced, not added to, and left alone on failure.
  if (total) *total = sum;
  return 1;
}

// ---- Strings

namespace {

// The part lengths still unread, front first, over a list that stays as it
// is: consuming moves along it as ListMinusSimple removes from a list.
class CPartsLeft {
 public:
  // The front length is kept apart because it shrinks while the caller's array must not change.
  CPartsLeft(const unsigned short* parts, u32 count) : m_parts(parts), m_count(count), m_front(count ? parts[0] : 0) {}

  u32 count() const { return m_count; }
  u32 front() const { return m_front; }
  // The entries behind the front one; only meaningful while count() is above 0.
  const unsigned short* rest() const { return m_parts + 1; }
  u64 bytes() const {
    u64 total = m_front;
    for (u32 i = 1; i < m_count; ++i) total += m_parts[i];
    return total;
  }
  // Example: parts 5 and 3 less 6 bytes drop the 5 and leave a front of 2. Using up a part exactly
  // moves on at once, so after 5 bytes the front is 3. Asking for more than is left ends with no
  // parts.
  void consume(u64 count) {
    while (count > 0 && m_count > 0) {
      if (count < m_front) {
        m_front -= u32(count);
        return;
      }
      count -= m_front;
      ++m_parts;
      --m_count;
      m_front = m_count ? m_parts[0] : 0;
    }
  }

 private:
  const unsigned short* m_parts;
  u32 m_count;
  u32 m_front;
};

// getString's work over at most `size` bytes at `at`, consuming from
// `left`; on 1 `*used` is the string's length in bytes.
int decodeString(int byteCount, tBIFFVersion version, const unsigned char* at, u64 size, CPartsLeft* left,
                 CXString* out, u64* used) {
  // Bounded by both the bytes present and the part lengths, whichever is less. getString passes
  // the largest size, so there the list alone sets the bound.
  CByteReader reader(at, std::min(size, left->bytes()));
  // Every read must be matched by a take of the same size; otherwise `left` and the reader drift
  // apart and part boundaries are seen in the wrong place.
  const auto take = [&](u64 count) {
    left->consume(count);
    return reader.ok();
  };

  // Counts characters, not bytes; the width is known only after the option byte.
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
  // Characters go into the text a buffer at a time.
  unsigned short units[256];
  for (u32 missing = count; missing > 0;) {
    if (left->count() == 0) return 0;
    const u32 width = wide ? 2 : 1;
    // Example: 10 wide characters missing with 12 bytes in the part give 12 bytes, 6 characters.
    // If the next part's option byte says 8-bit, the other 4 take 4 bytes.
    const u64 part = std::min<u64>(left->front(), u64(missing) * width);
    // A character split by a record boundary is damage.
    if (part % width) return 0;
    for (u64 done = 0; done < part / width;) {
      // A part of 600 characters goes through the buffer as 256, 256 and 88.
      const u32 chunk = u32(std::min<u64>(part / width - done, std::size(units)));
      for (u32 k = 0; k < chunk; ++k) {
        unsigned short unit = wide ? reader.readLE16() : reader.readU8();
        units[k] = unit == 0x0A ? 0x0D : unit;
      }
      if (reader.failed()) return 0;
      text.append(units, chunk);
      done += chunk;
    }
    if (!take(part)) return 0;
    missing -= u32(part / width);
    // Characters are still due, so the part ran out and the next one opens with its own option
    // byte, which may change the width mid-string. A string ending exactly at the boundary reads
    // none.
    if (missing > 0) {
      wide = reader.readU8() & 0x01;
      if (!take(1)) return 0;
    }
  }
  // Four bytes for each run, so 2 runs and an extended size of 10 pass over 18. The sum is 64-bit
  // because `extended` alone can fill 32 bits. These bytes may span parts, with no option byte in
  // between.
  const u64 passed = u64(runs) * 4 + extended;
  if (passed > reader.left()) return 0;
  reader.skip(passed);
  if (!take(passed)) return 0;

  *used = reader.offset();
  *out = text;
  return 1;
}

}  // namespace

int getString(int byteCount, tBIFFVersion version, unsigned char** position, CListOf<unsigned short>* segments,
              CXString* out) {
  // Decoding works on a view of the list and a local text, so a failure leaves the caller's
  // position, list and string untouched.
  CPartsLeft left(segments->elements, segments->count);
  CXString text;
  u64 used = 0;
  if (!decodeString(byteCount, version, *position, ~u64(0), &left, &text, &used)) return 0;
  // The list is replaced only when the whole string has been read.
  CListOf<unsigned short> rest;
  // The front may be partly used, so its remainder is stored rather than the original entry. It
  // began as a 16-bit length and only shrinks, so the cast loses nothing.
  if (left.count() > 0 && !rest.append(static_cast<unsigned short>(left.front()))) return 0;
  for (u32 i = 1; i < left.count(); ++i) {
    if (!rest.append(left.rest()[i - 1])) return 0;
  }
  *position += used;
  // Exchanging the members cannot fail, unlike copying entries back; the old ones go to `rest`.
  std::swap(segments->elements, rest.elements);
  std::swap(segments->count, rest.count);
  *out = text;
  return 1;
}

// Example: 5 and 3 less 6 become a single 2. An entry used up exactly is removed rather than left
// as 0, and a count of zero or less changes nothing.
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

// Example with entries 5 and 3: offset 9 answers 1 with rest 1, and 8 answers 1 with rest 0.
// Offset 5 is the first byte of the second entry, so it answers 0 and `rest` is not written.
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
  // The flags keep their bit values, so this answers 4, not 1, when the part is present.
  return int(out->extended);
}

// Entries appended before a failure stay. The two lists must differ, since appending to `from`
// would keep moving the loop's end.
int copyCList(const CListOf<unsigned short>& from, CListOf<unsigned short>* to) {
  for (u32 i = 0; i < from.count; ++i) {
    if (!to->append(from.elements[i])) return 0;
  }
  return 1;
}

int readLogicalRecord(CMSExcelRecordIterator* records, tBIFFRecord* record) {
  // The iterator appends to the list, so old entries would be counted into the size below.
  record->segments.removeAll();
  record->data.clear();
  unsigned char* bytes = nullptr;
  if (!records->getNextLogicalRecord(&record->type, &bytes, &record->position, &record->segments)) return 0;
  // The iterator gives no length; the parts add up to it, and the zero part of an end-of-file
  // record makes it 0.
  const u64 size = bytesIn(record->segments);
  try {
    record->data.assign(bytes, bytes + size);
  } catch (const std::bad_alloc&) {
    // The block belongs to this routine once handed out, so it is freed on this path as well.
    ommDisposePtr(bytes);
    return uerNoError(1000);
  }
  ommDisposePtr(bytes);
  return 1;
}

int getStringAt(const std::vector<unsigned char>& data, unsigned offset, int byteCount, tBIFFVersion version,
                const CListOf<unsigned short>& segments, CXString* out) {
  return getStringIn(data.data(), unsigned(data.size()), offset, byteCount, version, segments.elements,
                     segments.count, out);
}

int getStringIn(const unsigned char* data, unsigned size, unsigned offset, int byteCount, tBIFFVersion version,
                const unsigned short* parts, unsigned partCount, CXString* out) {
  // Also keeps `size - offset` from wrapping. An offset equal to the size passes here and fails at
  // the character count.
  if (offset > size) return 0;
  CPartsLeft left(parts, partCount);
  // Finds the part the string starts in: with parts 10 and 6, offset 12 leaves a front of 4.
  left.consume(offset);
  u64 used = 0;
  return decodeString(byteCount, version, data + offset, size - offset, &left, out, &used);
}

int getStringRun(const unsigned char* data, unsigned size, unsigned offset, tBIFFVersion version,
                 const unsigned short* parts, unsigned partCount, unsigned count, std::vector<CXString>* out) {
  if (offset > size) return 0;
  // One view serves all the strings: each decode moves it on by what it read, in step with `at`,
  // so the parts are not walked from the start for every string.
  CPartsLeft left(parts, partCount);
  left.consume(offset);
  u64 at = offset;
  // Running out of bytes before `count` is still success. Each string takes at least its two count
  // bytes, so the loop ends however large `count` is.
  for (unsigned read = 0; read < count && at < size; ++read) {
    CXString text;
    u64 used = 0;
    if (!decodeString(0, version, data + at, size - at, &left, &text, &used)) return 0;
    try {
      out->push_back(text);
    } catch (const std::bad_alloc&) {
      return uerNoError(1000);
    }
    at += used;
  }
  return 1;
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
      // Breaks the line after every 16th byte, at i = 15, 31 and so on.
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
    // Needed to end the loop, as the iterator would hand out the end-of-file record for ever.
    if (type == kBIFFEndOfFile) return;
  }
}

void dumpStreamToFile(IDataStream* stream) {
  u64 size = 0;
  void* block = nullptr;
  if (stream->getSize(&size) != kcomSuccess || size > 0xFFFFFFFFu || !ommNewPtr(u32(size), &block)) return;
  // The block is freed whether or not the read succeeds, and the stream is not put back where it
  // was.
  if (stream->setPos(0) == kcomSuccess) stream->read(block, size);
  ommDisposePtr(block);
}

void dumpDataToFile() {}

void dumpRecordsInStream() {}

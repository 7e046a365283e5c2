// The marker scan of the JPEG reader core (JPEGReader.h): the segments in
// front of the first start-of-scan, read from a memory block or through a
// buffered loader by one walk over two byte sources, and the records it
// fills. Relies on the loader (CDataLoading.h), the memory handles and the
// bounded reader (CByteReader.h), which reads every field of a segment.
//
// Segment lengths come from the file: a segment records an item only when
// its header fits and the item lies wholly inside the segment, so that a
// short or damaged segment can neither wrap an item's length nor point it
// at foreign bytes.

#include "JPEGReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "CByteReader.h"
#include "CDataLoading.h"
#include "IDataStream.h"
#include "ommMemory.h"

// ---- Item lists and the record

int CItemList::append(u64 offset, u32 length) {
  tMarkerItem item;
  item.offset = offset;
  item.length = length;
  return CListOf<tMarkerItem>::append(item);
}

int CItemList::get(int index, u64* offset, u32* length) const {
  if (index < 0 || u32(index) >= count) return 0;
  *offset = elements[index].offset;
  *length = elements[index].length;
  return 1;
}

int CItemList::getItemDataLength(u32* total) const {
  u64 sum = 0;
  for (u32 i = 0; i < count; ++i) sum += elements[i].length;
  *total = 0;
  if (sum > 0xFFFFFFFFull) return 0;
  *total = u32(sum);
  return 1;
}

CJPEGinfo::CJPEGinfo() { reset(); }

CJPEGinfo::~CJPEGinfo() { reset(); }

void CJPEGinfo::reset() {
  m_width = m_height = m_components = 0;
  m_jfifUnit = m_jfifXDensity = m_jfifYDensity = 0;
  m_exifUnit = m_exifXResolution = m_exifYResolution = 0;
  m_frameMarker = 0;
  m_orientation = 1;
  m_thumbnailWidth = m_thumbnailHeight = m_thumbnailKind = 0;
  for (CItemList* list : {&m_thumbnails, &m_iptc, &m_photoshop, &m_exif, &m_icc, &m_xmp, &m_helios}) list->removeAll();
  m_baseOffset = 0;
  std::memset(m_identification, 0, sizeof m_identification);
  for (CXString* text : {&m_xpTitle, &m_xpComment, &m_xpAuthor, &m_xpKeywords, &m_xpSubject}) text->setChars(nullptr);
}

namespace {

// Concatenates the list's items, each read by `readItem(item, length,
// destination)`, which answers how many bytes it wrote (at most `length`)
// or -1 for a failure.
template <class ReadItem>
int concatenateItems(const CItemList& list, u32 total, u8*** out, ReadItem readItem) {
  *out = nullptr;
  if (list.count == 0 || total == 0) return 0;
  u8** handle = nullptr;
  if (!ommNewHdl(total, 0, &handle)) return 0;
  u32 written = 0;
  for (u32 i = 0; i < list.count; ++i) {
    const long long got = readItem(list.elements[i], list.elements[i].length, *handle + written);
    if (got < 0) {
      ommDisposeHdl(handle);
      return 0;
    }
    written += u32(got);
  }
  if (written == 0 || (written < total && !ommResizeHdl(handle, written))) {
    ommDisposeHdl(handle);
    return 0;
  }
  *out = handle;
  return 1;
}

}  // namespace

int CJPEGinfo::getItemDataHdl(IDataStream* stream, const CItemList& list, u8*** out) {
  u32 total = 0;
  if (!stream || !list.getItemDataLength(&total)) {
    *out = nullptr;
    return 0;
  }
  return concatenateItems(list, total, out, [stream](const tMarkerItem& item, u32 length, u8* into) -> long long {
    if (stream->setPos(item.offset) < 0 || stream->read(into, length) < 0) return -1;
    return length;
  });
}

int CJPEGinfo::getItemDataHdl(const u8* data, u32 size, const CItemList& list, u8*** out) {
  u32 total = 0;
  if (!list.getItemDataLength(&total)) {
    *out = nullptr;
    return 0;
  }
  return concatenateItems(list, total, out, [data, size](const tMarkerItem& item, u32 length, u8* into) -> long long {
    if (item.offset >= size) return -1;
    const u32 available = u32(std::min<u64>(length, size - item.offset));
    std::memcpy(into, data + item.offset, available);
    return available;
  });
}

// ---- The two byte sources of the scan
//
// Each offers the bytes at a read position: `need(n)` makes n bytes
// available at `at()`, `skip(n)` advances, `position()` is the offset of
// `at()`, and `copy(n, into)` copies n bytes from the position without
// moving it. All fail, rather than read, past the end of the data.

namespace {

class tMemorySource {
 public:
  tMemorySource(const u8* data, u32 size) : m_data(data), m_size(size) {}
  // The memory form matches "JFIF", "JFXX" and "Exif" without their zero.
  static constexpr bool kIdentifiersNeedZero = false;

  bool need(u32 count) const { return count <= m_size - m_pos; }
  const u8* at() const { return m_data + m_pos; }
  u64 position() const { return m_pos; }
  bool skip(u64 count) {
    if (count > m_size - m_pos) return false;
    m_pos += u32(count);
    return true;
  }
  bool copy(u32 count, u8* into) const {
    if (!need(count)) return false;
    std::memcpy(into, at(), count);
    return true;
  }

 private:
  const u8* m_data;
  u32 m_size;
  u32 m_pos = 0;
};

class tLoaderSource {
 public:
  tLoaderSource(CDataLoading* loader, u8** cursor) : m_loader(loader), m_cursor(cursor) {
    if (!loader->getSize(&m_size)) m_size = 0;
  }
  static constexpr bool kIdentifiersNeedZero = true;

  // The remaining size is tested first, so that the loader records no
  // error for data that simply end.
  bool need(u32 count) const { return count <= remaining() && m_loader->loadData(m_cursor, count); }
  const u8* at() const { return *m_cursor; }
  u64 position() const { return m_loader->getPos(m_cursor); }
  bool skip(u64 count) { return count <= remaining() && m_loader->skipBytes(m_cursor, count); }
  bool copy(u32 count, u8* into) const {
    const u64 start = position();
    if (count > remaining()) return false;
    const bool read = m_loader->read(m_cursor, into, count);
    return m_loader->setPos(start, m_cursor) && read;
  }

 private:
  u64 remaining() const {
    const u64 pos = position();
    return pos <= m_size ? m_size - pos : 0;
  }

  CDataLoading* m_loader;
  u8** m_cursor;
  unsigned long long m_size = 0;
};

// ---- The walk

constexpr u8 kMarkerSOS = 0xDA;
constexpr u8 kMarkerEOI = 0xD9;
constexpr u8 kLSEOversizeID = 4;
constexpr u8 kIPTCTagMarker = 0x1C;
// The namespace identifier that opens an XMP packet in APP1.
constexpr char kXMPIdentifier[] = "http://ns.adobe.com/xap/1.0/";
constexpr u32 kXMPIdentifierLength = sizeof kXMPIdentifier - 1;
static_assert(kXMPIdentifierLength == 28);

bool isFrameMarker(u8 code) {
  return (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) || code == 0xF7;
}

bool isSkippedSegment(u8 code) {
  return code == 0xC4 || code == 0xCC || code == 0xDB || code == 0xDE || (code >= 0xE3 && code <= 0xEA) ||
         code == 0xEC || code == 0xEE || code == 0xEF;
}

// What the walk carries besides the record.
struct tScanState {
  u32 lseWidth = 0;
  u32 lseHeight = 0;
};

// One segment that carries a length: its first length byte is at the
// source's position. `body` is the number of bytes behind the length.
template <class Source>
class CSegmentReader {
 public:
  CSegmentReader(Source& in, CJPEGinfo* info, tScanState& state) : m_in(in), m_info(info), m_state(state) {}

  // Reads the segment of `code` and moves behind it.
  bool read(u8 code) {
    if (!m_in.need(2)) return false;
    const u32 length = CByteReader(m_in.at(), 2).readBE16();
    if (length < 2) return false;
    m_body = length - 2;
    m_start = m_in.position() + 2;
    if (isFrameMarker(code)) {
      if (!readFrame(code)) return false;
    } else {
      readPayload(code);
    }
    return m_in.skip(length);
  }

 private:
  // The first `count` bytes of the body, made available (with the length
  // in front); null when the segment or the data are shorter.
  const u8* header(u32 count) {
    if (count > m_body || !m_in.need(2 + count)) return nullptr;
    return m_in.at() + 2;
  }
  // A reader over the same bytes; failed when they are not there.
  CByteReader fields(u32 count) {
    const u8* bytes = header(count);
    CByteReader reader(bytes, bytes ? count : 0);
    if (!bytes) reader.fail();
    return reader;
  }
  bool bodyStartsWith(const char* identifier, u32 length) {
    const u8* bytes = header(length);
    return bytes && std::memcmp(bytes, identifier, length) == 0;
  }
  // An identifier of four letters, with its zero where the source needs it.
  bool bodyStartsWithName(const char (&name)[5]) { return bodyStartsWith(name, Source::kIdentifiersNeedZero ? 5 : 4); }
  // Records the item at body offset `from` up to the segment's end.
  void record(CItemList& list, u32 from) {
    if (from <= m_body) list.append(m_start + from, m_body - from);
  }

  bool readFrame(u8 code) {
    // Precision, height, width, components.
    CByteReader frame = fields(6);
    if (frame.failed()) return false;
    frame.skip(1);
    m_info->m_height = frame.readBE16();
    m_info->m_width = frame.readBE16();
    m_info->m_components = frame.readU8();
    m_info->m_frameMarker = code;
    return true;
  }

  void readPayload(u8 code) {
    switch (code) {
      case 0xE0:
        return readAPP0();
      case 0xE1:
        return readAPP1();
      case 0xE2:
        if (m_body > 14 && bodyStartsWith("ICC_PROFILE", 12)) record(m_info->m_icc, 14);
        return;
      case 0xEB:
        if (m_body > 7 && bodyStartsWith("HELIOS", 7)) record(m_info->m_helios, 7);
        return;
      case 0xED:
        return readAPP13();
      case 0xF8:
        return readLSE();
      case 0xFE:
        if (const u8* first = header(1); first && first[0] == kIPTCTagMarker) record(m_info->m_iptc, 0);
        return;
      default:
        return;
    }
  }

  void readAPP0() {
    if (m_info->m_thumbnails.count != 0) return;
    if (bodyStartsWithName("JFIF")) {
      // Identifier, version, unit, two densities, thumbnail width and height.
      CByteReader jfif = fields(14);
      jfif.skip(5);
      if (jfif.readBE16() > 0x01FF || jfif.failed()) return;
      m_info->m_jfifUnit = jfif.readU8();
      m_info->m_jfifXDensity = jfif.readBE16();
      m_info->m_jfifYDensity = jfif.readBE16();
      const u8 width = jfif.readU8(), height = jfif.readU8();
      recordThumbnail(kjpegThumbnailRGB, width, height, 14);
    } else if (bodyStartsWithName("JFXX")) {
      const u8* jfxx = header(6);
      if (!jfxx) return;
      if (jfxx[5] == 0x10) {
        m_info->m_thumbnailKind = kjpegThumbnailJPEG;
        record(m_info->m_thumbnails, 6);
      } else if (jfxx[5] == 0x11 || jfxx[5] == 0x13) {
        if (!(jfxx = header(8))) return;
        recordThumbnail(jfxx[5] == 0x11 ? kjpegThumbnailPalette : kjpegThumbnailRGB, jfxx[6], jfxx[7], 8);
      }
    }
  }

  void recordThumbnail(tJPEGThumbnailKind kind, u8 width, u8 height, u32 from) {
    if (width == 0 || height == 0) return;
    m_info->m_thumbnailKind = kind;
    m_info->m_thumbnailWidth = width;
    m_info->m_thumbnailHeight = height;
    record(m_info->m_thumbnails, from);
  }

  void readAPP1() {
    if (bodyStartsWithName("Exif") && header(6)) {
      const bool first = m_info->m_exif.count == 0;
      record(m_info->m_exif, 6);
      if (first) readFirstExif();
    } else if (bodyStartsWith(kXMPIdentifier, kXMPIdentifierLength)) {
      const u8* zero = header(kXMPIdentifierLength + 1);
      record(m_info->m_xmp, kXMPIdentifierLength + (zero && zero[kXMPIdentifierLength] == 0 ? 1 : 0));
    }
  }

  // The only payload a scan reads whole: orientation and resolution are
  // wanted with every scan.
  void readFirstExif() {
    const u32 size = m_body - 6;
    std::unique_ptr<u8[]> payload = copyBody(m_body);
    if (payload) readExifInformation(payload.get() + 6, size, m_info);
  }

  // The segment's body, copied; null when it cannot be.
  std::unique_ptr<u8[]> copyBody(u32 count) {
    std::unique_ptr<u8[]> bytes(new (std::nothrow) u8[2 + count]);
    if (!bytes || !m_in.copy(2 + count, bytes.get())) return nullptr;
    std::memmove(bytes.get(), bytes.get() + 2, count);
    return bytes;
  }

  void readAPP13() {
    if (m_body > 9 && bodyStartsWith("Photoshop", 9)) {
      std::unique_ptr<u8[]> body = copyBody(m_body);
      if (!body) return;
      const u8* zero = static_cast<const u8*>(std::memchr(body.get(), 0, m_body));
      if (!zero) return;
      keepIdentification(body.get(), u32(zero - body.get()));
      record(m_info->m_photoshop, u32(zero - body.get()) + 1);
    } else if (bodyStartsWith("Storm", 6)) {
      keepIdentification(reinterpret_cast<const u8*>("Storm"), 5);
    }
  }

  void keepIdentification(const u8* identifier, u32 length) {
    if (m_info->m_identification[0] != 0) return;
    const u32 kept = std::min<u32>(length, sizeof m_info->m_identification - 1);
    std::memcpy(m_info->m_identification, identifier, kept);
    m_info->m_identification[kept] = 0;
  }

  // JPEG-LS oversize dimensions: height, then width, of `width` bytes each.
  void readLSE() {
    CByteReader lse = fields(2);
    const u8 id = lse.readU8(), width = lse.readU8();
    if (lse.failed() || id != kLSEOversizeID || width < 1 || width > 4) return;
    CByteReader sizes = fields(2 + 2 * u32(width));
    sizes.skip(2);
    const u32 height = u32(sizes.readBEN(width));
    const u32 across = u32(sizes.readBEN(width));
    if (sizes.failed()) return;
    m_state.lseHeight = height;
    m_state.lseWidth = across;
  }

  Source& m_in;
  CJPEGinfo* m_info;
  tScanState& m_state;
  u32 m_body = 0;
  u64 m_start = 0;
};

// Moves behind the next marker and sets its code: bytes up to an FF are
// skipped, and further FF bytes are fill bytes.
template <class Source>
bool nextMarker(Source& in, u8* code) {
  while (in.need(1) && *in.at() != 0xFF) in.skip(1);
  while (in.need(1) && *in.at() == 0xFF) in.skip(1);
  if (!in.need(1)) return false;
  *code = *in.at();
  return in.skip(1);
}

template <class Source>
int scanSegments(Source& in, CJPEGinfo* info) {
  info->reset();
  if (!in.need(2) || in.at()[0] != 0xFF || in.at()[1] != 0xD8 || !in.skip(2)) return kjpegReaderFailed;
  tScanState state;
  CSegmentReader<Source> segment(in, info, state);
  bool stepOk = true;
  u8 code = 0;
  while (stepOk) {
    stepOk = nextMarker(in, &code);
    if (!stepOk || code == kMarkerSOS || code == kMarkerEOI) break;
    if (code == 0xDC || code == 0xDD) {
      stepOk = in.skip(4);
    } else if (code == 0xDF) {
      stepOk = in.skip(3);
    } else if (isFrameMarker(code) || isSkippedSegment(code) || (code >= 0xE0 && code <= 0xE2) || code == 0xEB ||
               code == 0xED || code == 0xF8 || code == 0xFE) {
      stepOk = segment.read(code);
    }
  }
  if (info->m_height == 0) info->m_height = state.lseHeight;
  if (info->m_width == 0) info->m_width = state.lseWidth;
  const bool complete = stepOk && info->m_width != 0 && info->m_height != 0 && info->m_components != 0;
  return complete ? 0 : kjpegReaderFailed;
}

}  // namespace

int jpegGetInfo(const u8* data, u32 size, CJPEGinfo* info) {
  tMemorySource in(data, data ? size : 0);
  return scanSegments(in, info);
}

int jpegGetInfoDL(CDataLoading* loader, u8** cursor, CJPEGinfo* info) {
  tLoaderSource in(loader, cursor);
  return scanSegments(in, info);
}

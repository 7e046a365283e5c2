// The incremental XMP update of CPDFReader: a new document XMP packet is
// appended to the file with the catalog rewritten to name it (or in place
// of the catalog's present packet), a cross-reference section of the
// document's own form (a table or a cross-reference stream) and a trailer
// whose /Prev is the newest section before it. The file's earlier bytes
// are never touched, and a failure truncates the file back to its former
// length.
//
// Offsets are written as 32-bit signed decimal numbers, so an update that
// would place anything at 2^31 or beyond is refused before it writes.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "PDFReader.h"

struct CPDFReader::tUpdate {
  CXRefTrailer trailer;
  tPDFObjID catalog = 0;
  tPDFObjID metadata = 0;
  // The new object's number is the old /Size; the catalog is rewritten.
  bool newObject = false;
  std::string catalogObject;
  u64 fileSize = 0;
  u64 packetSize = 0;
  u32 catalogOffset = 0;
  u32 metadataOffset = 0;
  u32 xrefOffset = 0;
  // The cross-reference stream's object number.
  u32 xrefNumber = 0;
};

namespace {

// The line end behind the "stream" keyword: a carriage return alone there
// is not allowed (readers may take it for the data's first byte), so this
// one line ends with CR LF where all others end with CR.
constexpr char kStreamLineEnd[] = "\r\n";

// The number of bytes `value` needs, 1 to 8.
int byteWidth(u64 value) {
  int width = 1;
  while (width < 8 && value >= (u64(1) << (8 * width))) ++width;
  return width;
}

// Writes to a stream, counting where it stands; the first failed write
// fails every later one.
class CUpdateWriter {
 public:
  CUpdateWriter(IDataStream* stream, u64 position) : m_stream(stream), m_position(position) {}
  bool bytes(const void* data, u64 count) {
    m_ok = m_ok && CPDFObject::writeBytes(m_stream, data, count);
    m_position += count;
    return m_ok;
  }
  bool text(const std::string& text) { return bytes(text.data(), text.size()); }
  template <class... Args>
  bool format(const char* pattern, Args... args) {
    char line[160];
    const int length = std::snprintf(line, sizeof line, pattern, args...);
    return length > 0 && size_t(length) < sizeof line && bytes(line, u64(length));
  }
  u32 position() const { return u32(m_position); }
  bool ok() const { return m_ok; }

 private:
  IDataStream* m_stream;
  u64 m_position;
  bool m_ok = true;
};

// Puts `stream` back at `size`; a window of another stream (a file whose
// header does not start it) shrinks its base too, which a window itself
// never does.
void truncateStream(IDataStream* stream, u64 size) {
  stream->setSize(size);
  ISubDataStream* window = nullptr;
  if (comFailed(stream->QueryInterface(IID_ISubDataStream, reinterpret_cast<void**>(&window))) || !window) return;
  CInterfacePtr<IDataStream> base;
  unsigned long long offset = 0;
  if (window->getBaseDataStream(&base, &offset) == 0 && base) base->setSize(offset + size);
  window->Release();
}

}  // namespace

int CPDFReader::appendMetadataObject(const tPDFObjID& current, IDataStream* packet) {
  CPDFDocLock lock(getLock());
  if (!isInitialized() || m_updated || !packet) return 0;
  // The packet would have to be encrypted, which this update does not do.
  if (m_trailer.m_encrypt != 0 && m_encryptInfo.m_encryptMetadata) return 0;
  tUpdate update;
  update.trailer = m_trailer;
  update.catalog = m_trailer.m_root;
  u32 entries = 0;
  m_xrefList.countEntries(&entries);
  const u32 size = std::max<u32>(entries, m_trailer.m_size > 0 ? u32(m_trailer.m_size) : 0);
  if (size == 0 || size > u32(INT_MAX) - 2) return 0;
  update.newObject = current == 0;
  if (update.newObject) {
    update.metadata = pdfMakeObjID(size, 0);
    update.trailer.m_size = int32(size + 1);
  } else {
    // An object the tables do not cover would lie beyond /Size.
    if (pdfObjectNumber(current) == 0 || pdfObjectNumber(current) >= size) return 0;
    update.metadata = current;
    update.trailer.m_size = int32(size);
  }
  if (m_xrefStreamRead) {
    update.xrefNumber = u32(update.trailer.m_size);
    update.trailer.m_size += 1;
  }
  CInterfacePtr<IDataStream> stream;
  u32 previous = 0;
  if (!getOriginalDataStream(&stream) || !stream || !getLatestXRefOffset(&previous)) return 0;
  update.trailer.m_previous = int32(previous);
  if (update.newObject) {
    // Moved out of an object stream, the catalog's strings would need
    // their own encryption.
    const CXRefEntry* entry = xrefEntry(pdfObjectNumber(update.catalog));
    if (m_trailer.m_encrypt != 0 && (!entry || entry->m_type == 'o')) return 0;
    if (!getRootObjectWithMetadata(update.metadata, &update.catalogObject)) return 0;
  }
  if (stream->getSize(&update.fileSize) != 0 || packet->getSize(&update.packetSize) != 0 ||
      update.packetSize > 4294967294ull)
    return 0;
  // Everything written must lie below 2^31: the file, the catalog, the
  // packet and the section with its trailer (whose /ID is written in hex).
  const u64 sectionRoom = 1024 + 4 * u64(m_trailer.m_id1.getLength() + m_trailer.m_id2.getLength());
  if (update.fileSize + 1 + update.catalogObject.size() + update.packetSize + sectionRoom > u64(INT_MAX)) return 0;
  if (!writeUpdate(stream, packet, &update)) {
    truncateStream(stream, update.fileSize);
    return 0;
  }
  m_updated = true;
  return 1;
}

int CPDFReader::getRootObjectWithMetadata(const tPDFObjID& metadata, std::string* object) {
  CPDFDocLock lock(getLock());
  const tPDFObjID root = m_trailer.m_root;
  int found = 0;
  if (!gotoObject(root) || !startsWith("<<", 1, &found) || !found) return 0;
  skipBlanks(true);
  const u64 bodyStart = cursorOffset();
  int entries = 0;
  for (;; ++entries) {
    if (!startsWith(">>", 0, &found)) return 0;
    if (found) break;
    CPDFText key;
    // A second /Metadata would leave readers to choose between the two.
    if (!startsWith("/", 0, &found) || !found || !readName(&key) || key.equals("Metadata") || !skipValue()) return 0;
  }
  const u64 bodyEnd = cursorOffset();
  if (entries == 0) return 0;
  std::string body(bodyEnd - bodyStart, '\0');
  if (!moveCursor(bodyStart) || !read(body.data(), body.size())) return 0;
  char line[96];
  std::snprintf(line, sizeof line, "%d %d obj <<\r", int(pdfObjectNumber(root)), int(pdfGeneration(root)));
  *object = line + body;
  std::snprintf(line, sizeof line, " /Metadata %d %d R>>\rendobj\r", int(pdfObjectNumber(metadata)),
                int(pdfGeneration(metadata)));
  *object += line;
  return 1;
}

int CPDFReader::writeUpdate(IDataStream* stream, IDataStream* packet, tUpdate* update) {
  if (stream->setPos(update->fileSize) != 0) return 0;
  CUpdateWriter out(stream, update->fileSize);
  out.text("\r");
  if (update->newObject) {
    update->catalogOffset = out.position();
    out.text(update->catalogObject);
  }
  update->metadataOffset = out.position();
  out.format("%d %d obj <</Length %llu /Type/Metadata/Subtype/XML>>stream%s",
             int(pdfObjectNumber(update->metadata)), int(pdfGeneration(update->metadata)),
             static_cast<unsigned long long>(update->packetSize), kStreamLineEnd);
  if (!out.ok() || packet->setPos(0) != 0) return 0;
  unsigned char piece[4096];
  for (u64 left = update->packetSize; left > 0;) {
    const u64 count = std::min<u64>(left, sizeof piece);
    if (packet->read(piece, count) != 0 || !out.bytes(piece, count)) return 0;
    left -= count;
  }
  out.text("\rendstream\rendobj\r");
  update->xrefOffset = out.position();
  if (!out.ok()) return 0;
  if (!(m_xrefStreamRead ? writeXRefStream(stream, *update) : writeXRefTable(stream, *update))) return 0;
  CUpdateWriter end(stream, 0);
  return end.format("startxref\r%d\r%%%%EOF\r", int(update->xrefOffset));
}

int CPDFReader::writeXRefTable(IDataStream* stream, const tUpdate& update) {
  CUpdateWriter out(stream, update.xrefOffset);
  const auto entry = [&](tPDFObjID id, u32 offset) {
    CXRefEntry record;
    record.m_offset = offset;
    record.m_generation = pdfGeneration(id);
    record.m_type = 'n';
    return out.format("%d 1\r", int(pdfObjectNumber(id))) && record.writeObject(stream);
  };
  if (!out.text("xref\r") || (update.newObject && !entry(update.catalog, update.catalogOffset)) ||
      !entry(update.metadata, update.metadataOffset))
    return 0;
  CXRefTrailer trailer = update.trailer;
  return trailer.writeObject(stream, 1);
}

int CPDFReader::writeXRefStream(IDataStream* stream, const tUpdate& update) {
  struct tRow {
    u32 number;
    u32 offset;
    u32 generation;
  };
  std::vector<tRow> rows;
  if (update.newObject)
    rows.push_back({pdfObjectNumber(update.catalog), update.catalogOffset, pdfGeneration(update.catalog)});
  rows.push_back({pdfObjectNumber(update.metadata), update.metadataOffset, pdfGeneration(update.metadata)});
  rows.push_back({update.xrefNumber, update.xrefOffset, 0});
  u32 largestOffset = 0, largestGeneration = 0;
  for (const tRow& row : rows) {
    largestOffset = std::max(largestOffset, row.offset);
    largestGeneration = std::max(largestGeneration, row.generation);
  }
  const int offsetWidth = byteWidth(largestOffset), generationWidth = byteWidth(largestGeneration);
  std::string data, index;
  for (const tRow& row : rows) {
    data += char(1);
    for (int b = offsetWidth - 1; b >= 0; --b) data += char((u64(row.offset) >> (8 * b)) & 0xFF);
    for (int b = generationWidth - 1; b >= 0; --b) data += char((u64(row.generation) >> (8 * b)) & 0xFF);
    // Appended piece by piece: g++ 12 at -O3 warns (-Wrestrict) of the
    // temporary strings that one sum of them makes.
    if (!index.empty()) index += ' ';
    index += std::to_string(row.number);
    index += " 1";
  }
  CUpdateWriter out(stream, update.xrefOffset);
  out.format("%d 0 obj\r<</Type /XRef\r/Length %d\r", int(update.xrefNumber), int(data.size()));
  out.text("/Index [" + index + "]\r");
  out.format("/W [1 %d %d]\r", offsetWidth, generationWidth);
  CXRefTrailer trailer = update.trailer;
  if (!out.ok() || !trailer.writeObject(stream, 0)) return 0;
  CUpdateWriter rest(stream, 0);
  return rest.text(std::string(">>\rstream") + kStreamLineEnd) && rest.text(data) && rest.text("\rendstream\rendobj\r");
}

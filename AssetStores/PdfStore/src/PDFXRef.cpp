// The document reader's cross-reference sections and trailers (see
// PDFDoc.h): "startxref" in the file's last buffer-full, the classic
// sections of the Prev chain newest first, and the trailer dictionaries.

#include <algorithm>
#include <cstring>
#include <set>

#include "PDFDoc.h"

namespace {

// The trailer record being filled, and whether only Size is wanted.
struct tTrailerRefCon {
  CXRefTrailer* trailer;
  int sizeOnly;
  bool sizeGiven;
};

// The two identifiers of ID.
int readIDArray(CPDFDoc* doc, CXRefTrailer* trailer) {
  int found = 0;
  if (!doc->startsWith("[", 1, &found)) return 0;
  if (!found) {
    tPDFObjID id = 0;
    if (!doc->readObjectID(&id, nullptr)) return 0;
    const CPDFPos back = doc->getPos();
    const int result = doc->gotoObject(id) && readIDArray(doc, trailer);
    return doc->setPos(back) && result;
  }
  return doc->readByteString(false, &trailer->m_id1) && doc->readByteString(false, &trailer->m_id2);
}

}  // namespace

int CPDFDoc::getLatestXRefOffset(u32* offset) const {
  *offset = m_latestXRefOffset;
  return 1;
}

int CPDFDoc::readXRefStartPos(u32* offset) {
  unsigned long long size = 0;
  static constexpr char kMarker[] = "startxref";
  const unsigned length = sizeof kMarker - 1;
  if (!CDataLoading::getSize(&size) || size <= length) return 0;
  const u64 window = std::min<u64>(size, kBufferSize);
  if (!CDataLoading::setPos(size - window, &m_cursor) || !loadData(&m_cursor, unsigned(window))) return 0;
  for (u64 i = window - length; i >= 1; --i) {
    if (std::memcmp(m_cursor + i, kMarker, length) == 0) {
      m_cursor += i + length;
      return readULong(offset);
    }
  }
  return 0;
}

int CPDFDoc::readXRef() {
  if (!readXRefStartPos(&m_latestXRefOffset)) return 0;
  int found = 0;
  if (!CDataLoading::setPos(m_latestXRefOffset, &m_cursor) || !startsWith("xref", 0, &found)) return 0;
  if (!found) return readXRefStream(getPos(), &m_trailer);

  // The newest trailer's Size makes the table.
  CXRefTrailer newest;
  if (!skipBehind("trailer") || !readTrailer(&newest, 1) || newest.m_size <= 0 || u32(newest.m_size) > kMaxObjects ||
      !m_xrefList.newList(u32(newest.m_size)))
    return 0;
  u32 size = u32(newest.m_size);
  std::set<u32> visited;
  bool first = true;
  for (u32 offset = m_latestXRefOffset;;) {
    // A Prev chain that comes back to a section it read loops.
    if (!visited.insert(offset).second || !readXRefSection(offset, &size)) break;
    CXRefTrailer trailer;
    if (!readTrailer(&trailer, 0)) break;
    if (trailer.m_xrefStreamOffset != 0) break;  // hybrid files: their stream is not read yet
    if (first) m_trailer = trailer;
    first = false;
    if (trailer.m_size > 0) size = u32(trailer.m_size);
    if (trailer.m_previous <= 0) return 1;
    offset = u32(trailer.m_previous);
  }
  m_xrefList.disposeList();
  return 0;
}

int CPDFDoc::readXRefSection(u32 offset, u32* size) {
  int found = 0;
  if (!CDataLoading::setPos(offset, &m_cursor) || !startsWith("xref", 1, &found) || !found) return 0;
  for (;;) {
    if (!startsWith("trailer", 1, &found)) return 0;
    if (found) return 1;
    u32 first = 0, count = 0;
    if (!readULong(&first) || !readULong(&count) || first >= *size) return 0;
    if (u64(first) + count > kMaxObjects) return 0;
    *size = std::max(*size, first + count);
    u32 entries = 0;
    if (!m_xrefList.countEntries(&entries) || (entries < first + count && !m_xrefList.resizeList(first + count)))
      return 0;
    if (!readXRefSubsection(first, count)) return 0;
  }
}

int CPDFDoc::readXRefSubsection(u32 first, u32 count) {
  for (u32 i = 0, number = first; i < count; ++i, ++number) {
    u32 offset = 0, generation = 0;
    CPDFText keyword;
    if (!readULong(&offset) || !readULong(&generation) || !readText(&keyword)) return 0;
    const unsigned char type = keyword.getDataPtr()[0];
    if (type != 'f' && type != 'n') return 0;
    // A subsection that wrongly starts at 1 with the free head.
    if (number == 1 && i == 0 && offset == 0 && generation == 65535 && type == 'f') number = 0;
    CXRefEntry& entry = m_xrefList[number];
    // Sections are read newest first: the newest definition wins.
    if (entry.m_offset != 0 || entry.m_objStreamNumber != 0) continue;
    entry.m_type = char(type);
    entry.m_offset = offset;
    entry.m_generation = generation & 0xFFFF;
  }
  return 1;
}

int CPDFDoc::readXRefStream(const CPDFPos&, CXRefTrailer*) { return 0; }

int CPDFDoc::readTrailerProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more) {
  tTrailerRefCon* state = static_cast<tTrailerRefCon*>(refcon);
  CXRefTrailer* trailer = state->trailer;
  u32 number = 0;
  if (key.equals("Size") || key.equals("Prev") || key.equals("XRefStm")) {
    // Offsets and counts above 31 bits do not fit the record's fields.
    if (!doc->readULong(&number) || number > 0x7FFFFFFFu) return 0;
    if (key.equals("Size")) {
      trailer->m_size = int32(number);
      state->sizeGiven = true;
      if (state->sizeOnly) *more = false;
    } else if (key.equals("Prev")) {
      trailer->m_previous = int32(number);
    } else if (!state->sizeOnly) {
      trailer->m_xrefStreamOffset = int32(number);
    }
    return 1;
  }
  if (state->sizeOnly) return 1;
  if (key.equals("Root")) return doc->readObjectID(&trailer->m_root, nullptr);
  if (key.equals("Info")) return doc->readObjectID(&trailer->m_info, nullptr);
  if (key.equals("Encrypt")) return doc->readObjectID(&trailer->m_encrypt, nullptr);
  if (key.equals("ID")) return readIDArray(doc, trailer);
  return 1;
}

int CPDFDoc::readTrailer(CXRefTrailer* trailer, int sizeOnly) {
  trailer->init();
  tTrailerRefCon state{trailer, sizeOnly, false};
  if (!parseDictionary(readTrailerProc, &state)) return 0;
  if (trailer->m_previous == 0 || (state.sizeGiven && (sizeOnly || trailer->m_root != 0))) return 1;
  const CPDFPos back = getPos();
  const int result = fillTrailerFromPrevious(trailer, sizeOnly);
  return setPos(back) && result;
}

int CPDFDoc::fillTrailerFromPrevious(CXRefTrailer* trailer, int sizeOnly) {
  std::set<u32> visited;
  for (u32 offset = u32(trailer->m_previous); offset != 0;) {
    int found = 0;
    if (!visited.insert(offset).second) return 0;
    if (!CDataLoading::setPos(offset, &m_cursor) || !startsWith("xref", 0, &found)) return 0;
    if (!found) return 1;  // an older cross-reference stream: the record stays as it is
    CXRefTrailer older;
    tTrailerRefCon state{&older, sizeOnly, false};
    older.init();
    if (!skipBehind("trailer") || !parseDictionary(readTrailerProc, &state)) return 0;
    if (trailer->m_size == 0) trailer->m_size = older.m_size;
    if (!sizeOnly && trailer->m_root == 0) trailer->m_root = older.m_root;
    if (!sizeOnly && trailer->m_info == 0) trailer->m_info = older.m_info;
    if (trailer->m_size != 0 && (sizeOnly || trailer->m_root != 0)) return 1;
    offset = u32(older.m_previous);
  }
  return 1;
}

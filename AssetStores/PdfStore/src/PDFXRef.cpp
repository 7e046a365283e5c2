// The document reader's cross-reference sections and trailers (see
// PDFDoc.h): "startxref" in the file's last buffer-full, the sections of
// the Prev chain newest first (classic tables, with the cross-reference
// stream a hybrid file's XRefStm names, and cross-reference streams), and
// the trailer dictionaries.

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "CByteReader.h"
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
  if (!moveToFile(size - window) || !loadData(&m_cursor, unsigned(window))) return 0;
  for (u64 i = window - length; i >= 1; --i) {
    if (std::memcmp(m_cursor + i, kMarker, length) == 0) {
      m_cursor += i + length;
      return readULong(offset);
    }
  }
  return 0;
}

int CPDFDoc::readXRef() {
  if (!readXRefStartPos(&m_latestXRefOffset)) {
    unsigned long long size = 0;
    CDataLoading::getSize(&size);
    m_damage = tDamage::kNoCrossReferenceStart;
    m_damagedAt = m_headerOffset + size;
    return 0;
  }
  m_sectionOffset = m_latestXRefOffset;
  int classic = 0;
  if (!moveToFile(m_latestXRefOffset) || !startsWith("xref", 0, &classic)) return 0;
  // A classic newest section's trailer gives the table its size; a
  // cross-reference stream makes the table itself.
  CXRefTrailer newest;
  if (classic && (!skipBehind("trailer") || !readTrailer(&newest, 1) || newest.m_size <= 0 ||
                  u32(newest.m_size) > kMaxObjects || !m_xrefList.newList(u32(newest.m_size))))
    return 0;
  if (readXRefChain(m_latestXRefOffset, u32(newest.m_size))) {
    m_xrefStreamRead = !classic;
    return 1;
  }
  m_xrefList.disposeList();
  return 0;
}

int CPDFDoc::readXRefChain(u32 offset, u32 size) {
  // A Prev chain or XRefStm link that comes back to a section it read
  // loops.
  std::set<u32> visited;
  for (bool newest = true;; newest = false) {
    int classic = 0;
    CXRefTrailer trailer;
    m_sectionOffset = offset;
    if (!visited.insert(offset).second || !moveToFile(offset) || !startsWith("xref", 0, &classic)) return 0;
    if (classic) {
      if (size == 0) m_xrefList.countEntries(&size);
      if (!readXRefSection(offset, &size) || !readTrailer(&trailer, 0)) return 0;
      // A hybrid file lists further objects in the stream XRefStm names.
      const u32 stream = u32(trailer.m_xrefStreamOffset);
      if (stream != 0) m_sectionOffset = stream;
      if (stream != 0 && (!visited.insert(stream).second || !readXRefStream(CPDFPos(0, 0, stream, 0), nullptr)))
        return 0;
      if (trailer.m_size > 0) size = u32(trailer.m_size);
    } else if (!readXRefStream(CPDFPos(0, 0, offset, 0), &trailer)) {
      return 0;
    }
    if (newest) m_trailer = trailer;
    if (trailer.m_previous <= 0) return 1;
    offset = u32(trailer.m_previous);
  }
}

int CPDFDoc::readXRefSection(u32 offset, u32* size) {
  int found = 0;
  if (!moveToFile(offset) || !startsWith("xref", 1, &found) || !found) return 0;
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

namespace {

// An array of unsigned numbers, given directly or by reference.
int readNumberArray(CPDFDoc* doc, std::vector<u32>* values) {
  int found = 0;
  if (!doc->startsWith("[", 1, &found)) return 0;
  if (!found) return doc->followReference([&] { return readNumberArray(doc, values); });
  for (;;) {
    if (!doc->startsWith("]", 1, &found)) return 0;
    if (found) return 1;
    u32 value = 0;
    if (!doc->readULong(&value)) return 0;
    values->push_back(value);
  }
}

// The array under `key` of the dictionary at `dictionary`; *given false
// when the key is absent.
int readDictNumbers(CPDFDoc* doc, const CPDFPos& dictionary, const char* key, std::vector<u32>* values,
                    bool* given) {
  int found = 0;
  if (!doc->findDictEntry(dictionary, key, &found)) return 0;
  *given = found != 0;
  return !found || readNumberArray(doc, values);
}

// One field of a cross-reference stream entry: a big-endian number of
// `width` bytes, kept in 32 bits.
u32 readEntryField(CByteReader* entries, u32 width) {
  u32 value = 0;
  for (u32 i = 0; i < width; ++i) value = value << 8 | entries->readU8();
  return value;
}

}  // namespace

int CPDFDoc::readXRefStream(const CPDFPos& position, CXRefTrailer* trailer) {
  CPDFDocLock lock(m_lock);
  int found = 0;
  u32 number = 0, generation = 0;
  if (!setPos(position) || !startsWith("<<", 0, &found)) return 0;
  if (!found && (!readULong(&number) || !readULong(&generation) || !startsWith("obj", 1, &found) || !found))
    return 0;
  const tPDFObjID id = pdfMakeObjID(number, generation);
  m_currentObjID = id;
  const CPDFPos dictionary = getPos();
  CXRefTrailer own;
  if (!trailer) trailer = &own;
  u32 entries = 0;
  const bool tableExists = m_xrefList.countEntries(&entries) && entries > 0;
  if (trailer != &own || !tableExists) {
    if (!setPos(dictionary) || !readTrailer(trailer, trailer == &own)) return 0;
  }
  if (!tableExists &&
      (trailer->m_size <= 0 || u32(trailer->m_size) > kMaxObjects || !m_xrefList.newList(u32(trailer->m_size))))
    return 0;

  std::vector<u32> widths, index;
  bool given = false;
  if (!readDictNumbers(this, dictionary, "W", &widths, &given) || !given) return 0;
  if (!readDictNumbers(this, dictionary, "Index", &index, &given)) return 0;
  if (!given) {
    // Without Index the stream's own Size names the objects 0 to Size - 1.
    u32 size = 0;
    if (!findDictEntry(dictionary, "Size", &found) || !found || !readULong(&size)) return 0;
    index = {0, size};
  }
  CPDFStream stream;
  if (!readStreamPos(dictionary, id, &stream, nullptr) || !stream.getStreamType().equals("XRef")) return 0;
  for (u32 width : widths) stream.addWListEntry(width);
  for (size_t i = 0; i + 1 < index.size(); i += 2) stream.addIndexListEntry(tXRefIndex{index[i], index[i + 1]});
  return readXRefStreamEntries(&stream);
}

int CPDFDoc::readXRefStreamEntries(CPDFStream* stream) {
  const CWList& widths = stream->getWList();
  const u64 width = widths.getSum();
  const u32 fields = widths.count();
  // Entries of no bytes would never end the walk.
  if (width == 0) return 0;
  const u32 typeWidth = widths[0];
  const u32 secondWidth = fields > 1 ? widths[1] : 0;
  const u32 thirdWidth = fields > 2 ? widths[2] : 0;
  u32 tableSize = 0;
  m_xrefList.countEntries(&tableSize);
  const unsigned char* data = stream->getDataPtr();
  CByteReader entries(data, data ? stream->getSize() : 0);
  int result = 1;
  const CIndexList& index = stream->getIndexList();
  for (u32 i = 0; i < index.count() && result; ++i) {
    for (u64 k = 0; k < index[i].count && entries.left() >= width; ++k) {
      const u64 number = u64(index[i].first) + k;
      const u32 type = typeWidth ? readEntryField(&entries, typeWidth) : 1;
      const u32 second = readEntryField(&entries, secondWidth);
      const u32 third = readEntryField(&entries, thirdWidth);
      entries.skip(width - typeWidth - secondWidth - thirdWidth);
      if (type > 2) continue;  // other types are ignored
      // Free and compressed entries need all three fields, entries in use
      // the first two.
      if (fields < (type == 1 ? 2u : 3u)) {
        result = 0;
        break;
      }
      if (number >= tableSize) continue;
      CXRefEntry& entry = m_xrefList[u32(number)];
      if (entry.m_offset != 0 || entry.m_objStreamNumber != 0) continue;
      entry.m_type = type == 0 ? 'f' : type == 1 ? 'n' : 'o';
      if (type == 2) {
        entry.m_objStreamNumber = second;
        entry.m_objStreamIndex = third;
      } else {
        entry.m_offset = second;
        entry.m_generation = type == 1 ? third & 0xFFFF : third;
      }
    }
  }
  stream->releaseDataPtr();
  return result && entries.ok();
}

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
    if (!moveToFile(offset) || !startsWith("xref", 0, &found)) return 0;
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

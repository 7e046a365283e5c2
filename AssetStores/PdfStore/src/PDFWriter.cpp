// CPDFWriter (PDFWriter.h): selecting the objects of a page, copying them
// with new numbers, and the two products. Relies on the document reader
// for every read, on the object model for the written forms of names,
// strings, rectangles, cross-reference tables and trailers.

#include "PDFWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>

#include "IDataStream.h"
#include "PDFReader.h"
#include "PDFUtils.h"
#include "uerErrors.h"

namespace {

// Keys whose values a copied page never needs: document-level structures,
// links into other pages, and the attributes the writer resolves itself.
constexpr const char* g_szExcludeKeys[] = {"StructTreeRoot", "PageMode", "NonFullScreenPageMode", "OpenAction",
                                           "Threads", "Outlines", "Dest", "Rotate", "MediaBox", "CropBox",
                                           "AcroForm", "Names", "Dests"};
// Keys excluded on pages only: article beads point into threads.
constexpr const char* g_szPageExcludeKeys[] = {"B"};

int writeText(IDataStream* out, const char* text) { return CPDFObject::writeChars(out, text); }

// A value delimiter that stands alone: it begins no value.
bool isLoneDelimiter(unsigned char byte) {
  return byte == ')' || byte == '>' || byte == ']' || byte == '{' || byte == '}';
}

bool isNumberStart(unsigned char byte) {
  return (byte >= '0' && byte <= '9') || byte == '-' || byte == '+' || byte == '.';
}

// Empties `out` after a failed product, so that nothing half-written stays.
int discard(IDataStream* out) {
  out->setSize(0);
  out->setPos(0);
  return 0;
}

}  // namespace

CPDFWriter::~CPDFWriter() {
  if (m_imageReader) m_imageReader->ExternalRelease();
}

// Creates the second reader on first use and keeps it for later calls. The writer holds one
// reference until its destructor, and each successful call adds one that the caller has to
// release. After a failure nothing is kept, so the next call tries again.
CPDFReader* CPDFWriter::imageReader() {
  CCthLockGuard<CCthSimpleLock> guard(m_imageReaderLock);
  if (!guard.locked()) return nullptr;
  if (!m_imageReader) {
    CInterfacePtr<IAssetAccess> asset;
    if (!getAssetAccess(&asset) || !asset) return nullptr;
    CPDFReader* const reader = new (std::nothrow) CPDFReader;
    if (!reader) {
      uerNoError(1000);
      return nullptr;
    }
    if (reader->initialize(asset, 0) != 1) {
      reader->ExternalRelease();
      return nullptr;
    }
    m_imageReader = reader;
  }
  m_imageReader->ExternalAddRef();
  return m_imageReader;
}

bool CPDFWriter::excludeKey(const CPDFText& key, bool page) {
  for (const char* excluded : g_szExcludeKeys)
    if (key.equals(excluded)) return true;
  if (page)
    for (const char* excluded : g_szPageExcludeKeys)
      if (key.equals(excluded)) return true;
  return false;
}

// Finds the map entry of a source object, or null when the number lies outside the map. In a merge
// both sources share one map: with 100 entries of the first document as offset, object 7 of the
// second is at index 107. The 64-bit sum keeps a huge number from wrapping back into the map.
CXRefEntry* CPDFWriter::mapEntry(CXRefList& map, u32 number) {
  u32 count = 0;
  map.countEntries(&count);
  const u64 index = u64(number) + map.getIndexOffset();
  return index < count ? &map[u32(index)] : nullptr;
}

const CXRefEntry* CPDFWriter::mapEntry(const CXRefList& map, u32 number) {
  return mapEntry(const_cast<CXRefList&>(map), number);
}

// ---- Pages

int CPDFWriter::getPageObjectID(unsigned page, unsigned long long* id) {
  return static_cast<const CPDFWriter*>(this)->getPageObjectID(page, id);
}

// Pages count from 1 here and from 0 in getIndPageID, hence the test for 0 before the subtraction.
int CPDFWriter::getPageObjectID(unsigned page, unsigned long long* id) const {
  tPDFObjID found = 0;
  if (page == 0 || !getIndPageID(page - 1, &found)) return 0;
  *id = found;
  return 1;
}

int CPDFWriter::getPageIndexFromObjectID(const unsigned long long& id, unsigned* page) const {
  const auto found = std::find(m_pages.begin(), m_pages.end(), id);
  if (found == m_pages.end()) return 0;
  *page = unsigned(found - m_pages.begin()) + 1;
  return 1;
}

// ---- Selection

int CPDFWriter::readSubObjectIDs(bool page, std::vector<tPDFObjID>* ids, CPDFText* type) {
  CPDFDocLock lock(getLock());
  if (type) type->setLength(0);
  return collectValue(page, ids, type);
}

// Walks one value at the cursor and appends the references in it without following them.
// Duplicates may be appended; getNewObjectIndexes drops them. Nested values get a null type, so
// only the Type of the outermost dictionary is reported.
int CPDFWriter::collectValue(bool page, std::vector<tPDFObjID>* ids, CPDFText* type) {
  CNesting nesting(this);
  if (!nesting.allowed()) return 0;
  skipBlanks(true);
  unsigned char byte = 0;
  int found = 0;
  if (!peekByte(&byte)) return 0;
  if (byte == '<' && startsWith("<<", 1, &found) && found) return collectDictionary(page, ids, type);
  if (byte == '[') {
    ++m_cursor;
    for (;;) {
      if (!startsWith("]", 1, &found)) return 0;
      if (found) return 1;
      if (!collectValue(page, ids, nullptr)) return 0;
    }
  }
  if (isNumberStart(byte)) {
    int null = 0, reference = 0;
    u32 number = 0, generation = 0;
    if (readObjectReference(&null, &reference, &number, &generation) && reference) {
      ids->push_back(pdfMakeObjID(number, generation));
      return 1;
    }
  }
  // Stepping over a stray delimiter lets the walk of an enclosing array go on behind it.
  // writeValue drops the same byte, so selecting and writing read the source alike.
  if (isLoneDelimiter(byte)) {
    ++m_cursor;
    return 1;
  }
  return skipValue();
}

int CPDFWriter::collectDictionary(bool page, std::vector<tPDFObjID>* ids, CPDFText* type) {
  for (int found = 0;;) {
    if (!startsWith(">>", 1, &found)) return 0;
    if (found) return 1;
    CPDFText key;
    if (!startsWith("/", 0, &found) || !found || !readName(&key)) return 0;
    // Objects used only by entries that writeDictionary drops must not be selected, so both use
    // excludeKey. Parent and Pages are skipped here in addition, because following them would
    // climb into the page tree and pull in the other pages; writeDictionary still writes these
    // keys.
    if (excludeKey(key, page) || key.equals("Parent") || key.equals("Pages")) {
      if (!skipValue()) return 0;
    } else if (type && key.equals("Type") && startsWith("/", 0, &found) && found) {
      if (!readName(type)) return 0;
    } else if (!collectValue(page, ids, nullptr)) {
      return 0;
    }
  }
}

// Numbers each object reachable from `id` and puts it on m_selected for writeSelected. A nonzero
// m_newNumber marks an object as visited, which ends cycles and repeated references and also stops
// the walk at page-tree nodes that getNewIndexes has numbered beforehand.
int CPDFWriter::getNewObjectIndexes(const unsigned long long& id, CXRefList* map, unsigned* next) {
  CPDFDocLock lock(getLock());
  // Depth first, in the order a recursive walk would number the objects,
  // with the objects still to visit on a list of their own.
  std::vector<tPDFObjID> pending{id};
  std::vector<tPDFObjID> references;
  while (!pending.empty()) {
    const tPDFObjID current = pending.back();
    pending.pop_back();
    const u32 number = pdfObjectNumber(current);
    const CXRefEntry* source = xrefEntry(number);
    CXRefEntry* entry = mapEntry(*map, number);
    // References to free or missing objects are left alone.
    if (!source || source->m_type == 'f' || !entry) continue;
    if (entry->m_newNumber) continue;
    CPDFText type;
    references.clear();
    if (!gotoObject(current) || !readSubObjectIDs(false, &references, &type)) return 0;
    const bool isPage = type.equals("Page");
    if (isPage) {
      // Only the first page reached since m_pageEntered was cleared is selected. Another page,
      // reached for instance through an annotation, gets no number here, and a reference to it is
      // written as object 0 unless it has a number by then.
      if (m_pageEntered) continue;
      m_pageEntered = true;
      // That the object is a page is known only after the first reading, so its references are
      // gathered again under the page rules. Inherited Resources are added separately, because the
      // walk skips Parent and would never reach them.
      references.clear();
      if (!gotoObject(current) || !readSubObjectIDs(true, &references, nullptr) ||
          !collectInheritedResources(current, &references))
        return 0;
    }
    // Strings in an encrypted file are enciphered under their object's number and generation, so
    // both are kept. Otherwise objects are renumbered without gaps and with generation 0.
    if (isCrypted()) {
      entry->m_newNumber = number;
      entry->m_generation = pdfGeneration(current);
    } else {
      entry->m_newNumber = *next;
      entry->m_generation = 0;
    }
    ++*next;
    m_selected.push_back(current);
    // Pushed in reverse, so that the first reference is popped first: with references to 5 and 7,
    // object 5 and everything below it is numbered before 7.
    for (auto reference = references.rbegin(); reference != references.rend(); ++reference)
      pending.push_back(*reference);
  }
  return 1;
}

// Climbs from the page through Parent and stops at the nearest node that has Resources, leaving
// the position of their value in `info`. Reaching the top without any is a success with
// m_resourcesInherited false. A Parent chain that loops or is deeper than the nesting limit fails.
int CPDFWriter::findInheritedResources(const tPDFObjID& page, CPDFPageInfo* info) {
  info->m_resourcesInherited = false;
  std::set<tPDFObjID> visited;
  tPDFObjID node = page;
  for (unsigned level = 0; level <= kMaxNesting; ++level) {
    int found = 0;
    if (!visited.insert(node).second || !gotoObject(node) || !findDictEntry(getPos(), "Resources", &found)) return 0;
    if (found) {
      // The page's own Resources are copied with the page.
      info->m_resourcesInherited = node != page;
      info->m_resources = getPos();
      return 1;
    }
    // The search for Resources has moved the cursor, so the node is entered again before Parent is
    // looked up.
    if (!gotoObject(node) || !findDictEntry(getPos(), "Parent", &found)) return 0;
    if (!found) return 1;
    if (!readObjectID(&node, nullptr)) return 0;
  }
  return 0;
}

int CPDFWriter::collectInheritedResources(const tPDFObjID& page, std::vector<tPDFObjID>* ids) {
  CPDFPageInfo info;
  if (!findInheritedResources(page, &info)) return 0;
  return !info.m_resourcesInherited || (setPos(info.m_resources) && collectValue(false, ids, nullptr));
}

// Fills the map for a one-page document. Without encryption the new root is object 1 and numbering
// goes on from 2 with the page, the catalog, Info and Encrypt, each followed by what it reaches.
// *count ends one above the last number given: with five objects selected they are 2 to 6 and
// *count is 7, which becomes the trailer's size.
int CPDFWriter::getNewIndexes(const unsigned long long& page, CXRefList* map, unsigned* count) {
  CPDFDocLock lock(getLock());
  int found = 0;
  tPDFObjID rootPages = 0, parent = 0;
  if (!gotoObject(m_trailer.m_root) || !findDictEntry(getPos(), "Pages", &found) || !found ||
      !readObjectID(&rootPages, nullptr))
    return 0;
  if (!gotoObject(page) || !findDictEntry(getPos(), "Parent", &found) || !found || !readObjectID(&parent, nullptr))
    return 0;
  CXRefEntry* root = mapEntry(*map, pdfObjectNumber(rootPages));
  CXRefEntry* parentEntry = mapEntry(*map, pdfObjectNumber(parent));
  if (!root || !parentEntry) return 0;
  // The page, the catalog and the trailer's dictionaries must be written
  // themselves: one that is also a node mapped onto the new root would be
  // lost in it.
  for (const tPDFObjID& own : {tPDFObjID(page), m_trailer.m_root, m_trailer.m_info, m_trailer.m_encrypt}) {
    const u32 number = pdfObjectNumber(own);
    if (own && (number == pdfObjectNumber(rootPages) || number == pdfObjectNumber(parent))) return 0;
  }
  // The new root stands in for every page-tree node the page reaches: it
  // is written at once and never copied.
  for (CXRefEntry* node : {root, parentEntry}) {
    // Root and parent are the same entry when the page hangs directly below the root; setting it
    // twice does no harm. The type 'n' keeps writeObject from copying these nodes, and the nonzero
    // number keeps the selection from entering them.
    node->m_newNumber = isCrypted() ? pdfObjectNumber(rootPages) : 1;
    node->m_generation = isCrypted() ? pdfGeneration(rootPages) : 0;
    node->m_type = 'n';
  }
  unsigned next = 2;
  m_pageEntered = false;
  if (!getNewObjectIndexes(page, map, &next) || !getNewObjectIndexes(m_trailer.m_root, map, &next)) return 0;
  if (m_trailer.m_info && !getNewObjectIndexes(m_trailer.m_info, map, &next)) return 0;
  if (m_trailer.m_encrypt && !getNewObjectIndexes(m_trailer.m_encrypt, map, &next)) return 0;
  *count = next;
  return 1;
}

// ---- Copying

int CPDFWriter::writeReference(u32 number, const CXRefList& map, IDataStream* out) {
  const CXRefEntry* entry = mapEntry(map, number);
  // An object that was not selected becomes object 0, which reads as null.
  // The map keeps an encrypted source's numbers, and gives a page-tree node
  // that stands in the new root the root's number.
  const u32 newNumber = entry ? entry->m_newNumber : 0;
  const u32 newGeneration = entry && newNumber ? entry->m_generation : 0;
  char text[48];
  snprintf(text, sizeof text, "%u %u R", newNumber, newGeneration);
  return writeText(out, text);
}

int CPDFWriter::writeString(IDataStream* out) {
  CPDFText text;
  if (!readByteString(false, &text)) return 0;
  // Strings inside object streams were decrypted with their stream; in an
  // encrypted output they stand alone and are encrypted again under the
  // object's own (kept) number.
  if (isCrypted() && m_inObjStream && !encryptStringForWrite(&text, m_currentObjID)) return 0;
  return text.writeObjectData(out);
}

// Copies the value at the cursor with its references renumbered. `lineMode` asks for a line end
// behind the value; a dictionary gets one in either case. *written becomes false only for a stray
// delimiter, which is dropped.
int CPDFWriter::writeValue(bool page, const CPDFPageInfo* info, const CXRefList& map, IDataStream* out, int lineMode,
                           bool* written) {
  CNesting nesting(this);
  if (!nesting.allowed()) return 0;
  if (written) *written = true;
  skipBlanks(true);
  unsigned char byte = 0;
  int found = 0;
  if (!peekByte(&byte)) return 0;
  if (byte == '<' && startsWith("<<", 1, &found) && found)
    return writeDictionary(page, info, map, out) && writeText(out, kPDFLineEnd);
  int result = 0;
  if (byte == '[') {
    ++m_cursor;
    result = writeArray(page, map, out);
  } else if (byte == '/') {
    CPDFText name;
    result = readName(&name) && name.writeObjectData(out);
  } else if (byte == '(' || byte == '<') {
    // "<<" was tried above, so a single '<' can only begin a hexadecimal string here.
    result = writeString(out);
  } else if (isLoneDelimiter(byte)) {
    ++m_cursor;
    if (written) *written = false;
    return 1;
  } else {
    int null = 0, reference = 0;
    u32 number = 0, generation = 0;
    if (isNumberStart(byte) && readObjectReference(&null, &reference, &number, &generation) && reference) {
      result = writeReference(number, map, out);
    } else {
      // Whatever is left, such as a plain number, true, false or null, is copied as the token it
      // is.
      CPDFText token;
      result = readText(&token) && token.writeObjectData(out);
    }
  }
  return result && (!lineMode || writeText(out, kPDFLineEnd));
}

int CPDFWriter::writeArray(bool page, const CXRefList& map, IDataStream* out) {
  if (!writeText(out, "[")) return 0;
  // Counts only values that were written, so a dropped delimiter adds neither a separator nor a
  // place on the line. The 15th value is followed by a line end, the others by a space.
  unsigned values = 0;
  for (int found = 0;;) {
    if (!startsWith("]", 1, &found)) return 0;
    if (found) return writeText(out, "]");
    bool written = false;
    if (!writeValue(page, nullptr, map, out, 0, &written)) return 0;
    // At most 15 values on a line.
    if (written && !writeText(out, ++values % 15 == 0 ? kPDFLineEnd : " ")) return 0;
  }
}

int CPDFWriter::writeInheritedEntries(CPDFInheritableInfo* boxes, IDataStream* out) {
  if (boxes->m_mediaBoxGiven && !boxes->m_mediaBox.writeDictEntry("MediaBox", 1, out)) return 0;
  if (boxes->m_cropBoxGiven && !boxes->m_cropBox.writeDictEntry("CropBox", 1, out)) return 0;
  // Rotation is kept in quarter turns, so 3 is written as 270. No entry is needed for 0, which is
  // the default in PDF.
  if (!boxes->m_rotateGiven || boxes->m_rotate == 0) return 1;
  char text[32];
  snprintf(text, sizeof text, "/Rotate %d\r", int(boxes->m_rotate * 90));
  return writeText(out, text);
}

// Writes the dictionary behind an opening "<<" that the caller has taken. `info` is given only for
// the outermost dictionary of a page object, as nested values get null; a Parent key deeper inside
// is therefore never replaced. `page` is handed down, so the page-only exclusions hold at every
// depth, as they do during selection.
int CPDFWriter::writeDictionary(bool page, const CPDFPageInfo* info, const CXRefList& map, IDataStream* out) {
  if (!writeText(out, "<<\r")) return 0;
  bool ownResources = false;
  for (int found = 0;;) {
    if (!startsWith(">>", 1, &found)) return 0;
    if (found) break;
    CPDFText key;
    if (!startsWith("/", 0, &found) || !found || !readName(&key)) return 0;
    if (excludeKey(key, page)) {
      if (!skipValue()) return 0;
      continue;
    }
    ownResources = ownResources || key.equals("Resources");
    if (!key.writeObjectData(out) || !writeText(out, " ")) return 0;
    // Set when a merged document is written, where each page hangs below the new object 1. The
    // source's reference is skipped and not looked up in the map.
    if (info && info->m_parentID && key.equals("Parent")) {
      char text[48];
      snprintf(text, sizeof text, "%u %u R\r", pdfObjectNumber(info->m_parentID), pdfGeneration(info->m_parentID));
      if (!skipValue() || !writeText(out, text)) return 0;
    } else if (!writeValue(page, nullptr, map, out, 1)) {
      return 0;
    }
  }
  if (info) {
    // The source's own MediaBox, CropBox and Rotate were dropped as excluded keys; the resolved
    // values take their place here.
    CPDFInheritableInfo boxes = info->m_info;
    if (!writeInheritedEntries(&boxes, out)) return 0;
    if (info->m_resourcesInherited && !ownResources) {
      // The inherited Resources lie in another object. The cursor has to come back behind this
      // dictionary, because writeObject goes on there to look for "stream" or "endobj". A page
      // with Resources of its own keeps those, so the key is not written twice.
      const CPDFPos back = getPos();
      if (!writeText(out, "/Resources ") || !setPos(info->m_resources) || !writeValue(false, nullptr, map, out, 1) ||
          !setPos(back))
        return 0;
    }
  }
  return writeText(out, ">>");
}

// Length may be a number in the dictionary or a reference to an object that holds it. The cursor
// ends up away from the stream data either way, so copyStream sets its position again.
int CPDFWriter::streamLength(const CPDFPos& dictionary, u32* length) {
  int found = 0;
  if (!findDictEntry(dictionary, "Length", &found) || !found) return 0;
  int null = 0, reference = 0;
  u32 number = 0, generation = 0;
  if (!readObjectReference(&null, &reference, &number, &generation)) return readULong(length);
  if (!reference) return 0;
  return gotoObject(pdfMakeObjID(number, generation)) && readULong(length);
}

int CPDFWriter::copyBytes(u64 count, IDataStream* out) {
  unsigned char buffer[kBufferSize];
  while (count) {
    const unsigned piece = unsigned(std::min<u64>(count, sizeof buffer));
    if (!read(buffer, piece) || !CPDFObject::writeBytes(out, buffer, piece)) return 0;
    count -= piece;
  }
  return 1;
}

int CPDFWriter::copyStream(const CPDFPos& dictionary, IDataStream* out) {
  // The cursor is at "stream"; its line end is CR LF or LF.
  m_cursor += 6;
  unsigned char byte = 0;
  if (peekByte(&byte) && byte == '\r') ++m_cursor;
  if (peekByte(&byte) && byte == '\n') ++m_cursor;
  // Remembered because reading Length moves the cursor, possibly into another object.
  const CPDFPos data = getPos();
  u32 length = 0;
  int found = 0;
  // The data runs for Length bytes when "endstream" follows them; with a
  // wrong Length it runs to the next "endstream", as readers take it.
  bool lengthFits = streamLength(dictionary, &length) && setPos(data) && bytesLeft() >= length;
  if (lengthFits) {
    // Length is tried out: jump over that many bytes, look for "endstream", and jump back to the
    // start of the data for copying.
    const u64 start = cursorOffset();
    lengthFits = moveCursor(start + length) && startsWith("endstream", 0, &found) && found && moveCursor(start);
  }
  if (!lengthFits) {
    if (!setPos(data) || !skipBehind("endstream")) return 0;
    // skipBehind stops after the word, so its 9 letters are taken off to get the end of the data.
    // A line end in front of "endstream" counts as data in this case.
    u64 end = cursorOffset() - 9;
    const u64 start = data.getOffset();
    if (!setPos(data)) return 0;
    length = u32(std::min<u64>(end - start, 0xFFFFFFFFu));
  }
  return writeText(out, "stream\r\n") && copyBytes(length, out) && startsWith("endstream", 1, &found) && found &&
         writeText(out, "\rendstream\r");
}

// Copies one selected object under its new number and records where it begins. `info` is null for
// everything but the page itself.
int CPDFWriter::writeObject(const unsigned long long& id, bool page, const CPDFPageInfo* info, CXRefList& map,
                            IDataStream* out) {
  CPDFDocLock lock(getLock());
  CXRefEntry* entry = mapEntry(map, pdfObjectNumber(id));
  // An entry of type 'f' with a number is selected but not yet written. One without a number, or
  // already of type 'n', needs no work, and that is a success.
  if (!entry || entry->m_type != 'f' || entry->m_newNumber == 0) return 1;
  // Taken before the header goes out, since the cross-reference table has to point at the "N G
  // obj" line. The entry keeps 32 bits, so output beyond 4 GB fails.
  u64 offset = 0;
  if (!gotoObject(id) || out->getPos(&offset) != 0 || offset > 0xFFFFFFFFu) return 0;
  char header[48];
  snprintf(header, sizeof header, "%u %u obj\r", entry->m_newNumber, entry->m_generation);
  if (!writeText(out, header)) return 0;
  // An object inside an object stream is a bare value: it has no "endobj" to look for and cannot
  // be a stream itself.
  if (m_inObjStream) {
    if (!writeValue(page, info, map, out, 1)) return 0;
  } else {
    for (int found = 0;;) {
      if (!startsWith("endobj", 1, &found)) return 0;
      if (found) break;
      // Kept for copyStream, which needs the start of the dictionary to find Length after the
      // dictionary has been copied.
      const CPDFPos value = getPos();
      if (!writeValue(page, info, map, out, 1)) return 0;
      if (!startsWith("stream", 0, &found)) return 0;
      if (found && !copyStream(value, out)) return 0;
    }
  }
  if (!writeText(out, "endobj\r")) return 0;
  // Offset and type are set only once the object is complete, so an entry of type 'n' never stands
  // for a copy that failed halfway.
  entry->m_offset = u32(offset);
  entry->m_type = 'n';
  return 1;
}

int CPDFWriter::pageInfo(const tPDFObjID& page, const tPDFObjID& parent, CPDFPageInfo* info) {
  info->m_parentID = parent;
  info->m_info.init();
  return getInheritableInfo(page, &info->m_info) && findInheritedResources(page, info);
}

// Writes what the preceding getNewObjectIndexes call has put on m_selected; without that call
// there is nothing to write. The inherited boxes, rotation and Resources are resolved first and go
// into the page itself.
int CPDFWriter::writePageContent(const unsigned long long& page, const unsigned long long& parent, CXRefList& map,
                                 IDataStream* out) {
  CPDFDocLock lock(getLock());
  CPDFPageInfo info;
  return pageInfo(page, parent, &info) && writeSelected(page, info, map, out);
}

int CPDFWriter::writeSelected(const tPDFObjID& page, const CPDFPageInfo& info, CXRefList& map, IDataStream* out) {
  std::vector<tPDFObjID> selected;
  // The swap leaves m_selected empty whether or not the writing succeeds, so the next page starts
  // with a clean list. Sorting by ID orders the objects by source number, which sits in the upper
  // half.
  selected.swap(m_selected);
  std::sort(selected.begin(), selected.end());
  for (const tPDFObjID& id : selected) {
    const bool isPage = id == page;
    if (!writeObject(id, isPage, isPage ? &info : nullptr, map, out)) return 0;
  }
  return 1;
}

// ---- One-page documents

int CPDFWriter::writeRootPages(const tPDFObjID& page, const tPDFObjID& rootID, CXRefList& map, IDataStream* out) {
  CPDFPageInfo info;
  if (!getInheritableInfo(page, &info.m_info)) return 0;
  CXRefEntry* root = mapEntry(map, pdfObjectNumber(rootID));
  const CXRefEntry* pageEntry = mapEntry(map, pdfObjectNumber(page));
  u64 offset = 0;
  if (!root || !pageEntry || out->getPos(&offset) != 0 || offset > 0xFFFFFFFFu) return 0;
  char text[96];
  snprintf(text, sizeof text, "%u %u obj\r<<\r/Type /Pages\r/Kids [ %u %u R ]\r/Count 1\r", root->m_newNumber,
           root->m_generation, pageEntry->m_newNumber, pageEntry->m_generation);
  if (!writeText(out, text) || !writeInheritedEntries(&info.m_info, out) || !writeText(out, ">>\rendobj\r")) return 0;
  // Every page-tree node mapped onto the new root is written with it.
  u32 count = 0;
  map.countEntries(&count);
  // Without encryption, a root at 3 and a parent at 12 both carry the new number 1, and both
  // entries get this object's offset.
  for (u32 i = 0; i < count; ++i)
    if (isRootAlias(map, i, *root)) map[i].m_offset = u32(offset);
  return 1;
}

// Matches the root entry itself as well, which is why freeRootAliases leaves out the root's own
// index.
bool CPDFWriter::isRootAlias(const CXRefList& map, u32 index, const CXRefEntry& root) {
  return map[index].m_newNumber == root.m_newNumber && map[index].m_generation == root.m_generation &&
         map[index].m_type == 'n';
}

// With kept numbers each index of the map is an object number of the output. A parent at index 12
// that was mapped onto root 3 has no object 12 in the file, so its entry is reset.
void CPDFWriter::freeRootAliases(CXRefList& map, u32 rootNumber) {
  const CXRefEntry root = map[rootNumber];
  u32 count = 0;
  map.countEntries(&count);
  for (u32 i = 0; i < count; ++i)
    if (i != rootNumber && isRootAlias(map, i, root)) map[i] = CXRefEntry();
}

int CPDFWriter::writeOnePage(const tPDFObjID& page, CXRefList& map, unsigned count, IDataStream* out) {
  int found = 0;
  tPDFObjID rootPages = 0;
  CPDFPageInfo info;
  if (!gotoObject(m_trailer.m_root) || !findDictEntry(getPos(), "Pages", &found) || !found ||
      !readObjectID(&rootPages, nullptr) || !findInheritedResources(page, &info))
    return 0;
  // The stream's own calls answer 0 for success, the opposite of the functions here.
  if (out->setPos(0) != 0 || out->setSize(0) != 0) return 0;
  char text[48];
  snprintf(text, sizeof text, "%s%u.%u\r", kPageDocumentSignature, m_majorVersion, m_minorVersion);
  if (!writeText(out, text)) return 0;
  if (!m_headerComment.isEmpty()) {
    // A copy, so that the kind of the stored header comment does not change.
    CPDFText comment = m_headerComment;
    comment.setType(kPDFTextComment);
    if (!comment.writeObjectData(out)) return 0;
  }
  // The page's Parent is the new root and its boxes are the root's; only
  // Resources it inherits are written into it.
  if (!writeRootPages(page, rootPages, map, out) || !writeSelected(page, info, map, out)) return 0;
  // A table in the source's numbers lists the page's Parent, written as the
  // new root, as free.
  if (isCrypted()) freeRootAliases(map, pdfObjectNumber(rootPages));
  CXRefTrailer trailer = m_trailer;
  // Both values are positions in the source file and mean nothing in the output, which has one
  // complete table.
  trailer.m_previous = 0;
  trailer.m_xrefStreamOffset = 0;
  // An encrypted copy keeps the source's numbers, so size, root, Info and Encrypt of the copied
  // trailer still hold. After renumbering they are looked up in the map, and an Info object that
  // was not selected is left out.
  if (!isCrypted()) {
    trailer.m_size = int32(count);
    const CXRefEntry* root = mapEntry(map, pdfObjectNumber(m_trailer.m_root));
    const CXRefEntry* infoEntry = m_trailer.m_info ? mapEntry(map, pdfObjectNumber(m_trailer.m_info)) : nullptr;
    trailer.m_root = pdfMakeObjID(root ? root->m_newNumber : 0, 0);
    trailer.m_info = infoEntry && infoEntry->m_newNumber ? pdfMakeObjID(infoEntry->m_newNumber, 0) : 0;
    trailer.m_encrypt = 0;
  }
  return pdfWriteFileEnd(out, map, !isCrypted(), &trailer, true) && out->flush() == 0;
}

// Prepares the map and m_selected for one page. The boxes are read only to find out now, before
// any output, whether they can be read; their values are not used. A failure leaves m_selected
// empty.
int CPDFWriter::selectPage(const tPDFObjID& page, CXRefList* map, unsigned* count) {
  unsigned entries = 0;
  CPDFInheritableInfo boxes;
  m_selected.clear();
  if (isInitialized() && getNumXRefEntries(&entries) && map->newList(entries) && getNewIndexes(page, map, count) &&
      getInheritableInfo(page, &boxes))
    return 1;
  m_selected.clear();
  return 0;
}

// Runs the same selection as writePage and throws the list away. m_pageMap and m_selected are
// shared between calls, so the writer lock must be held first; both methods take it before the
// document lock.
int CPDFWriter::canWritePage(const unsigned long long& page) {
  CCthLockGuard<CCthSimpleLock> guard(m_writerLock);
  CPDFDocLock lock(getLock());
  unsigned count = 0;
  const int selected = guard.locked() && selectPage(page, &m_pageMap, &count);
  m_selected.clear();
  return selected;
}

int CPDFWriter::writePage(const unsigned long long& page, IDataStream* out) {
  CCthLockGuard<CCthSimpleLock> guard(m_writerLock);
  CPDFDocLock lock(getLock());
  unsigned count = 0;
  // Everything is selected before the first byte is written, so that a
  // page that cannot be read writes nothing.
  if (!guard.locked() || !out || !selectPage(page, &m_pageMap, &count)) return 0;
  if (!writeOnePage(page, m_pageMap, count, out)) {
    m_selected.clear();
    return discard(out);
  }
  return 1;
}

// ---- Merged documents

int CPDFWriter::appendPage(const tPDFObjID& page, CXRefList& map, unsigned* next, std::vector<u32>* references,
                           IDataStream* out) {
  // Cleared for each page; left set, it would make the walk pass over this page as a second one.
  m_pageEntered = false;
  m_selected.clear();
  if (!getNewObjectIndexes(page, &map, next)) return 0;
  const CXRefEntry* entry = mapEntry(map, pdfObjectNumber(page));
  if (!entry || !entry->m_newNumber) return 0;
  references->push_back(entry->m_newNumber);
  return writePageContent(page, pdfMakeObjID(1, 0), map, out);
}

int CPDFWriter::writeMerged(CPDFWriter* second, unsigned first, unsigned count, IDataStream* out) {
  unsigned ownEntries = 0, secondEntries = 0;
  getNumXRefEntries(&ownEntries);
  second->getNumXRefEntries(&secondEntries);
  // One entry for each object of both sources and three more at the end for the new catalog, the
  // root Pages node and Info.
  const u64 entries = u64(ownEntries) + secondEntries + 3;
  std::vector<u32> references;
  CXRefList map;
  try {
    // One place per page is reserved up front, so the push_back in appendPage never has to
    // allocate.
    references.reserve(m_pages.size() + count);
  } catch (const std::bad_alloc&) {
    uerNoError(1000);
    return 0;
  }
  if (entries > 2 * u64(kMaxObjects) + 3 || !map.newList(u32(entries))) return 0;
  if (out->setPos(0) != 0 || out->setSize(0) != 0 || !writeText(out, "%PDF-1.4\r%\xE2\xE3\xCF\xD3\r")) return 0;
  // Object 1 is the root Pages node, written last.
  unsigned next = 2;
  for (const tPDFObjID& page : m_pages)
    if (!appendPage(page, map, &next, &references, out)) return 0;
  // From here on the second document's object numbers land behind those of the first. The offset
  // goes back to 0 once its pages are written.
  if (!map.setIndexOffset(ownEntries)) return 0;
  // `first` counts from 1: with first 3 and count 2 the indexes are 2 and 3.
  for (unsigned i = first - 1; i < first - 1 + count; ++i)
    if (!second->appendPage(second->m_pages[i], map, &next, &references, out)) return 0;
  map.setIndexOffset(0);
  CXRefEntry* extras = &map[ownEntries + secondEntries];
  // Records the current end of the output as the object's offset, so it has to be called right
  // before the object is written.
  const auto place = [&](CXRefEntry* entry, u32 number) {
    u64 offset = 0;
    if (out->getPos(&offset) != 0 || offset > 0xFFFFFFFFu) return 0;
    entry->m_newNumber = number;
    entry->m_generation = 0;
    entry->m_offset = u32(offset);
    entry->m_type = 'n';
    return 1;
  };
  const unsigned catalog = next++;
  char text[96];
  snprintf(text, sizeof text, "%u 0 obj\r<<\r/Type /Catalog\r/Pages 1 0 R\r/PageMode /UseNone\r>>\rendobj\r", catalog);
  if (!place(&extras[0], catalog) || !writeText(out, text)) return 0;
  // Written after all pages because only now are the number of kids and their object numbers
  // known. Number 1 was left free for it, so the pages could already name it as Parent.
  snprintf(text, sizeof text, "1 0 obj\r<<\r/Type /Pages\r/Count %u\r/Kids [", unsigned(references.size()));
  if (!place(&extras[1], 1) || !writeText(out, text)) return 0;
  for (size_t i = 0; i < references.size(); ++i) {
    // Two references on a line.
    snprintf(text, sizeof text, "%s%u 0 R", i == 0 ? "" : (i % 2 ? " " : "\r"), references[i]);
    if (!writeText(out, text)) return 0;
  }
  if (!writeText(out, "]\r>>\rendobj\r")) return 0;
  CXRefTrailer trailer;
  trailer.init();
  trailer.m_root = pdfMakeObjID(catalog, 0);
  // Info is written only through the output, so its failure is the
  // output's: the product fails rather than leave a broken object behind.
  if (!place(&extras[2], next) || !CPDFUtils::writeOrvanInfoObject(pdfMakeObjID(next, 0), out)) return 0;
  trailer.m_info = pdfMakeObjID(next++, 0);
  // The size is one above the highest number: with copied objects 2 to 9, the catalog is 10, Info
  // 11 and the size 12.
  trailer.m_size = int32(next);
  return pdfWriteFileEnd(out, map, 1, &trailer, false) && out->flush() == 0;
}

int CPDFWriter::appendPages(IAssetAccess* second, unsigned first, unsigned count, IDataStream* out) {
  CPDFDocLock lock(getLock());
  // Encrypted documents are refused, the second one below as well, because merging gives objects
  // new numbers while encrypted strings depend on the old ones.
  if (!out || !second || !isInitialized() || isCrypted() || first == 0) return 0;
  CPDFWriter* const other = new (std::nothrow) CPDFWriter;
  if (!other) {
    uerNoError(1000);
    return 0;
  }
  unsigned pages = 0;
  // Checked in 64 bits, so a large `first` and `count` cannot wrap. With 4 pages, first 3 and
  // count 2 give 4 and pass, while count 3 gives 5 and fails.
  int result = other->initialize(second, 0) && !other->isCrypted() && other->getNumPages(&pages) &&
               u64(first) - 1 + count <= pages;
  if (result) {
    result = writeMerged(other, first, count, out);
    // The output is emptied only when the merge itself fails; a call refused by the checks before
    // it leaves the stream as it was.
    if (!result) discard(out);
  }
  other->ExternalRelease();
  return result;
}

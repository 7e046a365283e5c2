// The PDF image reader's walks and queries over an open document: the
// images and fonts of pages, the information and catalog entries, image
// samples, XMP packets, page boxes, 3D annotations and the private data
// of Illustrator pages. The incremental XMP update is in
// PDFMetadataUpdate.cpp.

#include "PDFReader.h"

#include <cstring>
#include <map>
#include <set>

#include "PDFImagePixmap.h"
#include "ommMemory.h"

namespace {

// The bytes a content stream separates an operand from its operator by.
bool isContentBlank(unsigned char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == 0;
}

// "ABCDEF+Helvetica" names a subset of Helvetica: the tag is dropped.
CPDFText withoutSubsetTag(const CPDFText& name) {
  constexpr u32 kTagLength = 7;
  if (name.getLength() <= kTagLength - 1 || name.getDataPtr()[kTagLength - 1] != '+') return name;
  CPDFText font;
  font.setType(name.getType());
  font.setData(name.getDataPtr() + kTagLength, name.getLength() - kTagLength);
  return font;
}

// The header's version as one number: "1.10" is 1.1, "1.4" 1.4.
double pdfVersion(u32 major, u32 minor) {
  double fraction = minor;
  while (fraction > 0.9) fraction /= 10;
  return major + fraction;
}

// A dictionary's /Subtype name.
int readSubtypeProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more) {
  if (!key.equals("Subtype")) return 1;
  *more = false;
  return doc->readName(static_cast<CPDFText*>(refcon));
}

// The largest content text a page may give: larger ones are not read, and
// the page then has no content text.
constexpr size_t kMaxContentText = size_t(1) << 28;

int appendStreamData(CPDFStream& stream, std::string* text) {
  const u32 size = stream.getSize();
  if (size == 0) return 1;
  if (text->size() + size > kMaxContentText) return 0;
  const unsigned char* data = stream.getDataPtr();
  if (data) text->append(reinterpret_cast<const char*>(data), size);
  stream.releaseDataPtr();
  return data != nullptr;
}

// The dictionary of one XObject: its subtype and where its resources are.
struct tXObjectDict {
  CPDFText subtype;
  bool resourcesGiven = false;
  CPDFPos resources;
};

int readXObjectDictProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool*) {
  tXObjectDict* xobject = static_cast<tXObjectDict*>(refcon);
  CPDFText ignored;
  if (key.equals("Subtype")) return doc->readName(&xobject->subtype);
  // An image's /Name, /ID and /OPI are only checked to read.
  if (key.equals("Name")) return doc->readName(&ignored);
  if (key.equals("ID")) return doc->readByteString(false, &ignored);
  if (key.equals("Resources")) {
    xobject->resourcesGiven = true;
    xobject->resources = doc->getPos();
  }
  return 1;
}

// The information dictionary's texts and where they go.
struct tInfoText {
  const char* key;
  CXString CTypeSpecificRec::*text;
};
const tInfoText kInfoTexts[] = {
    {"Creator", &CTypeSpecificRec::m_creator},   {"Author", &CTypeSpecificRec::m_author},
    {"Producer", &CTypeSpecificRec::m_producer}, {"Keywords", &CTypeSpecificRec::m_keywords},
    {"Title", &CTypeSpecificRec::m_title},       {"Subject", &CTypeSpecificRec::m_subject},
};

// A font resource: the font's /BaseFont, else the resource name.
int readFontsProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool*) {
  CPDFReader::tResourceWalk* walk = static_cast<CPDFReader::tResourceWalk*>(refcon);
  tReadSingleFontRefCon font{walk->data, CPDFText()};
  if (!doc->parseDictionary(CPDFReader::readSingleFontProc, &font)) return 0;
  if (walk->data->getState()) return 1;
  return walk->data->addFontName(withoutSubsetTag(font.fontName.isEmpty() ? key : font.fontName));
}

// One entry of an /XObject dictionary: resource name to object.
int readXObjectEntryProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool*) {
  tPDFObjID id = 0;
  if (!doc->readObjectID(&id, nullptr)) return 0;
  const CPDFPos back = doc->getPos();
  const int result =
      static_cast<CPDFReader*>(doc)->readSingleXObject(id, key, static_cast<CPDFReader::tResourceWalk*>(refcon));
  return doc->setPos(back) && result;
}

// The Illustrator private dictionary: its block count and blocks.
struct tIllustratorBlocks {
  u32 count = 0;
  std::map<u32, tPDFObjID> blocks;
};

int readIllustratorBlocksProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool*) {
  tIllustratorBlocks* blocks = static_cast<tIllustratorBlocks*>(refcon);
  if (key.equals("NumBlock")) return doc->readULong(&blocks->count);
  constexpr char kPrefix[] = "AIPrivateData";
  constexpr u32 kPrefixLength = sizeof kPrefix - 1;
  const u32 length = key.getLength();
  const unsigned char* name = key.getDataPtr();
  if (length <= kPrefixLength || length > kPrefixLength + 9 || std::memcmp(name, kPrefix, kPrefixLength) != 0) return 1;
  u32 index = 0;
  for (u32 i = kPrefixLength; i < length; ++i) {
    if (name[i] < '0' || name[i] > '9') return 1;
    index = index * 10 + (name[i] - '0');
  }
  tPDFObjID id = 0;
  if (!doc->readObjectID(&id, nullptr)) return 0;
  blocks->blocks[index] = id;
  return 1;
}

}  // namespace

// ---- Pixmaps

tResultCode CPDFReader::getThumbnail(unsigned page, IPixmap** out) {
  CPDFDocLock lock(getLock());
  *out = nullptr;
  tPDFObjID pageID = 0, thumbnail = 0;
  if (!isInitialized() || !getIndPageID(page, &pageID) || !gotoObject(pageID) ||
      !findReference(getPos(), "Thumb", &thumbnail))
    return kcomFailure;
  return getPixmap(thumbnail, out);
}

tResultCode CPDFReader::getPixmap(const tPDFObjID& image, IPixmap** out) {
  *out = nullptr;
  if (!isInitialized()) return kcomFailure;
  return comResultOf(CPDFImagePixmap::createInstance(this, image, out));
}

int CPDFReader::getPixmapFromAcrobat(unsigned, unsigned, unsigned, int, IPixmap** out) {
  *out = nullptr;
  return 0;
}

int CPDFReader::getAIThumbnail(unsigned, IPixmap** out) {
  *out = nullptr;
  return 0;
}

// ---- Document information

int CPDFReader::getInfo(const tPDFObjID& page, CTypeSpecificRec* record, CPDFImageList* images) {
  CPDFDocLock lock(getLock());
  if (!isInitialized()) return 0;
  record->reset();
  const int result = readInfoDict(record);
  record->m_pageCount = int32(m_pages.size());
  record->m_encrypted = m_trailer.m_encrypt != 0;
  record->m_pdfVersion = pdfVersion(m_majorVersion, m_minorVersion);
  CParseData data;
  data.init(this, nullptr);
  // A walk that stops keeps what it found: it never fails the call.
  readPages(page, &data, images);
  unsigned count = 0;
  data.getFontNames(&record->m_fontNames, &count);
  record->m_fontCount = int32(count);
  readRootDict(record);
  return result;
}

int CPDFReader::readInfoDict(CTypeSpecificRec* record) {
  CPDFDocLock lock(getLock());
  if (m_trailer.m_info == 0) return 1;
  return gotoObject(m_trailer.m_info) && parseDictionary(readInfoProc, record);
}

int CPDFReader::readInfoProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool*) {
  CTypeSpecificRec* record = static_cast<CTypeSpecificRec*>(refcon);
  for (const tInfoText& entry : kInfoTexts)
    if (key.equals(entry.key)) return doc->readTextString(&(record->*entry.text));
  return 1;
}

int CPDFReader::readRootDict(CTypeSpecificRec* record) {
  CPDFDocLock lock(getLock());
  return gotoObject(m_trailer.m_root) && parseDictionary(readRootProc, record);
}

// The catalog's entries are optional extras: one that does not read is
// left out and the others are still read.
int CPDFReader::readRootProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool*) {
  CTypeSpecificRec* record = static_cast<CTypeSpecificRec*>(refcon);
  if (key.equals("JT")) {
    doc->parseDictionary(readJobTicketProc, record);
  } else if (key.equals("JavaScript")) {
    double value = 0;
    if (doc->readFloat(&value)) record->m_javaScript = value;
  } else if (key.equals("URI")) {
    doc->parseDictionary(readURIProc, record);
  }
  return 1;
}

int CPDFReader::readJobTicketProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool*) {
  CTypeSpecificRec* record = static_cast<CTypeSpecificRec*>(refcon);
  CPDFReader* reader = static_cast<CPDFReader*>(doc);
  if (key.equals("V")) {
    double version = 0;
    if (doc->readFloat(&version)) {
      record->m_jobTicketVersion = version;
      record->m_jobTicketVersionGiven = 1;
    }
  } else if (key.equals("A")) {
    reader->parseDictionaries(readAuditProc, record);
  } else if (key.equals("Cn")) {
    reader->parseDictionaries(readJobContentsProc, record);
  }
  return 1;
}

int CPDFReader::readAuditProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool*) {
  CTypeSpecificRec* record = static_cast<CTypeSpecificRec*>(refcon);
  if (key.equals("JTM")) doc->readTextString(&record->m_jobTicketAuditTime);
  if (key.equals("C")) doc->readTextString(&record->m_jobTicketAuditCreator);
  return 1;
}

int CPDFReader::readJobContentsProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more) {
  if (!key.equals("JN")) return 1;
  *more = false;
  doc->readTextString(&static_cast<CTypeSpecificRec*>(refcon)->m_jobTicketName);
  return 1;
}

int CPDFReader::readURIProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more) {
  if (!key.equals("Base")) return 1;
  *more = false;
  doc->readTextString(&static_cast<CTypeSpecificRec*>(refcon)->m_uriBase);
  return 1;
}

int CPDFReader::parseDictionaries(tPDFDictProc callback, void* refcon) {
  int found = 0;
  if (!startsWith("[", 0, &found)) return 0;
  if (found) return forEachElement([&] { return parseDictionary(callback, refcon); });
  if (!startsWith("<<", 0, &found)) return 0;
  if (found) return parseDictionary(callback, refcon);
  return followReference([&] { return parseDictionaries(callback, refcon); });
}

template <class Visit>
int CPDFReader::forEachElement(Visit visit) {
  int found = 0;
  if (!startsWith("[", 1, &found)) return 0;
  if (!found) return followReference([&] { return forEachElement(visit); });
  CNesting nesting(this);
  if (!nesting.allowed()) return 0;
  for (;;) {
    if (!startsWith("]", 1, &found)) return 0;
    if (found) return 1;
    const CPDFPos element = getPos();
    if (!visit() || !setPos(element) || !skipValue()) return 0;
  }
}

// ---- The page walk

int CPDFReader::readPages(const tPDFObjID& page, CParseData* data, CPDFImageList* images) {
  CPDFDocLock lock(getLock());
  if (images) images->count = 0;
  for (const tPDFObjID& id : m_pages) {
    if (page != 0 && id != page) continue;
    if (!gotoObject(id)) return 0;
    const CPDFPos dictionary = getPos();
    std::string content;
    bool hasContent = false;
    int found = 0;
    if (images) {
      if (!findDictEntry(dictionary, "Contents", &found)) return 0;
      // Contents that do not read leave the page without content text:
      // every image of its resources is then taken.
      hasContent = found && readContentStream(&content);
    }
    if (!findDictEntry(dictionary, "Resources", &found) || (!found && !findInheritedResources(dictionary, &found)))
      return 0;
    if (!found) continue;
    tResourceWalk walk{data, images, hasContent ? &content : nullptr};
    if (!parseDictionary(readResourcesProc, &walk)) return 0;
  }
  return 1;
}

int CPDFReader::findInheritedResources(const CPDFPos& page, int* found) {
  std::set<tPDFObjID> visited;
  CPDFPos node = page;
  for (*found = 0; !*found;) {
    tPDFObjID parent = 0;
    int hasParent = 0;
    if (!findDictEntry(node, "Parent", &hasParent)) return 0;
    if (!hasParent) return 1;
    // A Parent chain that loops or runs deeper than any page tree ends
    // the walk.
    if (!readObjectID(&parent, nullptr) || !visited.insert(parent).second || visited.size() > kMaxNesting ||
        !gotoObject(parent))
      return 0;
    node = getPos();
    if (!findDictEntry(node, "Resources", found)) return 0;
  }
  return 1;
}

int CPDFReader::readContentStream(std::string* content) {
  CPDFDocLock lock(getLock());
  int found = 0;
  if (!startsWith("[", 0, &found)) return 0;
  if (found) {
    return forEachElement([&] {
      tPDFObjID id = 0;
      CPDFStream part;
      return readObjectID(&id, nullptr) && readStream(id, &part) && appendStreamData(part, content);
    });
  }
  if (!startsWith("<<", 0, &found)) return 0;
  if (found) {
    CPDFStream stream;
    return readStreamPos(getPos(), m_currentObjID, &stream, nullptr) && appendStreamData(stream, content);
  }
  return followReference([&] { return readContentStream(content); });
}

int CPDFReader::readResourcesProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool*) {
  tResourceWalk* walk = static_cast<tResourceWalk*>(refcon);
  if (key.equals("Font")) return doc->parseDictionary(readFontsProc, walk);
  if (key.equals("XObject")) return static_cast<CPDFReader*>(doc)->readXObjects(walk);
  return 1;
}

int CPDFReader::readSingleFontProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more) {
  if (!key.equals("BaseFont")) return 1;
  *more = false;
  return doc->readName(&static_cast<tReadSingleFontRefCon*>(refcon)->fontName);
}

int CPDFReader::readXObjects(tResourceWalk* walk) {
  CPDFDocLock lock(getLock());
  return parseDictionary(readXObjectEntryProc, walk);
}

int CPDFReader::readSingleXObject(const tPDFObjID& id, const CPDFText& name, tResourceWalk* walk) {
  CPDFDocLock lock(getLock());
  if (m_xobjectsWalked.contains(id)) return 1;
  // Forms nested in forms, each a different object, are bounded too.
  CNesting nesting(this);
  if (!nesting.allowed() || !m_xobjectsWalked.add(id)) return 0;
  tXObjectDict xobject;
  int result = gotoObject(id) && parseDictionary(readXObjectDictProc, &xobject);
  if (result && xobject.subtype.equals("Image")) {
    if (walk->images && isImageReferencedInContent(name, walk->content)) result = walk->images->append(id);
  } else if (result && xobject.subtype.equals("Form") && xobject.resourcesGiven) {
    result = setPos(xobject.resources) && parseDictionary(readResourcesProc, walk);
  }
  m_xobjectsWalked.remove(id);
  return result;
}

bool CPDFReader::isImageReferencedInContent(const CPDFText& name, const std::string* content) {
  if (name.isEmpty() || !content) return true;
  const size_t length = name.getLength();
  const char* text = content->data();
  const size_t size = content->size();
  // "/", the name, one blank and "Do": a use needs this many bytes.
  const size_t shortest = length + 4;
  for (size_t at = 0; size >= shortest && at <= size - shortest; ++at) {
    const void* slash = std::memchr(text + at, '/', size - shortest - at + 1);
    if (!slash) return false;
    at = size_t(static_cast<const char*>(slash) - text);
    size_t next = at + 1 + length;
    if (std::memcmp(text + at + 1, name.getDataPtr(), length) != 0 || !isContentBlank(u8(text[next]))) continue;
    while (next < size && isContentBlank(u8(text[next]))) ++next;
    if (next + 2 <= size && text[next] == 'D' && text[next + 1] == 'o') return true;
  }
  return false;
}

// ---- Images and XMP

int CPDFReader::getImage(const tPDFObjID& image, CPDFImage* record) {
  CPDFDocLock lock(getLock());
  return isInitialized() && readImageDict(image, 0, record);
}

int CPDFReader::getImageDataStreams(CPDFImage& image, CPDFStream* samples, CPDFStream* maskSamples) {
  CPDFDocLock lock(getLock());
  if (!isInitialized() || !readImageStream(image.m_objectID, &image, samples)) return 0;
  CPDFImage* mask = image.getSoftMask();
  return !mask || readImageStream(mask->m_objectID, mask, maskSamples);
}

int CPDFReader::getImageMetadataXMP(const tPDFObjID& image, CPDFStream* packet) {
  CPDFDocLock lock(getLock());
  return isInitialized() && readMetadataXMP(image, packet, nullptr);
}

int CPDFReader::getMetadataXMP(CPDFStream* packet, tPDFObjID* metadata) {
  CPDFDocLock lock(getLock());
  return isInitialized() && readMetadataXMP(m_trailer.m_root, packet, metadata);
}

int CPDFReader::findReference(const CPDFPos& dictionary, const char* key, tPDFObjID* id) {
  int found = 0;
  return findDictEntry(dictionary, key, &found) && found && readObjectID(id, nullptr);
}

int CPDFReader::readMetadataXMP(const tPDFObjID& id, CPDFStream* packet, tPDFObjID* metadata) {
  tPDFObjID stream = 0;
  CPDFText subtype;
  if (!gotoObject(id) || !findReference(getPos(), "Metadata", &stream) || !gotoObject(stream) ||
      !parseDictionary(readSubtypeProc, &subtype) || !subtype.equals("XML") || !readStream(stream, packet))
    return 0;
  if (metadata) *metadata = stream;
  return 1;
}

// ---- Pages

int CPDFReader::getMediaBox(unsigned page, CPDFRect* box, int applyRotation, int* rotation) {
  CPDFDocLock lock(getLock());
  tPDFObjID id = 0;
  CPDFInheritableInfo info;
  if (!isInitialized() || !getIndPageID(page, &id) || !getInheritableInfo(id, &info)) return 0;
  CPDFRect rect = info.m_cropBoxGiven ? info.m_cropBox : info.m_mediaBox;
  int turns = info.m_rotateGiven ? info.m_rotate : 0;
  if (applyRotation) {
    for (; turns > 0; --turns) {
      const double cx = (rect.m_left + rect.m_right) / 2, cy = (rect.m_bottom + rect.m_top) / 2;
      const CPDFRect before = rect;
      rect.m_left = cx + (before.m_bottom - cy);
      rect.m_right = cx + (before.m_top - cy);
      rect.m_bottom = cy - (before.m_right - cx);
      rect.m_top = cy - (before.m_left - cx);
    }
  }
  *box = rect;
  if (rotation) *rotation = turns;
  return 1;
}

int CPDFReader::hasPage3DAnnotations(unsigned page, int* found) {
  CPDFDocLock lock(getLock());
  tPDFObjID id = 0;
  int annotations = 0;
  *found = 0;
  if (!isInitialized() || !getIndPageID(page, &id) || !gotoObject(id) ||
      !findDictEntry(getPos(), "Annots", &annotations))
    return 0;
  if (!annotations) return 1;
  return forEachElement([&] {
    CPDFText subtype;
    if (!parseDictionary(readSubtypeProc, &subtype)) return 0;
    if (subtype.equals("3D")) *found = 1;
    return 1;
  });
}

int CPDFReader::enterDictionary(CPDFPos* dictionary) {
  CNesting nesting(this);
  int found = 0;
  if (!nesting.allowed() || !startsWith("<<", 0, &found)) return 0;
  if (found) {
    *dictionary = getPos();
    return 1;
  }
  tPDFObjID id = 0;
  return readObjectID(&id, nullptr) && gotoObject(id) && enterDictionary(dictionary);
}

int CPDFReader::findSubDictionary(const CPDFPos& dictionary, const char* key, CPDFPos* sub) {
  int found = 0;
  return findDictEntry(dictionary, key, &found) && found && enterDictionary(sub);
}

int CPDFReader::findIllustratorDict(unsigned page, CPDFPos* illustrator) {
  tPDFObjID id = 0;
  CPDFPos pieceInfo;
  return getIndPageID(page, &id) && gotoObject(id) && findSubDictionary(getPos(), "PieceInfo", &pieceInfo) &&
         findSubDictionary(pieceInfo, "Illustrator", illustrator);
}

int CPDFReader::findIllustratorPrivate(unsigned page, CPDFPos* privateDict) {
  CPDFPos illustrator;
  return findIllustratorDict(page, &illustrator) && findSubDictionary(illustrator, "Private", privateDict);
}

int CPDFReader::isIllustrator() {
  CPDFDocLock lock(getLock());
  CPDFPos illustrator;
  return isInitialized() && findIllustratorDict(0, &illustrator);
}

int CPDFReader::getAIMetadata(unsigned page, CPDFStream* stream) {
  CPDFDocLock lock(getLock());
  CPDFPos privateDict;
  tPDFObjID id = 0;
  return isInitialized() && findIllustratorPrivate(page, &privateDict) &&
         findReference(privateDict, "AIMetaData", &id) && readStream(id, stream);
}

int CPDFReader::getIllustratorData(unsigned page, unsigned char*** out) {
  CPDFDocLock lock(getLock());
  *out = nullptr;
  CPDFPos privateDict;
  tIllustratorBlocks blocks;
  if (!isInitialized() || !findIllustratorPrivate(page, &privateDict) || !setPos(privateDict) ||
      !parseDictionary(readIllustratorBlocksProc, &blocks) || blocks.count < 2 ||
      blocks.count - 1 > blocks.blocks.size())
    return 0;
  // Block 1 is not part of the data.
  CPDFStream data;
  for (u32 index = 2; index <= blocks.count; ++index) {
    const auto block = blocks.blocks.find(index);
    CPDFStream piece;
    if (block == blocks.blocks.end() || !readStream(block->second, &piece)) return 0;
    const u32 size = piece.getSize();
    const unsigned char* bytes = size ? piece.getDataPtr() : nullptr;
    const int appended = !size || (bytes && data.appendPtr(bytes, size));
    if (size) piece.releaseDataPtr();
    if (!appended) return 0;
  }
  const u32 size = data.getSize();
  unsigned char** handle = nullptr;
  if (!ommNewHdl(size, 0, &handle) || !handle) return 0;
  if (size) {
    std::memcpy(*handle, data.getDataPtr(), size);
    data.releaseDataPtr();
  }
  *out = handle;
  return 1;
}

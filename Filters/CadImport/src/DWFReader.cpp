// The DWF package reader (DWFReader.h).

#include "DWFReader.h"

#include <algorithm>

#include "CXMLReader.h"
#include "CZipDataStream.h"
#include "DWFParseInfo.h"
#include "comsComponentsFactory.h"

namespace {

// Opens the archive behind the version header and works from its manifest, which is parsed on
// first need and gives the sheet count and the entry names of thumbnails and descriptors.
// Manifest, thumbnails and descriptors all come out through getSubStream, and the XML ones go on
// through parseXML into a CParseInfo. One sheet's information is held at a time, in m_pageInfo,
// and getAllPagesInfo walks the sheets and merges them. The manifest must be parsed before
// parsePage, which takes its bounds and entry names from it.
constexpr u64 kHeaderSize = 12;
constexpr u32 kXMLChunkSize = 32768;
// Entry names are read in the system's default multibyte encoding.
constexpr tMultiByteEncoding kEntryNameEncoding = 20200;
constexpr int kNoVersionBelow = 11;

u8 twoDigits(const std::string& bytes, size_t at) { return u8(10 * (bytes[at] - '0') + (bytes[at + 1] - '0')); }

bool listContains(const std::vector<CXString>& list, const CXString& text) {
  // Texts are compared as UTF-8 bytes, so case and spacing count.
  const std::string wanted = text.getUTF8String();
  return std::any_of(list.begin(), list.end(),
                     [&](const CXString& held) { return held.getUTF8String() == wanted; });
}

// Keeps the order of first appearance and drops empty texts: "Ann", "", "Bob", "Ann" leave "Ann",
// "Bob".
void appendNew(std::vector<CXString>* list, const CXString& text) {
  if (!text.isEmpty() && !listContains(*list, text)) list->push_back(text);
}

void listToString(const std::vector<CXString>& list, const char* separator, CXString* out) {
  std::string joined = out->getUTF8String();
  for (size_t index = 0; index < list.size(); ++index) {
    if (index != 0) joined += separator;
    joined += list[index].getUTF8String();
  }
  *out = joined.c_str();
}

}  // namespace

int CDWFReader::recognise() {
  std::string header;
  // The read stands first because the indexing after it needs all 12 bytes. In "(DWF V06.00)" the
  // digits lie at 6 and 9, the point at 8 and the closing bracket at 11.
  if (!readAt(0, kHeaderSize, &header) || header.compare(0, 6, "(DWF V") != 0 || header[8] != '.' ||
      header[11] != ')')
    return 0;
  m_major = twoDigits(header, 6);
  m_minor = twoDigits(header, 9);
  // A right header alone is not enough: the archive's entry list must load too, and getSubStream
  // later looks names up in it.
  return m_entries.initFromStream(stream(), kEntryNameEncoding);
}

int CDWFReader::getFormatVersion(CXString* out) const {
  if (!out) return 0;
  if (m_major != 0) {
    *out = (std::to_string(m_major) + "." + std::to_string(m_minor)).c_str();
  } else if (m_minor >= kNoVersionBelow) {
    *out = (std::to_string(m_minor / 10) + "." + std::to_string(m_minor % 10)).c_str();
  }
  return 1;
}

int CDWFReader::getSubStream(const CXString& name, IDataStream** out) {
  if (!out) return 0;
  *out = nullptr;
  tZipEntry entry;
  // An empty name is refused here, which is how a sheet listed without a thumbnail or descriptor
  // comes to fail.
  if (name.isEmpty() || !m_entries.getEntryByName(name, 1, &entry) || !entry.dataStream) return 0;
  // Decoded parts go to a temporary file rather than memory: a sheet's
  // thumbnail or descriptor may be large.
  CInterfacePtr<IDataStream> cache;
  if (createTempFileStreamInstance(&cache) != kcomSuccess || !cache) return 0;
  CZipDataStream* const decoding = new (std::nothrow) CZipDataStream;
  if (!decoding) return 0;
  const tDecryptionKey noKey = {0, 0, 0};
  tResultCode result = decoding->initialize(0, entry.method(), entry.dataStream, entry.uncompressedSize,
                                            entry.crc32(), cache, entry.isEncrypted(), noKey);
  if (result == kcomSuccess) result = decoding->ExternalQueryInterface(IID_IDataStream, reinterpret_cast<void**>(out));
  // Gives up the reference held since creation, on success and failure alike. On success the
  // caller's reference, obtained by the query, keeps the decoder alive.
  decoding->ExternalRelease();
  return result == kcomSuccess && *out;
}

int CDWFReader::parseXML(IDataStream* stream, CParseInfo* info) {
  if (!stream) return 0;
  // An empty part holds nothing to parse, which is no failure.
  u64 size = 0;
  if (stream->getSize(&size) == kcomSuccess && size == 0) return 1;
  CExpatCallbacks callbacks;
  callbacks.startElement = CParseInfo::parseXMLHandlerStart;
  callbacks.endElement = CParseInfo::parseXMLHandlerEnd;
  // Comes back as the handlers' first argument, which they cast to CParseInfo, so it must be
  // exactly that type.
  callbacks.userValue = info;
  CXMLReaderStream reader(stream, kXMLChunkSize);
  // The handlers match endings such as ":Section", so the names must reach them with prefix and
  // colon.
  reader.setNamesAsWritten();
  return reader.parse(callbacks);
}

int CDWFReader::parseManifest() {
  // A count above 0 marks the manifest as read. One without plotted sheets leaves it at 0 and is
  // parsed again on the next call.
  if (m_pageCount != 0) return 1;
  CInterfacePtr<IDataStream> manifest;
  CParseInfo info;
  if (!getSubStream("manifest.xml", &manifest) || !parseXML(manifest, &info)) return 0;
  // The members are set only after the whole parse has succeeded, so a failure leaves no
  // half-filled lists.
  m_pageCount = u32(info.sectionCount);
  m_thumbnails = info.thumbnails;
  m_descriptors = info.descriptors;
  return 1;
}

int CDWFReader::getNumberOfPages(u32* out) {
  if (!out || !parseManifest()) return 0;
  *out = m_pageCount;
  return 1;
}

int CDWFReader::getImageDataStream(IDataStream** out) {
  *out = nullptr;
  // Only the first sheet is tried; when it has no thumbnail, the later sheets are not searched for
  // one.
  return parseManifest() && !m_thumbnails.empty() && getSubStream(m_thumbnails.front(), out);
}

int CDWFReader::parsePage(u32 page) {
  // Before parseManifest has run the count is 0, so any page is refused.
  if (page >= m_pageCount) return 0;
  // m_pageInfo already holds this sheet.
  if (page == m_currentPage) return 1;
  CInterfacePtr<IDataStream> descriptor;
  CParseInfo info;
  if (page >= m_descriptors.size() || !getSubStream(m_descriptors[page], &descriptor) ||
      !parseXML(descriptor, &info))
    return 0;
  // Replaced only once the new descriptor has parsed, so after a failure m_pageInfo and
  // m_currentPage still agree on the earlier sheet.
  m_pageInfo.reset();
  // 0xFFFFFFFF can match no page, since a page must be below a 32-bit count.
  m_currentPage = info.fillDWFInfo(&m_pageInfo) ? page : 0xFFFFFFFF;
  return m_currentPage == page;
}

int CDWFReader::getAllPagesInfo(CDWFInfo* out) {
  if (!out || !parseManifest()) return 0;
  std::vector<CXString> authors, descriptions, applications, producers, titles, keywords, copyrights, fonts;
  CXString creationTime, modificationTime;
  double width = 0, height = 0;
  for (u32 page = 0; page < m_pageCount; ++page) {
    if (!parsePage(page)) continue;
    // This refers to the shared m_pageInfo, which the next parsePage overwrites, so what is needed
    // later is copied out within this pass.
    const CDWFInfo& sheet = m_pageInfo;
    // When the first sheet cannot be read, the size stays 0 by 0 rather than coming from a later
    // sheet.
    if (page == 0) width = sheet.width, height = sheet.height;
    appendNew(&authors, sheet.author);
    appendNew(&descriptions, sheet.description);
    appendNew(&applications, sheet.application);
    appendNew(&producers, sheet.producer);
    appendNew(&titles, sheet.title);
    appendNew(&keywords, sheet.keywords);
    appendNew(&copyrights, sheet.copyright);
    // The two times are chosen separately, so they may come from different sheets.
    if (creationTime.isEmpty()) creationTime = sheet.creationTime;
    if (modificationTime.isEmpty()) modificationTime = sheet.modificationTime;
    for (const CXString& font : sheet.fontNames) appendNew(&fonts, font);
  }
  listToString(authors, "\n", &out->author);
  listToString(descriptions, "\n", &out->description);
  listToString(keywords, "\n", &out->keywords);
  listToString(copyrights, "\n", &out->copyright);
  listToString(applications, "; ", &out->application);
  listToString(producers, "; ", &out->producer);
  listToString(titles, "; ", &out->title);
  out->fontNames = fonts;
  out->width = width;
  out->height = height;
  out->creationTime = creationTime;
  out->modificationTime = modificationTime;
  return 1;
}

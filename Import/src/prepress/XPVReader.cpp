// The XPV preview reader (XPVReader.h): the block walk reads block headers
// through the bounded reader at positions checked against the file's size;
// pictures and lists are read whole when asked for, text boxes decoded
// through the zlib codec component.

#include "XPVReader.h"

#include <strings.h>

#include <cstring>
#include <memory>
#include <new>

#include "CAssetHelper.h"
#include "CByteReader.h"
#include "CCodecStream.h"
#include "COrvanCOM.h"
#include "CPackUtils.h"
#include "CXPVPagePixmap.h"
#include "CPNGPixmap.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IPixmap.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Length of the leading part that isInDesignDataStream examines; the stream must hold at least one
// byte more.
constexpr u64 kInDesignHeader = 128;
constexpr u64 kSignatureLength = 10;
constexpr int kErrPage = 8000;
// The tags are compared with words read big-endian, so their letters stand in the file in reading
// order.
constexpr u32 kTagCreator = "CREA"_4cc;
constexpr u32 kTagPage = "PAGE"_4cc;
constexpr u32 kTagApplication = "APPL"_4cc;
constexpr u32 kTagVersion = "APVE"_4cc;
constexpr u32 kTagPageNumber = "PAG#"_4cc;
constexpr u32 kTagJpeg = "JPEG"_4cc;
constexpr u32 kTagPng = "PNGf"_4cc;
constexpr u32 kTagPageSize = "PGSZ"_4cc;
constexpr u32 kTagImageLinks = "ILST"_4cc;
constexpr u32 kTagFonts = "FLST"_4cc;
constexpr u32 kTagTextBox = "TBOX"_4cc;
constexpr u32 kTagText = "CTXT"_4cc;
// A text box's decoded text larger than this is no text of a page.
constexpr u64 kMaxBoxText = u64(16) << 20;

// The first `count` bytes of the stream, when it has at least `least`.
bool firstBytes(IDataStream* stream, u64 least, u64 count, std::vector<u8>* bytes) {
  u64 size = 0;
  // The stream is rewound and its earlier position is not restored. The size test comes before the
  // resize and the read, and callers pass a `least` that is no smaller than `count`.
  if (!stream || stream->getSize(&size) != kcomSuccess || size < least || stream->setPos(0) != kcomSuccess)
    return false;
  bytes->resize(size_t(count));
  return stream->read(bytes->data(), count) == kcomSuccess;
}

bool dataOf(IAssetAccess* asset, IDataStream** stream) {
  *stream = nullptr;
  // Success also requires a stream that is not null, so callers may use it without a further test.
  return asset && asset->getDataStream(0, stream) == kcomSuccess && *stream;
}

std::string nameOf(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  // A missing asset, a failed call and a null name all give the empty string, which
  // getXPVAssetAccess takes as no name.
  if (!asset || asset->getNameInContainer(&units) != kcomSuccess || !units) return std::string();
  const std::string name = CXString(units).getUTF8String();
  uStringDispose(units);
  return name;
}

bool endsWithIgnoringCase(const std::string& name, const char* suffix) {
  const size_t length = std::strlen(suffix);
  // The size test has to come first, since the subtraction would wrap for a name shorter than the
  // suffix.
  return name.size() >= length && strcasecmp(name.c_str() + name.size() - length, suffix) == 0;
}

// The name without an "indd", "qxd" or "qxp" extension; other names whole.
std::string documentBaseName(const std::string& name) {
  // Only the last extension counts, in either case: "Ad.v2.INDD" gives "Ad.v2", while "Ad.pdf"
  // stays whole.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name;
  const std::string extension = name.substr(dot + 1);
  for (const char* known : {"indd", "qxd", "qxp"}) {
    if (strcasecmp(extension.c_str(), known) == 0) return name.substr(0, dot);
  }
  return name;
}

bool findXPVIn(IAssetAccess* folder, const std::string& name, IAssetAccess** out) {
  unsigned short* wanted = nullptr;
  if (!CXString(name.c_str()).getNewUString(&wanted)) return false;
  CInterfacePtr<IAssetAccess> found;
  const bool exists =
      folder->findRelatedAssetByName(ID_AssetRelationContains, wanted, nullptr, &found) == kcomSuccess && found;
  uStringDispose(wanted);
  // A matching name is not enough: the content must carry the XPV signature too. The wanted name
  // is disposed of before this point, so both outcomes free it.
  if (!exists || !CXPVReader::isXPVAsset(found)) return false;
  *out = found.detach();
  return true;
}

// The first asset of the folder named `prefix`, anything and ".xpv".
bool findNumberedXPV(IAssetAccess* folder, const std::string& prefix, IAssetAccess** out) {
  // The parser's order decides which of several matches is taken. The prefix must match in case,
  // the extension need not: "Ad_" accepts "Ad_2.XPV" but not "ad_2.xpv".
  CInterfacePtr<IAssetParser> parser;
  if (folder->openAssetParser(&parser) != kcomSuccess || !parser) return false;
  for (;;) {
    CInterfacePtr<IAssetAccess> asset;
    _GUID relation;
    if (parser->getNextRelatedAsset(&asset, &relation) != kcomSuccess || !asset) return false;
    const std::string name = nameOf(asset);
    if (name.compare(0, prefix.size(), prefix) == 0 && endsWithIgnoringCase(name, ".xpv") &&
        CXPVReader::isXPVAsset(asset)) {
      *out = asset.detach();
      return true;
    }
  }
}

// Appends `entry` to `list`, separated by `separator` when not first.
void appendEntry(std::string* list, const std::string& entry, char separator) {
  if (!list->empty()) *list += separator;
  *list += entry;
}

bool holdsEntry(const std::string& list, const std::string& entry, char separator) {
  // Compares whole entries, so "Arial" is not found in a list that holds just "Arial Bold".
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = list.find(separator, start);
    if (list.compare(start, end == std::string::npos ? std::string::npos : end - start, entry) == 0) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
  return false;
}

// The NUL-terminated entries of a list, until an empty one or the end.
std::vector<std::string> entriesOf(const std::vector<u8>& bytes) {
  std::vector<std::string> entries;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = at;
    while (end < bytes.size() && bytes[end] != 0) ++end;
    // Two NULs in a row end the list: the bytes of "A", NUL, "B", NUL, NUL, "C" give A and B. A
    // last entry that lacks its NUL is still taken.
    if (end == at) break;
    entries.emplace_back(reinterpret_cast<const char*>(bytes.data()) + at, end - at);
    at = end + 1;
  }
  return entries;
}

}  // namespace

bool CXPVReader::isXPVStream(IDataStream* stream) {
  std::vector<u8> bytes;
  // At least one byte must follow the signature, so a file of exactly ten bytes is refused.
  return firstBytes(stream, kSignatureLength + 1, kSignatureLength, &bytes) &&
         std::memcmp(bytes.data(), "XPSPREVIEW", kSignatureLength) == 0;
}

bool CXPVReader::isQXPDataStream(IDataStream* stream) {
  std::vector<u8> bytes;
  if (!firstBytes(stream, 8, 8, &bytes)) return false;
  const u8* b = bytes.data();
  // Bytes 2 and 3 must be the same letter, II or MM, and bytes 4 to 6 must be XPR. Byte 7 is read
  // but not tested.
  return b[0] == 0 && b[1] == 0 && ((b[2] == 'I' && b[3] == 'I') || (b[2] == 'M' && b[3] == 'M')) &&
         std::memcmp(b + 4, "XPR", 3) == 0;
}

bool CXPVReader::isInDesignDataStream(IDataStream* stream) {
  std::vector<u8> bytes;
  if (!firstBytes(stream, kInDesignHeader + 1, kInDesignHeader, &bytes)) return false;
  static constexpr u8 kGuid[4] = {0x06, 0x06, 0xED, 0xF5};
  // Either of two layouts is accepted. This one needs the four leading bytes and the word DOCUMENT
  // at offset 16; if it does not match, the scattered letters below are tried.
  if (std::memcmp(bytes.data(), kGuid, 4) == 0 && std::memcmp(bytes.data() + 16, "DOCUMENT", 8) == 0) return true;
  static constexpr struct {
    u64 offset;
    char letter;
  } kWords[] = {{4, 'V'}, {16, 'A'}, {20, 'L'}, {24, 'I'}, {32, 'D'}, {40, 'A'}, {48, 'T'}, {56, '1'}};
  for (const auto& word : kWords) {
    CByteReader reader(bytes.data(), bytes.size());
    reader.seek(word.offset);
    // Each letter must fill a whole little-endian word: the V at offset 4 has to be followed by
    // three zero bytes.
    if (reader.readLE32() != u32(u8(word.letter))) return false;
  }
  return std::memcmp(bytes.data() + 92, "DOCUMENT", 8) == 0;
}

bool CXPVReader::isXPVAsset(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  return dataOf(asset, &stream) && isXPVStream(stream);
}

bool CXPVReader::isQXPAsset(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  return dataOf(asset, &stream) && isQXPDataStream(stream);
}

bool CXPVReader::isInDesignAsset(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  return dataOf(asset, &stream) && isInDesignDataStream(stream);
}

bool CXPVReader::packToStream(unsigned char** pack, IDataStream* stream) {
  return pack && stream && CPackUtils::writePackToDataStream(pack, stream);
}

bool CXPVReader::streamToPack(IDataStream* stream, unsigned char*** pack) {
  *pack = nullptr;
  return stream && CPackUtils::readPackFromDataStream(stream, pack);
}

bool CXPVReader::getXPVAssetAccess(IAssetAccess* document, IAssetAccess** xpv) {
  *xpv = nullptr;
  CuerSilentScope silent;
  CInterfacePtr<IAssetAccess> folder;
  // A document that is itself a preview gets no preview, which keeps an XPV file from being paired
  // with another one.
  if (!document || isXPVAsset(document) || !CAssetHelper::getSideCarContainer(document, &folder) || !folder) {
    return false;
  }
  const std::string name = nameOf(document);
  if (name.empty()) return false;
  const std::string base = documentBaseName(name);
  // The most specific name is tried first: for "Ad.indd" the order is "Ad.indd.xpv", "Ad.xpv",
  // "Ad.pv", "Ad.v". Without a known extension the first two are the same name.
  for (const std::string& candidate : {name + ".xpv", base + ".xpv", base + ".pv", base + ".v"}) {
    if (findXPVIn(folder, candidate, xpv)) return true;
  }
  // The search for a numbered preview is the last resort and is made just for documents whose
  // content is recognised by isQXPDataStream, whatever their extension.
  return isQXPAsset(document) && findNumberedXPV(folder, base + "_", xpv);
}

tResultCode CXPVReader::getPixmap(IAssetAccess* xpv, IPixmap** pixmap) {
  *pixmap = nullptr;
  // The reader is shared because the pixmap keeps it to fetch further pages after this function
  // has returned.
  const std::shared_ptr<CXPVReader> reader(new (std::nothrow) CXPVReader);
  return reader && reader->initialize(xpv) && CXPVPagePixmap::createPixmap(reader, 1, pixmap) ? kcomSuccess
                                                                                               : kcomFailure;
}

bool CXPVReader::readAt(u64 position, u64 count, void* out) const {
  // The position is tested before it is subtracted, so the room left cannot wrap. With a size of
  // 100, position 90 and count 20 fail because 20 exceeds 10. m_position is not touched; callers
  // that walk the blocks move it themselves.
  return position <= m_size && count <= m_size - position && m_stream->setPos(position) == kcomSuccess &&
         (count == 0 || m_stream->read(out, count) == kcomSuccess);
}

bool CXPVReader::readRange(const tXPVRange& range, std::vector<u8>* bytes) const {
  // The size comes from the file, but readPage stores a page only after skipBlockData has found
  // its ranges inside the file, so the allocation is bounded by the file's size.
  bytes->resize(range.size);
  return readAt(range.position, range.size, bytes->data());
}

// A block is a big-endian length, a tag and data. The length counts the tag but not itself: 12
// means a tag and 8 data bytes. A length below 4 has no room for a tag and serves as the end
// marker; it returns true with tag 0, so callers must test the length before they use the tag.
bool CXPVReader::readBlockHeader(u32* length, u32* tag) {
  u8 bytes[4];
  if (!readAt(m_position, 4, bytes)) return false;
  *length = CByteReader(bytes, 4).readBE32();
  m_position += 4;
  *tag = 0;
  if (*length < 4) return true;
  if (!readAt(m_position, 4, bytes)) return false;
  *tag = CByteReader(bytes, 4).readBE32();
  m_position += 4;
  return true;
}

bool CXPVReader::skipBlockData(u32 length) {
  // Needs a length of at least 4, as the subtraction would wrap otherwise; the callers leave their
  // loops on shorter ones. m_position never passes m_size here, which keeps the next subtraction
  // valid.
  const u64 data = length - 4u;
  if (data > m_size - m_position) return false;
  m_position += data;
  return true;
}

bool CXPVReader::readText(u32 length, CXString* text) {
  // The length comes from the file: nothing is allocated for data it lacks.
  if (length - 4u > m_size - m_position) return false;
  std::string bytes(length - 4u, '\0');
  if (!readAt(m_position, bytes.size(), bytes.data())) return false;
  m_position += bytes.size();
  *text = bytes.c_str();
  return true;
}

// Walks the blocks nested in a creator block up to their own end marker. The outer block's length
// is not used, so m_position ends just behind that marker, where initialize reads on.
bool CXPVReader::readCreator() {
  for (;;) {
    u32 length = 0;
    u32 tag = 0;
    if (!readBlockHeader(&length, &tag)) return false;
    if (length < 4) return true;
    const bool read = tag == kTagApplication ? readText(length, &m_creatorName)
                      : tag == kTagVersion   ? readText(length, &m_creatorVersion)
                                             : skipBlockData(length);
    if (!read) return false;
  }
}

bool CXPVReader::readPage() {
  CXPVPage page;
  for (;;) {
    u32 length = 0;
    u32 tag = 0;
    if (!readBlockHeader(&length, &tag)) return false;
    if (length < 4) break;
    // The range is noted before it is checked; that is sound because skipBlockData below fails for
    // data beyond the file and the page is then not stored.
    const tXPVRange data = {m_position, length - 4u};
    u8 values[8];
    // readAt leaves m_position at the start of the data, so the skip at the end of the loop works
    // alike for blocks that were read and blocks that were not. A number or size block of
    // unexpected length is passed over like an unknown one.
    if (tag == kTagPageNumber && length == 8 && readAt(m_position, 4, values)) {
      page.pageNumber = CByteReader(values, 4).readBE32();
    } else if (tag == kTagPageSize && length == 12 && readAt(m_position, 8, values)) {
      CByteReader size(values, 8);
      // The height is stored before the width, so the order of these two reads matters.
      page.pageHeight = size.readBE32();
      page.pageWidth = size.readBE32();
    } else if (tag == kTagJpeg) {
      page.jpeg = data;
    } else if (tag == kTagPng) {
      page.png = data;
    } else if (tag == kTagImageLinks) {
      page.imageLinks = data;
    } else if (tag == kTagFonts) {
      page.fontList = data;
    } else if (tag == kTagTextBox) {
      // A page may have several text boxes, kept in file order; for the other kinds a later block
      // replaces an earlier one.
      page.textBoxes.push_back(data);
    }
    if (!skipBlockData(length)) return false;
  }
  m_pages.push_back(std::move(page));
  return true;
}

bool CXPVReader::initialize(IAssetAccess* xpv) {
  // The old state is dropped first, so a reader that fails to open a second file does not go on
  // offering the pages of the first.
  m_pages.clear();
  m_stream = nullptr;
  m_size = 0;
  // The signature is followed by a 2-byte number, which must be 1, and a 4-byte length of further
  // header data, hence the 6.
  u8 header[kSignatureLength + 6];
  if (!isXPVAsset(xpv) || !dataOf(xpv, &m_stream) || m_stream->getSize(&m_size) != kcomSuccess ||
      !readAt(0, sizeof header, header)) {
    return false;
  }
  CByteReader reader(header, sizeof header);
  reader.skip(kSignatureLength);
  if (reader.readBE16() != 1) return false;
  const u64 headerLength = reader.readBE32();
  m_position = sizeof header;
  if (headerLength > m_size - m_position) return false;
  // The first block follows the extra header data: with a headerLength of 20 it starts at 16 + 20
  // = 36.
  m_position += headerLength;
  for (;;) {
    u32 length = 0;
    u32 tag = 0;
    // A file that is not read to its end marker offers no pages.
    if (!readBlockHeader(&length, &tag)) break;
    if (length < 4) return true;
    // Creator and page blocks are entered, others are skipped by their length.
    const bool read = tag == kTagCreator ? readCreator() : tag == kTagPage ? readPage() : skipBlockData(length);
    if (!read) break;
  }
  // With the list empty, the page index tests in the other methods turn down each request.
  m_pages.clear();
  return false;
}

bool CXPVReader::getImageSize(unsigned page, double* width, double* height, double* resolution) const {
  // Sizes are stored in thousandths, so 612000 gives 612.0. A zero width or height counts as no
  // size, and the outputs are left as they were.
  if (page >= m_pages.size() || m_pages[page].pageWidth == 0 || m_pages[page].pageHeight == 0) return false;
  *width = m_pages[page].pageWidth / 1000.0;
  *height = m_pages[page].pageHeight / 1000.0;
  *resolution = m_pages[page].resolution;
  return true;
}

bool CXPVReader::pagePicture(const tXPVRange& range, IPixmap** pixmap) {
  std::vector<u8> bytes;
  // More than four bytes are required so that the signature tests below stay inside the buffer.
  if (range.size <= 4 || !readRange(range, &bytes)) return false;
  // The picture's own first bytes choose the decoder, not the tag of the block it came from.
  if (bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    return createMemoryPixmapInstanceFromJPEG(bytes.data(), unsigned(bytes.size()), 0, 0, pixmap) == kcomSuccess &&
           *pixmap;
  }
  if (bytes[0] == 0x89 && std::memcmp(bytes.data() + 1, "PNG", 3) == 0) {
    return CPNGPixmap::createPixmap(bytes.data(), unsigned(bytes.size()), pixmap) && *pixmap;
  }
  uerNoError(kErrPage);
  return false;
}

bool CXPVReader::getPagePixmap(unsigned page, IPixmap** pixmap) {
  *pixmap = nullptr;
  if (page >= m_pages.size()) {
    uerNoError(kErrPage);
    return false;
  }
  // The JPEG is preferred, and the PNG is tried when the JPEG is absent or cannot be opened.
  if (m_pages[page].jpeg.size && pagePicture(m_pages[page].jpeg, pixmap)) return true;
  // A failed attempt may still have left an object behind; it is released here so that the PNG
  // attempt does not overwrite its last reference.
  if (*pixmap) (*pixmap)->Release();
  *pixmap = nullptr;
  return m_pages[page].png.size && pagePicture(m_pages[page].png, pixmap);
}

bool CXPVReader::decodeText(u64 position, u32 size, std::string* text) {
  COrvanCOM* const framework = comGetFramework();
  // The codec is created at the first text that needs it and kept in m_codec for the following
  // ones.
  if (!m_codec && (!framework || framework->CoCreateInstance(CLSID_ZLibCodec, IID_ICodec,
                                                             reinterpret_cast<void**>(&m_codec)) != kcomSuccess)) {
    return false;
  }
  CInterfacePtr<IDataStream> coded;
  CInterfacePtr<IDataStream> decoded;
  u64 length = 0;
  // The substream confines the codec to this block's bytes. The decoded length is checked against
  // the limit before the string is allocated, since a small block can unpack to a very large one.
  if (createSubStreamInstance(m_stream, position, size, &coded) != kcomSuccess ||
      !CCodecStream::newObject(coded, 0, m_codec, &decoded) || decoded->getSize(&length) != kcomSuccess ||
      length > kMaxBoxText || decoded->setPos(0) != kcomSuccess) {
    return false;
  }
  std::string bytes(size_t(length), '\0');
  // Text is appended only after a full read, so a failure leaves `text` as it was.
  if (length && decoded->read(bytes.data(), length) != kcomSuccess) return false;
  *text += bytes;
  return true;
}

bool CXPVReader::readTextBox(const tXPVRange& box, std::string* text) {
  text->clear();
  std::vector<u8> bytes;
  if (box.size == 0) return true;
  if (!readRange(box, &bytes)) return false;
  CByteReader reader(bytes.data(), bytes.size());
  // Passes over the NUL-terminated string at the start of the box; the blocks begin right after
  // it.
  while (!reader.atEnd() && reader.readU8() != 0) {
  }
  // Eight bytes are a length and a tag; a shorter rest ends the walk without an error.
  while (reader.left() >= 8) {
    const u64 start = reader.offset();
    const u32 length = reader.readBE32();
    if (length == 0) break;
    const u32 tag = reader.readBE32();
    if (length < 4 || length - 4u > reader.left()) return false;
    // decodeText reads from the file and not from `bytes`, so the offset inside the box is added
    // to the box's position. Several text blocks in one box are joined without a separator.
    if (tag == kTagText && !decodeText(box.position + reader.offset(), length - 4u, text)) return false;
    // The length counts from behind its own four bytes: a block at 10 with length 20 is followed
    // by one at 10 + 4 + 20 = 34.
    reader.seek(start + 4 + length);
  }
  return true;
}

bool CXPVReader::appendPageText(unsigned page, std::string* text) {
  if (page >= m_pages.size()) return false;
  bool last = true;
  for (const tXPVRange& box : m_pages[page].textBoxes) {
    std::string boxText;
    last = readTextBox(box, &boxText);
    // A box that fails adds nothing, even if part of it was decoded, and empty boxes leave no
    // stray separator. Boxes reading "A", failed, "B" give "A", a carriage return and "B".
    if (last && !boxText.empty()) appendEntry(text, boxText, '\r');
  }
  return last;
}

bool CXPVReader::getPageText(unsigned page, CXString* text) {
  std::string joined;
  const bool read = appendPageText(page, &joined);
  *text = joined.c_str();
  return read;
}

bool CXPVReader::getDocumentText(CXString* text) {
  std::string joined;
  for (unsigned page = 0; page < m_pages.size(); ++page) {
    std::string pageText;
    // A page's failure is passed over here: the document's text is whatever could be read.
    appendPageText(page, &pageText);
    if (!pageText.empty()) appendEntry(&joined, pageText, '\r');
  }
  *text = joined.c_str();
  return true;
}

bool CXPVReader::appendPageImageLinks(unsigned page, std::string* links) {
  std::vector<u8> bytes;
  if (page >= m_pages.size() || !readRange(m_pages[page].imageLinks, &bytes)) return false;
  for (const std::string& entry : entriesOf(bytes)) {
    // The link is what follows the second comma, and later commas belong to it: "a,b,pic,1.tif"
    // gives "pic,1.tif". Entries without a second comma, or with nothing after it, are skipped.
    // Repeated links are kept, unlike font names.
    const size_t first = entry.find(',');
    const size_t second = first == std::string::npos ? std::string::npos : entry.find(',', first + 1);
    if (second == std::string::npos || second + 1 == entry.size()) continue;
    appendEntry(links, entry.substr(second + 1), '\n');
  }
  return true;
}

bool CXPVReader::getPageImageLinks(unsigned page, CXString* links) {
  std::string joined;
  const bool read = appendPageImageLinks(page, &joined);
  *links = joined.c_str();
  return read;
}

bool CXPVReader::getImageLinks(CXString* links) {
  std::string joined;
  for (unsigned page = 0; page < m_pages.size(); ++page) {
    // One unreadable page fails the whole request and leaves `links` unchanged, in contrast to
    // getDocumentText.
    if (!appendPageImageLinks(page, &joined)) return false;
  }
  *links = joined.c_str();
  return true;
}

bool CXPVReader::appendPageFontNames(unsigned page, std::string* names) {
  std::vector<u8> bytes;
  if (page >= m_pages.size() || !readRange(m_pages[page].fontList, &bytes)) return false;
  for (const std::string& name : entriesOf(bytes)) {
    // `names` may already hold the fonts of earlier pages, so getFontNames lists a font once for
    // the document, at the place of its first use.
    if (!holdsEntry(*names, name, '\r')) appendEntry(names, name, '\r');
  }
  return true;
}

bool CXPVReader::getPageFontNames(unsigned page, CXString* names) {
  std::string joined;
  // The output is assigned even on failure and is then empty, because the list is read before
  // anything is appended.
  const bool read = appendPageFontNames(page, &joined);
  *names = joined.c_str();
  return read;
}

bool CXPVReader::getFontNames(CXString* names) {
  std::string joined;
  for (unsigned page = 0; page < m_pages.size(); ++page) {
    if (!appendPageFontNames(page, &joined)) return false;
  }
  *names = joined.c_str();
  return true;
}

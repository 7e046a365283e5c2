// The chunk scan of PNG, JNG and MNG files and the decoding of their texts
// (PNGInfo.h). Reads through the buffered loader (CDataLoading.h), each
// chunk's bytes through the bounded reader (CByteReader.h); zlib inflates
// the compressed texts and profiles, the ICC reader (ICCProfile.h) names
// the profiles.

#include "PNGInfo.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <strings.h>

#include "CByteReader.h"
#include "CDataLoading.h"
#include "ICCProfile.h"
#include "IDataStream.h"

namespace {

// Turns the chunk sequence of a stream into a filled CPNGInfo, or hands the chunks to another
// visitor. pngWalkChunks owns the loader and runs scanChunks, which reads each chunk's length and
// type, asks the `wanted` callback how many data bytes to load and calls the visitor with a reader
// over them. pngGetInfo plugs in bytesToRead and readChunk, which must agree: a type that
// bytesToRead answers with 0 reaches readChunk without data and yields at most the IDAT offset.
// Texts go on through readText to getTextInfo, which sorts them by keyword.
constexpr u32 kLoaderBuffer = 32768;
constexpr u32 kSignatureSize = 8;
constexpr u32 kCRCSize = 4;
constexpr u32 kHeaderChunkBytes = 16;
constexpr u32 kMHDRBytes = 28;
constexpr u32 kPHYsBytes = 12;
constexpr u32 kInflatePiece = 4096;
constexpr double kCentimetresPerInch = 2.54;

// Indexed by tPngText, so the order must match that enum: getTextInfo uses the position found here
// as the index into m_texts.
const char* const kTextKeywords[kPngTextCount] = {
    "Title",  "Author",    "Description", "Copyright", "Creation Time", "Software",
    "Disclaimer", "Warning", "Source",    "Comment",   "HELIOS ICCref", "HELIOS RefID",
};
const char kXMPKeyword[] = "XML:com.adobe.xmp";

// Inflates the zlib data into *out; false for damaged or incomplete data or
// more than `limit` bytes.
bool inflateAll(const u8* data, u64 length, size_t limit, std::vector<u8>* out) {
  // Zeroed so that zlib uses its default allocator and the first turn of the loop finds avail_in 0
  // and feeds the input.
  z_stream zs = {};
  if (inflateInit(&zs) != Z_OK) return false;
  out->clear();
  int status = Z_OK;
  u64 consumed = 0;
  u8 piece[kInflatePiece];
  while (status == Z_OK) {
    if (zs.avail_in == 0) {
      // avail_in is only a uInt while length has 64 bits, so the input goes in by slices of at
      // most 1 GiB.
      const u64 next = std::min<u64>(length - consumed, 1u << 30);
      zs.next_in = const_cast<u8*>(data + consumed);
      zs.avail_in = uInt(next);
      consumed += next;
    }
    zs.next_out = piece;
    zs.avail_out = sizeof piece;
    status = inflate(&zs, Z_NO_FLUSH);
    const size_t produced = sizeof piece - zs.avail_out;
    // Tested before the piece is appended, so *out never grows past `limit`; a result of exactly
    // `limit` bytes still passes.
    if (out->size() + produced > limit) {
      status = Z_MEM_ERROR;
      break;
    }
    out->insert(out->end(), piece, piece + produced);
    // Input used up without an end of stream: the data are cut short.
    if (status == Z_BUF_ERROR && zs.avail_in == 0 && consumed == length) break;
    // Z_BUF_ERROR only says that this call made no progress and is not fatal to zlib; with input
    // left, the loop goes on.
    if (status == Z_BUF_ERROR) status = Z_OK;
  }
  inflateEnd(&zs);
  return status == Z_STREAM_END;
}

// Works on UTF-16 units, which is sound because a line feed is never half of a surrogate pair.
CXString withCarriageReturns(const CXString& text) {
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  std::u16string converted(reinterpret_cast<const char16_t*>(units), count);
  std::replace(converted.begin(), converted.end(), u'\n', u'\r');
  CXString result;
  result.setUChars(reinterpret_cast<const unsigned short*>(converted.data()), u32(converted.size()), 0);
  return result;
}

CXString decodeText(bool utf8, const u8* data, u64 length) {
  // mapISO8859_1 converts line feeds itself, so only the UTF-8 branch needs withCarriageReturns.
  if (!utf8) return mapISO8859_1(reinterpret_cast<const char*>(data), length);
  CXString text;
  text.setChars(reinterpret_cast<const char*>(data), u32(length), static_cast<const char*>(nullptr));
  return withCarriageReturns(text);
}

// The length of the zero-terminated field at `from`, or npos when no zero
// byte ends it before `end`.
size_t fieldLength(const u8* from, const u8* end) {
  const void* zero = std::memchr(from, 0, size_t(end - from));
  return zero ? size_t(static_cast<const u8*>(zero) - from) : std::string::npos;
}

// The first MHDR fixes the size, replacing that of an earlier header, and later headers are then
// ignored. Without an MHDR each IHDR or JHDR overwrites the size, so the last one counts.
void readHeader(CByteReader data, u32 type, bool sizeFixed, bool* mhdrSeen, CPNGInfo* info) {
  if (data.left() < 8) return;
  if (type == "MHDR"_4cc) {
    if (*mhdrSeen) return;
    *mhdrSeen = true;
  } else if (sizeFixed) {
    return;
  }
  info->m_width = data.readBE32();
  info->m_height = data.readBE32();
  if (type != "IHDR"_4cc || data.left() < 2) return;
  const u8 depth = data.readU8();
  const u8 colourType = data.readU8();
  // Colour types 0 and 4 are greyscale without and with alpha. Type 0 at depth 1 gives mode 0, at
  // depth 8 mode 1; palette and RGB types give mode 2.
  if (colourType == 0) {
    info->m_colorMode = depth == 1 ? 0 : 1;
  } else if (colourType == 4) {
    info->m_colorMode = depth <= 2 ? 0 : 1;
  } else {
    info->m_colorMode = 2;
  }
}

double perInch(u32 perMetre) {
  // 2835 pixels per metre are 28.35 per centimetre, times 2.54 gives about 72.01 per inch. Zero
  // falls back to the value that reset() sets.
  return perMetre == 0 ? 72.0 : perMetre / 100.0 * kCentimetresPerInch;
}

void readPhysicalSize(CByteReader data, CPNGInfo* info) {
  if (data.left() < 9) return;
  const u32 horizontal = data.readBE32(), vertical = data.readBE32();
  // Unit 1 is the metre. With another unit the two numbers give only a pixel aspect ratio, so both
  // resolutions become 72.
  const bool metres = data.readU8() == 1;
  info->m_horizontalResolution = metres ? perInch(horizontal) : 72.0;
  info->m_verticalResolution = metres ? perInch(vertical) : 72.0;
}

CXString iccProfileName(std::vector<u8>& profile) {
  CXString name;
  CICCProfile* const reader = new (std::nothrow) CICCProfile;
  if (!reader) return name;
  // The size fits u32 because inflateAll capped the profile at kMaxInflatedProfile. A refused
  // profile leaves the name empty, which makes readICCProfile fall back.
  if (reader->initialize(profile.data(), u32(profile.size()), 0)) reader->getProfileName(&name);
  reader->ExternalRelease();
  return name;
}

void readICCProfile(CByteReader chunk, CPNGInfo* info) {
  const u8* const data = chunk.current();
  const u64 length = chunk.left();
  const u8* const end = data + length;
  const size_t nameLength = fieldLength(data, end);
  // The data are a name, its zero byte, a method byte and the zlib stream. npos must be tested
  // first, as npos + 2 would wrap to 1 and pass the length test.
  if (nameLength == std::string::npos || nameLength + 2 > length) return;
  CXString name;
  std::vector<u8> profile;
  if (data[nameLength + 1] == 0 &&
      inflateAll(data + nameLength + 2, length - nameLength - 2, kMaxInflatedProfile, &profile)) {
    name = iccProfileName(profile);
  }
  // Another compression method, damaged data or a profile without a name leaves the name written
  // in the chunk itself.
  if (name.isEmpty()) name = mapISO8859_1(reinterpret_cast<const char*>(data), nameLength);
  info->m_iccProfileName = name;
}

// Hands a text chunk to getTextInfo: its keyword, kind and text.
void readText(u32 type, CByteReader chunk, u64 chunkOffset, CPNGInfo* info) {
  const u8* const data = chunk.current();
  const u32 length = u32(chunk.left());
  const u8* const end = data + length;
  const size_t keywordLength = fieldLength(data, end);
  if (keywordLength == std::string::npos) return;
  const std::string keyword(reinterpret_cast<const char*>(data), keywordLength);
  const u8* text = data + keywordLength + 1;
  int kind = kPngLatin1;
  if (type == "zTXt"_4cc) {
    // zlib is the only method; the others must not pass for another kind.
    if (text == end || *text++ != 0) return;
    kind = kPngZlibLatin1;
  } else if (type == "iTXt"_4cc) {
    // After the keyword come a compression flag, a method byte, two zero-terminated fields and the
    // text, which has no terminator. For "Title", 0, 0, "en", an empty field and "Hi", `text`
    // moves from offset 6 to 8, 11 and 12, leaving 2 bytes.
    if (end - text < 2) return;
    const u8 compressed = text[0];
    const u8 method = text[1];
    if (compressed == 0) {
      kind = kPngUTF8;
    } else if (compressed == 1 && method == 0) {
      kind = kPngZlibUTF8;
    } else {
      return;
    }
    text += 2;
    for (int field = 0; field < 2; ++field) {  // language tag, translated keyword
      const size_t skipped = fieldLength(text, end);
      if (skipped == std::string::npos) return;
      text += skipped + 1;
    }
  }
  getTextInfo(keyword.c_str(), kind, text, u64(end - text), chunkOffset, length, info);
}

bool isTextChunk(u32 type) { return type == "tEXt"_4cc || type == "zTXt"_4cc || type == "iTXt"_4cc; }

// How many bytes of the chunk's data are read: the header chunks' leading
// bytes, the text and profile chunks whole, nothing of the others.
u32 bytesToRead(u32 type, u32 length) {
  if (type == "IHDR"_4cc || type == "JHDR"_4cc) return std::min(length, kHeaderChunkBytes);
  if (type == "MHDR"_4cc) return std::min(length, kMHDRBytes);
  if (type == "pHYs"_4cc) return std::min(length, kPHYsBytes);
  if (type == "iCCP"_4cc || isTextChunk(type)) return length;
  return 0;
}

// Acts on one chunk of the scan.
void readChunk(const tPngChunk& chunk, bool* mhdrSeen, CPNGInfo* info) {
  const u32 type = chunk.type;
  // Must come before the atEnd test: bytesToRead asks for nothing of an IDAT chunk, so its reader
  // is at the end from the start.
  if (type == "IDAT"_4cc) info->setFirstImageDataChunkOffset(chunk.offset);
  if (chunk.data.atEnd()) return;
  if (type == "IHDR"_4cc || type == "JHDR"_4cc || type == "MHDR"_4cc) {
    readHeader(chunk.data, type, *mhdrSeen, mhdrSeen, info);
  } else if (type == "pHYs"_4cc) {
    readPhysicalSize(chunk.data, info);
  } else if (type == "iCCP"_4cc) {
    readICCProfile(chunk.data, info);
  } else if (isTextChunk(type)) {
    readText(type, chunk.data, chunk.offset, info);
  }
}

// Shared by scanChunks and loadChunk. The loader calls move `cursor`; `size` is the whole
// stream's. The loader is borrowed from pngWalkChunks, which releases it.
struct tScan {
  CDataLoading* loader;
  u8* cursor;
  unsigned long long size;
};

// Reads one chunk whose length and type were read, the `wanted` leading
// bytes of its data into *data; false when the data cannot be read.
bool loadChunk(tScan* scan, u32 length, u32 wanted, std::unique_ptr<u8[]>* data, u32* read) {
  data->reset(wanted > 0 ? new (std::nothrow) u8[wanted] : nullptr);
  *read = *data ? wanted : 0;  // a chunk without memory is skipped
  if (*read > 0 && !scan->loader->read(&scan->cursor, data->get(), *read)) return false;
  // Skips the unread data and the CRC together, in 64 bits because a length near 4 GiB plus 4
  // would wrap in 32.
  return scan->loader->skipBytes(&scan->cursor, u64(length - *read) + kCRCSize);
}

bool scanChunks(tScan* scan, const tPngChunkWanted& wanted, const tPngChunkVisit& visit) {
  if (!scan->loader->setPos(kSignatureSize, &scan->cursor)) return false;
  // Stops at the end of the stream, not at an IEND chunk, so whatever follows IEND is walked as
  // chunks too.
  while (!scan->loader->hasEndReached(&scan->cursor)) {
    const u64 chunkOffset = scan->loader->getPos(&scan->cursor);
    u8 header[8];
    if (!scan->loader->read(&scan->cursor, header, sizeof header)) return false;
    CByteReader fields(header, sizeof header);
    // In a 100-byte stream a chunk at offset 33 has 100 - 33 - 8 = 59 bytes after its header, so
    // its length may be at most 55, leaving 4 for the CRC.
    const u32 length = fields.readBE32(), type = fields.readBE32();
    // Checked before anything is allocated: the length comes from the file.
    if (u64(length) + kCRCSize > scan->size - chunkOffset - sizeof header) return false;
    // Freed at the end of each turn, so a visitor must not keep the chunk's reader or pointers
    // into it.
    std::unique_ptr<u8[]> data;
    u32 read = 0;
    if (!loadChunk(scan, length, std::min(length, wanted(type, length)), &data, &read)) return false;
    visit(tPngChunk{type, length, chunkOffset, CByteReader(data.get(), read)});
  }
  return true;
}

}  // namespace

// Run by the constructor and before each scan by pngGetInfo, so nothing of an earlier file stays
// in a reused record.
void CPNGInfo::reset() {
  m_width = m_height = 0;
  m_colorMode = 2;
  m_horizontalResolution = m_verticalResolution = 72;
  m_iccProfileName = CXString();
  for (CXString& text : m_texts) text = CXString();
  m_xmp.clear();
  m_xmp.shrink_to_fit();
  m_xmpChunkOffset = 0;
  m_xmpChunkLength = 0;
  m_firstIDATOffset = 0;
}

// The old packet is cleared before the copy, so `data` must not point into it.
void CPNGInfo::setXMPData(const void* data, u32 size) {
  m_xmp.clear();
  if (data && size > 0) m_xmp.assign(static_cast<const u8*>(data), static_cast<const u8*>(data) + size);
}

void CPNGInfo::setXMPChunkInfo(const u64& offset, const u32& length) {
  m_xmpChunkOffset = offset;
  m_xmpChunkLength = length;
}

int CPNGInfo::getXMPChunkInfo(u64* offset, u32* length) const {
  *offset = m_xmpChunkOffset;
  *length = m_xmpChunkLength;
  return m_xmpChunkOffset != 0 && m_xmpChunkLength != 0;
}

void CPNGInfo::setFirstImageDataChunkOffset(const u64& offset) {
  // 0 can mean "not set" because the signature puts the first chunk at offset 8. An image split
  // over several IDAT chunks reports the first.
  if (m_firstIDATOffset == 0) m_firstIDATOffset = offset;
}

int CPNGInfo::getFirstImageDataChunkOffset(u64* offset) const {
  *offset = m_firstIDATOffset;
  return m_firstIDATOffset != 0;
}

int pngWalkChunks(IDataStream* stream, const tPngChunkWanted& wanted, const tPngChunkVisit& visit) {
  CDataLoading* const loader = new (std::nothrow) CDataLoading;
  if (!loader) return 0;
  tScan scan = {loader, nullptr, 0};
  // The order matters: the size is known and at least 8 before scanChunks seeks past the signature
  // and subtracts offsets from it.
  const int scanned = loader->setStream(stream, &scan.cursor, 0, kLoaderBuffer) && loader->getSize(&scan.size) &&
                      scan.size >= kSignatureSize && scanChunks(&scan, wanted, visit);
  loader->ExternalRelease();
  return scanned;
}

int pngGetInfo(IDataStream* stream, CPNGInfo* info) {
  info->reset();
  // Lives for one scan and is shared by its readHeader calls through the lambda.
  bool mhdrSeen = false;
  return pngWalkChunks(stream, bytesToRead, [&](const tPngChunk& chunk) { readChunk(chunk, &mhdrSeen, info); });
}

void getTextInfo(const char* keyword, int kind, const u8* text, u64 length, const u64& chunkOffset, u32 chunkLength,
                 CPNGInfo* info) {
  if (strcasecmp(keyword, kXMPKeyword) == 0) {
    info->setXMPChunkInfo(chunkOffset, chunkLength);
    const bool uncompressed = kind == kPngLatin1 || kind == kPngUTF8;
    // A compressed packet is not inflated: its chunk is still located, but null clears any packet
    // kept from an earlier chunk.
    info->setXMPData(uncompressed ? text : nullptr, uncompressed ? u32(length) : 0);
    return;
  }
  for (u32 i = 0; i < kPngTextCount; ++i) {
    if (strcasecmp(keyword, kTextKeywords[i]) == 0) {
      // The result can be ignored: a text that does not decode leaves an earlier one of the same
      // keyword in place.
      getCompressedText(kind, text, length, &info->m_texts[i]);
      return;
    }
  }
}

int getCompressedText(int kind, const u8* data, u64 length, CXString* out) {
  if (kind == kPngLatin1 || kind == kPngUTF8) {
    *out = decodeText(kind == kPngUTF8, data, length);
    return 1;
  }
  if (kind != kPngZlibLatin1 && kind != kPngZlibUTF8) return 0;
  std::vector<u8> inflated;
  // Inflates into a local buffer, so *out is touched only after the whole text has decoded.
  if (!inflateAll(data, length, kMaxInflatedText, &inflated)) return 0;
  *out = decodeText(kind == kPngZlibUTF8, inflated.data(), inflated.size());
  return 1;
}

CXString mapISO8859_1(const char* text, u64 length) {
  if (length > 0 && text[length - 1] == 0) --length;
  std::u16string units(size_t(length), u'\0');
  for (u64 i = 0; i < length; ++i) {
    // The cast to u8 comes first because plain char may be signed: 0xE9 would otherwise widen to
    // 0xFFE9 instead of U+00E9. Latin-1 codes equal the first 256 Unicode code points.
    const char16_t unit = u8(text[i]);
    units[i] = unit == u'\n' ? u'\r' : unit;
  }
  CXString result;
  result.setUChars(reinterpret_cast<const unsigned short*>(units.data()), u32(units.size()), 0);
  return result;
}

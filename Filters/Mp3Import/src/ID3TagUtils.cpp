// The ID3 tag reader (ID3TagUtils.h).

#include "ID3TagUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CByteReader.h"
#include "CPNGPixmap.h"
#include "ID3Text.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "comsComponentsFactory.h"

namespace {

constexpr u64 kVersion1Size = 128;
constexpr u64 kVersion2HeaderSize = 10;
// The zero padding after a tag's declared end is read in pieces of this
// size.
constexpr u64 kPaddingPiece = 4096;
// The side a JPEG picture is decoded for, at 1/2, 1/4 or 1/8 of its size
// when it is larger.
constexpr unsigned kPictureSide = 1024;

// The version 1 fields: offset and length in the 128 bytes.
struct tVersion1Field {
  u64 offset;
  u64 length;
};
constexpr tVersion1Field kV1Title = {3, 30};
constexpr tVersion1Field kV1Artist = {33, 30};
constexpr tVersion1Field kV1Album = {63, 30};
constexpr tVersion1Field kV1Year = {93, 4};
constexpr tVersion1Field kV1Comment = {97, 30};
constexpr u64 kV1Genre = 127;
constexpr u32 kLastGenre = 147;

bool readAt(IDataStream* stream, u64 position, void* out, u64 count) {
  return stream->setPos(position) == 0 && stream->read(out, count) == 0;
}

// The position of the first non-zero byte at or after `from` (the stream's
// size when there is none), read in pieces of kPaddingPiece.
bool zerosFrom(IDataStream* stream, u64 from, u64 size, u64* end) {
  u8 piece[kPaddingPiece];
  u64 at = from;
  while (at < size) {
    const u64 count = size - at < kPaddingPiece ? size - at : kPaddingPiece;
    if (!readAt(stream, at, piece, count)) return false;
    const u8* nonZero = std::find_if(piece, piece + count, [](u8 byte) { return byte != 0; });
    at += u64(nonZero - piece);
    if (nonZero != piece + count) break;
  }
  *end = at;
  return true;
}

// A version 2 size: four bytes of seven bits each.
u64 syncSafe(CByteReader& reader) {
  u64 size = 0;
  for (int i = 0; i < 4; ++i) size = size << 7 | (reader.readU8() & 0x7F);
  return size;
}

// Moves `reader` past a description that ends with a zero byte, or a zero
// unit for the UTF-16 encodings; 0 when there is no terminator.
int skipDescription(CByteReader& reader, u8 encoding) {
  const bool wide = encoding == kID3UTF16WithMark || encoding == kID3UTF16NoMark;
  while (!reader.atEnd()) {
    if (wide) {
      const u16 unit = reader.readLE16();
      if (reader.failed()) return 0;
      if (!unit) return 1;
    } else if (!reader.readU8()) {
      return 1;
    }
  }
  return 0;
}

int pixmapOf(const u8* data, u64 length, IPixmap** pixmap) {
  static const u8 kJPEG[] = {0xFF, 0xD8, 0xFF};
  static const u8 kPNG[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (length > sizeof kJPEG && length <= 0xFFFFFFFF && std::memcmp(data, kJPEG, sizeof kJPEG) == 0) {
    // Decoded at a scale that still reaches kPictureSide: a picture whose
    // header declares a huge size is not decoded at that size.
    return createMemoryPixmapInstanceFromJPEG(const_cast<u8*>(data), unsigned(length), kPictureSide, kPictureSide,
                                              pixmap) == 0 &&
           *pixmap;
  }
  if (length > sizeof kPNG && length <= 0xFFFFFFFF && std::memcmp(data, kPNG, sizeof kPNG) == 0) {
    return CPNGPixmap::createPixmap(data, unsigned(length), pixmap);
  }
  return 0;
}

}  // namespace

int CID3TagUtils::initialize(IDataStream* stream) {
  u64 size = 0;
  if (!stream || stream->getSize(&size) != 0) return 0;
  char mark[3] = {};
  if (size > kVersion1Size) {
    if (!readAt(stream, size - kVersion1Size, mark, 3)) return 0;
    if (std::memcmp(mark, "TAG", 3) == 0) {
      if (!readAt(stream, size - kVersion1Size, m_version1, kVersion1Size)) return 0;
      m_hasVersion1 = true;
    }
  }
  if (size <= kVersion2HeaderSize) return 1;
  u8 header[kVersion2HeaderSize];
  if (!readAt(stream, 0, header, kVersion2HeaderSize)) return 0;
  if (std::memcmp(header, "ID3", 3) != 0) return 1;
  CByteReader reader(header + 6, 4);
  const u64 declaredEnd = kVersion2HeaderSize + syncSafe(reader);
  if (declaredEnd > size) return 0;
  // Zero bytes after the declared end belong to the tag, since writers pad
  // beyond the size they state; no frame lies in them (a frame walk stops
  // at the first zero byte), so they are counted and never kept.
  if (!zerosFrom(stream, declaredEnd, size, &m_paddedEnd)) return 0;
  m_frames.resize(declaredEnd - kVersion2HeaderSize);
  if (!m_frames.empty() && !readAt(stream, kVersion2HeaderSize, m_frames.data(), m_frames.size())) return 0;
  m_majorVersion = header[3];
  m_hasVersion2 = true;
  return 1;
}

int CID3TagUtils::frameData(const char* id22, const char* id23, const u8** data, u64* length) const {
  if (!m_hasVersion2) return 0;
  CByteReader reader(m_frames.data(), m_frames.size());
  if (m_majorVersion == 2) {
    while (reader.left() >= 6 && *reader.current()) {
      const u8* id = reader.readBytes(3);
      const u32 size = reader.readBE24();
      const u8* bytes = reader.readBytes(size);
      if (reader.failed()) return 0;
      if (std::memcmp(id, id22, 3) == 0) {
        *data = bytes;
        *length = size;
        return 1;
      }
    }
    return 0;
  }
  if (m_majorVersion != 3 && m_majorVersion != 4) return 0;
  while (reader.left() >= 10 && *reader.current()) {
    const u8* id = reader.readBytes(4);
    // Version 2.4 states frame sizes in seven-bit bytes, as the tag's.
    u64 size = m_majorVersion == 4 ? syncSafe(reader) : reader.readBE32();
    const u16 flags = reader.readBE16();
    if (size > reader.left()) size = reader.left();
    const u8* bytes = reader.readBytes(size);
    if (std::memcmp(id, id23, 4) == 0) {
      if (flags) return 0;
      *data = bytes;
      *length = size;
      return 1;
    }
  }
  return 0;
}

int CID3TagUtils::textFrame(const char* id22, const char* id23, CXString* text) const {
  const u8* data = nullptr;
  u64 length = 0;
  if (!frameData(id22, id23, &data, &length) || length == 0) return 0;
  return getUStringFromData(data + 1, length - 1, data[0], text);
}

int CID3TagUtils::describedFrame(const char* id22, const char* id23, u64 skipped, CXString* text) const {
  const u8* data = nullptr;
  u64 length = 0;
  if (!frameData(id22, id23, &data, &length)) return 0;
  CByteReader reader(data, length);
  const u8 encoding = reader.readU8();
  reader.skip(skipped);
  if (reader.failed() || !skipDescription(reader, encoding)) return 0;
  return getUStringFromData(reader.current(), reader.left(), encoding, text);
}

int CID3TagUtils::textOrVersion1(const char* id22, const char* id23, u64 offset, u64 length, CXString* text) const {
  if (textFrame(id22, id23, text)) return 1;
  if (!m_hasVersion1) return 0;
  *text = id3Version1Text(m_version1 + offset, length);
  return 1;
}

int CID3TagUtils::id3GetTitle(CXString* text) const {
  return textOrVersion1("TT2", "TIT2", kV1Title.offset, kV1Title.length, text);
}

int CID3TagUtils::id3GetInterpret(CXString* text) const {
  return textOrVersion1("TP1", "TPE1", kV1Artist.offset, kV1Artist.length, text);
}

int CID3TagUtils::id3GetAlbum(CXString* text) const {
  return textOrVersion1("TAL", "TALB", kV1Album.offset, kV1Album.length, text);
}

int CID3TagUtils::id3GetYear(CXString* text) const {
  return textOrVersion1("TYE", "TYER", kV1Year.offset, kV1Year.length, text);
}

int CID3TagUtils::id3GetComment(CXString* text) const {
  if (describedFrame("COM", "COMM", 3, text)) return 1;
  if (!m_hasVersion1) return 0;
  *text = id3Version1Text(m_version1 + kV1Comment.offset, kV1Comment.length);
  return 1;
}

u32 CID3TagUtils::genreString(u32 genre) {
  if (genre > kLastGenre) return 0;
  // Genre 84 repeats the name of genre 30; the names of the genres past
  // 125 follow the mode-extension texts.
  if (genre == 84) return 370;
  return genre <= 125 ? 340 + genre : 355 + genre;
}

int CID3TagUtils::id3GetGenre(u32* stringID, CXString* text) const {
  const u8* data = nullptr;
  u64 length = 0;
  if (frameData("TCO", "TCON", &data, &length) && length > 0) {
    if (data[0] == kID3Latin1 && length > 1 && data[1] == '(') {
      const std::string digits(reinterpret_cast<const char*>(data + 2), length - 2);
      const long genre = std::strtol(digits.c_str(), nullptr, 10);
      *stringID = genre < 0 ? 0 : genreString(u32(genre > long(kLastGenre) ? kLastGenre + 1 : genre));
      return *stringID != 0;
    }
    if (getUStringFromData(data + 1, length - 1, data[0], text)) {
      *stringID = 0;
      return 1;
    }
  }
  if (!m_hasVersion1) return 0;
  *stringID = genreString(m_version1[kV1Genre]);
  return *stringID != 0;
}

int CID3TagUtils::id3GetUserURL(CXString* text) const { return describedFrame("WXX", "WXXX", 0, text); }

int CID3TagUtils::id3GetCopyright(CXString* text) const { return textFrame("TCR", "TCOP", text); }

int CID3TagUtils::id3GetComposer(CXString* text) const { return textFrame("TCM", "TCOM", text); }

int CID3TagUtils::id3GetTrack(CXString* text) const { return textFrame("TRK", "TRCK", text); }

int CID3TagUtils::id3GetEncodedBy(CXString* text) const {
  // Some writers store the ID with a blank for its last character.
  return textFrame("TEN", "TENC", text) || textFrame("TEN", "TEN ", text);
}

int CID3TagUtils::id3GetOriginalArtist(CXString* text) const { return textFrame("TOA", "TOPE", text); }

int CID3TagUtils::id3GetUserText(CXString* text) const { return describedFrame("TXX", "TXXX", 0, text); }

int CID3TagUtils::id3GetUnsynchronizedLyrics(CXString* text) const { return describedFrame("ULT", "USLT", 3, text); }

int CID3TagUtils::id3GetPicture(u8 type, IPixmap** pixmap) const {
  const u8* data = nullptr;
  u64 length = 0;
  if (!frameData("PIC", "APIC", &data, &length)) return 0;
  CByteReader reader(data, length);
  const u8 encoding = reader.readU8();
  if (m_majorVersion == 2) {
    reader.skip(3);
  } else {
    while (!reader.atEnd() && reader.readU8()) {
    }
  }
  const u8 pictureType = reader.readU8();
  if (reader.failed() || (type != 255 && type != pictureType) || !skipDescription(reader, encoding)) return 0;
  return pixmapOf(reader.current(), reader.left(), pixmap);
}

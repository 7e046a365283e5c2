// Telling movie files by their first bytes (MovieFormats.h).

#include "MovieFormats.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "CByteReader.h"
#include "CXString.h"
#include "DataReading.h"

namespace {

// Whether the four characters at `code` are one of `codes`.
bool isOneOf(const u8* code, std::initializer_list<const char*> codes) {
  for (const char* candidate : codes) {
    if (std::memcmp(code, candidate, 4) == 0) return true;
  }
  return false;
}

// The brands of files that only look like movies: sound (left to the sound
// filter) and pictures or camera raw files in the same box format.
bool isOtherFilesBrand(const u8* brand) {
  return isOneOf(brand, {"M4A ", "M4B ", "M4P ", "F4A ", "F4B ", "heic", "heix", "hevc", "hevx", "heim", "heis",
                         "hevm", "hevs", "mif1", "msf1", "miaf", "avif", "avis", "avci", "crx ", "jpeg", "jpgs"});
}

// The movie format a brand names; kCount for a brand of no known movie.
tMovieFormat formatOfBrand(const u8* brand) {
  if (std::memcmp(brand, "qt  ", 4) == 0) return tMovieFormat::kQuickTime;
  if (std::memcmp(brand, "3g", 2) == 0 || std::memcmp(brand, "kddi", 4) == 0) return tMovieFormat::k3GPP;
  if (std::memcmp(brand, "M4V", 3) == 0) return tMovieFormat::kM4V;
  if (isOneOf(brand, {"isom", "iso2", "iso3", "iso4", "iso5", "iso6", "iso7", "iso8", "iso9", "mp41",
                      "mp42", "mp71", "avc1", "avc2", "avc3", "avc4", "dash", "msdh", "msix", "MSNV",
                      "XAVC", "NDAS", "mmp4", "mp4v", "f4v ", "f4p ", "nvr1", "FACE"})) {
    return tMovieFormat::kMPEG4;
  }
  return tMovieFormat::kCount;
}

bool isSoundName(const CXString& extension) {
  for (const char* name : {"m4a", "m4b", "m4p", "m4r"}) {
    if (extension.equals(CXString(name), kStringCompareIgnoreCase)) return true;
  }
  return false;
}

// A file of the MPEG-4 box format that begins with its file-type box: the
// major brand decides, else a compatible brand of a movie.
tMovieFormat boxFormatOfFileType(CByteReader head) {
  const u32 boxSize = head.readBE32();
  head.skip(4);
  const u8* major = head.readBytes(4);
  head.skip(4);  // minor version
  if (!major || boxSize < 16 || isOtherFilesBrand(major)) return tMovieFormat::kCount;
  const tMovieFormat format = formatOfBrand(major);
  if (format != tMovieFormat::kCount) return format;
  CByteReader compatible = head.subReader(std::min<u64>(boxSize - 16, head.left()));
  while (const u8* brand = compatible.readBytes(4)) {
    if (isOtherFilesBrand(brand)) return tMovieFormat::kCount;
    if (formatOfBrand(brand) != tMovieFormat::kCount) return tMovieFormat::kMPEG4;
  }
  return tMovieFormat::kCount;
}

// A QuickTime movie of the years before the file-type box: its first atom
// is one a movie begins with, of a size an atom can have.
bool isClassicQuickTime(CByteReader head) {
  const u32 size = head.readBE32();
  const u8* type = head.readBytes(4);
  return type && (size == 1 || size >= 8) && isOneOf(type, {"moov", "mdat", "free", "skip", "wide", "pnot"});
}

// The DocType of an EBML header ("matroska" when it names none).
tMovieFormat ebmlFormat(const u8* head, u64 length) {
  constexpr u64 kEBMLHeader = 0x0A45DFA3, kDocType = 0x0282;
  u8* cursor = const_cast<u8*>(head);
  u64 position = 0, id = 0, size = 0;
  if (!CDataReading::getVINTBuffered(&cursor, length, &position, &id) || id != kEBMLHeader ||
      !CDataReading::getVINTBuffered(&cursor, length, &position, &size)) {
    return tMovieFormat::kCount;
  }
  const u64 end = position + std::min(size, length - position);
  while (position < end) {
    if (!CDataReading::getVINTBuffered(&cursor, end, &position, &id) ||
        !CDataReading::getVINTBuffered(&cursor, end, &position, &size) || size > end - position) {
      break;
    }
    if (id == kDocType) {
      const CByteReader text(cursor, size);
      if (text.startsWith("webm", 4) && size == 4) return tMovieFormat::kWebM;
      if (text.startsWith("matroska", 8) && size == 8) return tMovieFormat::kMatroska;
      return tMovieFormat::kCount;
    }
    cursor += size;
    position += size;
  }
  return tMovieFormat::kMatroska;
}

// Whether a packet's sync byte stands at `first` and every `stride` bytes
// after it, three times at least, as far as the head reaches.
bool hasTransportSyncs(const u8* head, u64 length, u64 first, u64 stride) {
  unsigned syncs = 0;
  for (u64 at = first; at < length; at += stride, ++syncs) {
    if (head[at] != 0x47) return false;
  }
  return syncs >= 3;
}

}  // namespace

tMovieKind movieKindOf(const u8* head, u64 length, const CXString& extension) {
  const CByteReader bytes(head, length);
  tMovieKind kind;
  const auto is = [&](tMovieFormat format, tMovieLayout layout, const char* demuxer) {
    kind.format = format;
    kind.layout = layout;
    kind.demuxer = demuxer;
    return kind;
  };
  if (length < 8) return kind;
  CByteReader afterSize = bytes;
  afterSize.skip(4);
  if (afterSize.startsWith("ftyp", 4)) {
    const tMovieFormat format = isSoundName(extension) ? tMovieFormat::kCount : boxFormatOfFileType(bytes);
    return format == tMovieFormat::kCount ? kind : is(format, tMovieLayout::kBoxes, "mov");
  }
  if (isClassicQuickTime(bytes)) return is(tMovieFormat::kQuickTime, tMovieLayout::kBoxes, "mov");
  if (bytes.startsWith("\x1A\x45\xDF\xA3", 4)) {
    const tMovieFormat format = ebmlFormat(head, length);
    return format == tMovieFormat::kCount ? kind : is(format, tMovieLayout::kEBML, "matroska");
  }
  if (bytes.startsWith("RIFF", 4) && length >= 12 && std::memcmp(head + 8, "AVI ", 4) == 0) {
    return is(tMovieFormat::kAVI, tMovieLayout::kRIFF, "avi");
  }
  if (bytes.startsWith("FLV\x01", 4)) return is(tMovieFormat::kFlash, tMovieLayout::kFlashTags, "flv");
  if (bytes.startsWith("\0\0\x01\xBA", 4) || bytes.startsWith("\0\0\x01\xE0", 4)) {
    return is(tMovieFormat::kMPEG, tMovieLayout::kProgramStream, "mpeg");
  }
  if (bytes.startsWith("\0\0\x01\xB3", 4)) return is(tMovieFormat::kMPEG, tMovieLayout::kElementaryStream, "mpegvideo");
  if (!bytes.startsWith("GIF8", 4)) {
    if (hasTransportSyncs(head, length, 0, 188))
      return is(tMovieFormat::kTransport, tMovieLayout::kTransport188, "mpegts");
    if (hasTransportSyncs(head, length, 4, 192))
      return is(tMovieFormat::kTransport, tMovieLayout::kTransport192, "mpegts");
  }
  return kind;
}

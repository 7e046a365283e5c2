// The OPI reference scans (OPIReferences.h): EPS comments through the EPS
// header parser's line reader (flt_PostScript.h), the TIFF directory and
// the JPEG HELIOS records through the bounded reader (CByteReader.h).

#include "OPIReferences.h"

#include <cstring>
#include <new>
#include <vector>

#include "CByteReader.h"
#include "CDataLoading.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "JPEGReader.h"
#include "flt_PostScript.h"
#include "ommMemory.h"
#include "uStringUtils.h"

// Finds the OPI reference in the bytes of an asset. getLayoutType tells the format from the first
// bytes, and the caller then picks the scan for it. Each scan first resets the reference, then
// fills in system, row and path as far as it finds them; a result of 1 does not promise a
// reference, so the fields must be looked at. The rows of this table are tried in order and the
// code also uses them by index (0 for HELIOS tags, 2 for a name taken as it is), so moving a row
// changes behaviour.
const tOPIComment g_opiMap[kopiCommentRows] = {
    {"%HELRefID:", "%HELRefID:", 3, 1207},
    {"%%HeliosRefID:", "%%HeliosRefID:", 3, 1207},
    {"%%HeliosIncludeEPS:", "%%HeliosIncludeEPS:", 3, 1207},
    {"%%CompFileName:", "%%CompFileName:", 4, 1208},
    {"%%For: 4Sight LinoPrint", "%%For: 4Sight LinoPrint", 6, 1202},
    {"%%FSSampleHiResBinPath:", "%%FSSampleHiResBinPath:", 5, 1203},
    {"%%IPTSourceType: ", "%ALDImageFileName:", 7, 1204},
    {"%9BitsRef:", "%9BitsRef:", 8, 1205},
    {"%ALDImageFileName:", "%ALDImageFileName:", 2, 1206},
};

namespace {

constexpr unsigned kFormatBytes = 20;
// A header ends at the 21st line that is no comment.
constexpr unsigned kMaxBodyLines = 20;
constexpr u16 kTiffOPIImageID = 32781;
constexpr u16 kTiffASCII = 2;
// An ImageID with a larger count is passed over as if it were not there.
constexpr u32 kMaxImageIDLength = 1023;
constexpr unsigned kJpegLoaderBuffer = 8192;
constexpr char kHeliosPathRecord[8] = {'H', 'S', 'I', 'D', 'H', 'O', 'P', 'I'};

// Lines are length-prefixed: byte 0 holds the length and the text starts at byte 1, so {3, 'a',
// 'b', 'c'} gives "abc". Hence also the 256-byte buffers.
std::string textOf(const u8* line) { return std::string(reinterpret_cast<const char*>(line + 1), line[0]); }

std::string assetName(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  if (asset->getNameInContainer(&units) != kcomSuccess || !units) return std::string();
  const std::string name = CXString(units).getUTF8String();
  uStringDispose(units);
  return name;
}

// `count` bytes at `offset` of the stream, whose size is `size`; false
// when they lie past its end or cannot be read.
bool readAt(IDataStream* stream, u64 size, u64 offset, u64 count, std::vector<u8>* bytes) {
  // Compared by subtraction because offset + count could wrap around. With size 100, offset 90 and
  // count 20, only 10 bytes are left and the read is refused.
  if (offset > size || count > size - offset) return false;
  bytes->resize(size_t(count));
  return stream->setPos(offset) == kcomSuccess && (count == 0 || stream->read(bytes->data(), count) == kcomSuccess);
}

// The path a comment's rest gives, by the system of row `row`.
std::string pathFromComment(u8* rest, int row, IAssetAccess* asset) {
  u8 name[256];
  switch (g_opiMap[row].system) {
    case 2:
    case 5:
      // For these systems the comment gives only the folder, and the asset's own name is put
      // behind it: "Vol:Jobs:" and "a.eps" give "Vol:Jobs:a.eps".
      CPSData::deleteBlanks(rest);
      return textOf(rest) + assetName(asset);
    case 4:
    case 7:
      CPSData::deleteBlanks(rest);
      return textOf(rest);
    case 3:
      CPSData::readName(rest, name);
      // Row 2 holds a plain name; the other two HELIOS rows hold a reference whose prefix and
      // backslashes have to be removed.
      return row == 2 ? textOf(name) : getPathnameFromHeliosLayoutRef(textOf(name));
    // Systems 6 and 8 end here: they are recognised but give no path.
    default:
      return std::string();
  }
}

// Reads lines until more than kMaxBodyLines lines that are no comments have
// passed or the data end; `take` sees each line and answers true to stop.
template <class Take>
void readHeaderLines(CPSData* reader, Take take) {
  u8 line[256];
  unsigned bodyLines = 0;
  while (bodyLines <= kMaxBodyLines && !reader->atEOF() && reader->readLine(line)) {
    // An empty line counts as a body line too. Its length is tested first, since line[1] does not
    // belong to an empty line.
    if (line[0] == 0 || line[1] != '%') ++bodyLines;
    // Runs after the counting, so the line that reaches the limit is still seen before the loop
    // ends.
    if (take(line)) return;
  }
}

int scanPostScript(CPSData* reader, IAssetAccess* asset, tOPIReference* reference) {
  unsigned long long size = 0;
  if (!reader->openStream(asset, 0) || !reader->getSize(&size) || size <= 19 || !reader->gotoPostScriptStart()) {
    return 0;
  }
  // Remembered in front of the header line for the second pass.
  const unsigned long long start = reader->getPos();
  u8 line[256];
  // PostScript without this header is a finished scan that found nothing, not a failure.
  if (!reader->readLine(line) || !CPSData::startsWith(line, "%!PS-Adobe-")) return 1;
  readHeaderLines(reader, [&](u8* comment) {
    for (unsigned row = 0; row < kopiCommentRows; ++row) {
      if (!CPSData::startsWith(comment, g_opiMap[row].systemComment)) continue;
      // The first line that matches any row settles the system, and later comments of other
      // systems no longer count.
      reference->row = int(row);
      reference->system = g_opiMap[row].system;
      // Where both comments are the same, this line already holds the path. Row 6 is different:
      // "%%IPTSourceType: " only names the system, and its path stands in "%ALDImageFileName:".
      if (std::strcmp(g_opiMap[row].pathComment, g_opiMap[row].systemComment) == 0) {
        reference->path = pathFromComment(comment, int(row), asset);
      }
      return true;
    }
    return false;
  });
  // The second pass starts over from the header, because the path comment may stand before the one
  // that named the system.
  if (reference->row < 0 || !reference->path.empty() || !reader->setPos(start)) return 1;
  const char* const pathComment = g_opiMap[reference->row].pathComment;
  readHeaderLines(reader, [&](u8* comment) {
    if (CPSData::startsWith(comment, pathComment)) reference->path = pathFromComment(comment, reference->row, asset);
    return !reference->path.empty();
  });
  return 1;
}

bool isTiff(const u8* bytes) {
  // One matching version byte is enough for the format test; getOPIInfoFromTIFF itself insists on
  // the full value 42.
  return (bytes[0] == 'I' && bytes[1] == 'I' && (bytes[2] == 42 || bytes[3] == 0)) ||
         (bytes[0] == 'M' && bytes[1] == 'M' && (bytes[2] == 0 || bytes[3] == 42));
}

}  // namespace

std::string getPathnameFromHeliosLayoutRef(const std::string& reference) {
  const size_t brace = reference.find('}');
  std::string path = brace == std::string::npos ? reference : reference.substr(brace + 1);
  std::erase(path, '\\');
  return path;
}

int getLayoutType(IAssetAccess* asset, tLayoutType* format) {
  *format = kopiUnknownFormat;
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  std::vector<u8> head;
  // The size must be above 20, so a file of exactly 20 bytes has no format. In return the
  // comparisons below may read their bytes without further checks.
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess ||
      size <= kFormatBytes || !readAt(stream, size, 0, kFormatBytes, &head)) {
    return 0;
  }
  const u8* const bytes = head.data();
  if (isTiff(bytes)) {
    *format = kopiTIFF;
  } else if (std::memcmp(bytes, kDosEpsMagic, 4) == 0 || std::memcmp(bytes, "%!PS-Adobe", 10) == 0) {
    *format = kopiEPS;
  } else if (std::memcmp(bytes, "%PDF-", 5) == 0) {
    *format = kopiPDF;
  } else if (bytes[0] == 0xFF && bytes[1] == 0xD8) {
    *format = kopiJPEG;
  }
  return *format != kopiUnknownFormat;
}

int getOPIInfoFromEPSF(IAssetAccess* asset, tOPIReference* reference) {
  *reference = tOPIReference();
  CPSData* const reader = new (std::nothrow) CPSData;
  if (!reader) return 0;
  const int scanned = scanPostScript(reader, asset, reference);
  // The reader is given back through its own release call, whatever the scan returned.
  reader->ExternalRelease();
  return scanned;
}

int getOPIInfoFromTIFF(IAssetAccess* asset, tOPIReference* reference) {
  *reference = tOPIReference();
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  std::vector<u8> bytes;
  if (asset->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess ||
      size < kFormatBytes || !readAt(stream, size, 0, 8, &bytes) || !isTiff(bytes.data())) {
    return 0;
  }
  const bool bigEndian = bytes[0] == 'M';
  CByteReader header(bytes.data(), bytes.size());
  header.skip(2);
  if (header.read16(bigEndian) != 42) return 0;
  // The last use of `header`: it reads from `bytes`, which the next readAt overwrites and may
  // move.
  const u64 directory = header.read32(bigEndian);
  if (!readAt(stream, size, directory, 2, &bytes)) return 0;
  const u64 entries = CByteReader(bytes.data(), bytes.size()).read16(bigEndian);
  // Held in 64 bits, the sum and product cannot overflow; the largest directory is 65535 * 12 =
  // 786420 bytes, and one that runs past the end of the file is refused whole.
  if (!readAt(stream, size, directory + 2, entries * 12, &bytes)) return 0;
  CByteReader entry(bytes.data(), bytes.size());
  for (u64 index = 0; index < entries; ++index) {
    const u16 tag = entry.read16(bigEndian);
    const u16 type = entry.read16(bigEndian);
    const u32 count = entry.read32(bigEndian);
    // Taken before the test below, so that each turn uses up 2 + 2 + 4 + 4 = 12 bytes and `entry`
    // stands at the next entry also after a continue.
    CByteReader value = entry.subReader(4);
    if (tag != kTiffOPIImageID || type != kTiffASCII || count > kMaxImageIDLength) continue;
    // Up to four bytes stand in the entry itself, as TIFF keeps every
    // value that fits there.
    std::vector<u8> text(value.current(), value.current() + 4);
    // A longer text lies elsewhere in the file, at the offset these four bytes hold. It goes into
    // its own vector because `entry` still reads from `bytes`. If it cannot be read, the scan ends
    // without a reference.
    if (count > 4 && !readAt(stream, size, value.read32(bigEndian), count, &text)) return 1;
    // Cuts a text kept in the entry to its real length, say from 4 bytes to 3.
    text.resize(count);
    const std::string id(text.begin(), text.end());
    // The text ends at its first zero byte, or with the count if it has none.
    reference->path = getPathnameFromHeliosLayoutRef(id.substr(0, id.find('\0')));
    reference->system = kopiHelios;
    reference->row = 0;
    return 1;
  }
  return 1;
}

int getOPIInfoFromJPEG(IAssetAccess* asset, tOPIReference* reference) {
  *reference = tOPIReference();
  CDataLoading* const loader = new (std::nothrow) CDataLoading;
  if (!loader) return 0;
  CJPEGinfo info;
  u8* cursor = nullptr;
  u8** records = nullptr;
  CInterfacePtr<IDataStream> stream;
  // A scan that breaks off behind the HELIOS segments keeps them: each item
  // it recorded lies whole in the data.
  if (loader->openStream(asset, &cursor, 0, kJpegLoaderBuffer)) {
    jpegGetInfoDL(loader, &cursor, &info);
    loader->getOriginalDataStream(&stream);
  }
  const bool found = stream && info.m_helios.count > 0;
  if (found) CJPEGinfo::getItemDataHdl(stream, info.m_helios, &records);
  loader->ExternalRelease();
  if (!found) return 0;
  reference->system = kopiHelios;
  reference->row = 0;
  // HELIOS data that cannot be loaded still name the system, but without a path setAsset does not
  // take the asset as a layout file.
  if (!records) return 1;
  CByteReader reader(*records, ommGetHdlSize(records));
  reader.skip(4);
  // A record head takes 10 bytes: 8 of identifier and 2 of big-endian length. Fewer bytes than
  // that end the walk.
  while (reader.left() >= 10) {
    const u8* const id = reader.readBytes(8);
    const u16 length = reader.readBE16();
    // A length beyond the data left ends the walk, and the path stays empty.
    if (length > reader.left()) break;
    const u8* const data = reader.readBytes(length);
    // The data are already consumed here, so the next turn starts at the following record.
    if (std::memcmp(id, kHeliosPathRecord, 8) != 0) continue;
    const std::string text(reinterpret_cast<const char*>(data), length);
    const size_t brace = text.find('}');
    // Cut at the brace as in getPathnameFromHeliosLayoutRef, but backslashes are kept.
    reference->path = brace == std::string::npos ? text : text.substr(brace + 1);
    break;
  }
  // The handle is owned here. `reader` points into it, so it is disposed of only after the path
  // has been copied out.
  ommDisposeHdl(records);
  return 1;
}

// No reference is read from a PDF, so for one setAsset goes straight on to the HELIOS naming
// rules.
int getOPIInfoFromPDF(IAssetAccess*, tOPIReference* reference) {
  *reference = tOPIReference();
  return 0;
}

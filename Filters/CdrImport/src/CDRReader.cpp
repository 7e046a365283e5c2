// CCDRReader (CDRReader.h): the RIFF form of CorelDRAW files.

#include "CDRReader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CByteReader.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IDataStream.h"

namespace {

constexpr unsigned kBufferSize = 4096;
constexpr u64 kFirstChunk = 12;
constexpr u32 kRiff = "RIFF"_4cc;
constexpr u32 kVersionChunk = "vrsn"_4cc;
constexpr u32 kList = "LIST"_4cc;
constexpr u32 kInfoList = "INFO"_4cc;
constexpr u32 kKeywords = "IKEY"_4cc;
constexpr u32 kComments = "ICMT"_4cc;
constexpr u32 kPreview = "DISP"_4cc;
// The preview bitmap follows four bytes of its own at the chunk's start.
constexpr u64 kPreviewSkip = 4;

// A four-character code as it lies in the file.
u32 codeOf(CByteReader* reader) { return reader->readBE32(); }

bool acceptsFormType(int kind, const u8* form) {
  switch (kind) {
    case kcdrKindDrawing:
      return std::memcmp(form, "CDR", 3) == 0 || std::memcmp(form, "cdr", 3) == 0 || std::memcmp(form, "DESC", 4) == 0;
    case kcdrKindExchange:
      return std::memcmp(form, "CMX", 3) == 0;
    case kcdrKindSymbols:
      return std::memcmp(form, "CSL", 3) == 0;
    default:
      return false;
  }
}

}  // namespace

int CCDRReader::initialize(IAssetAccess* asset, int kind) {
  m_previewOffset = m_previewLength = 0;
  unsigned long long fileSize = 0;
  u8 header[12] = {};
  if (!asset || !openStream(asset, 0, kBufferSize)) return 0;
  if (!getSize(&fileSize) || fileSize < sizeof header || !setPos(0) || !read(header, sizeof header)) {
    closeStream();
    return 0;
  }
  CByteReader reader(header, sizeof header);
  const u32 riff = codeOf(&reader), riffSize = reader.readLE32();
  if (riff != kRiff || u64(riffSize) > fileSize - 8 || !acceptsFormType(kind, header + 8)) {
    closeStream();
    return 0;
  }
  m_dataEnd = std::min<u64>(u64(riffSize) + 8, fileSize);
  m_kind = kind;
  m_versionLetter = header[11];
  return 1;
}

int CCDRReader::getInfo(CCDRInfo* info) {
  return readVersion() && readInfo(info) && getFormatVersion(&info->formatVersion);
}

bool CCDRReader::readChunk(u64 position, tChunk* chunk) {
  u8 header[8] = {};
  if (!setPos(position) || !read(header, sizeof header)) return false;
  CByteReader reader(header, sizeof header);
  chunk->id = codeOf(&reader);
  chunk->size = reader.readLE32();
  chunk->start = position;
  return true;
}

int CCDRReader::readVersion() {
  for (u64 position = kFirstChunk; position + 8 < m_dataEnd;) {
    tChunk chunk;
    if (!readChunk(position, &chunk) || chunk.dataStart() + chunk.size > m_dataEnd) return 0;
    if (chunk.id == kVersionChunk) {
      u8 values[4] = {};
      if (chunk.size < sizeof values || !read(values, sizeof values)) return 0;
      CByteReader reader(values, sizeof values);
      m_version = reader.readLE16();
      m_secondVersion = reader.readLE16();
      return 1;
    }
    position = chunk.next();
  }
  return 1;
}

int CCDRReader::readInfo(CCDRInfo* info) {
  for (u64 position = kFirstChunk; position + 8 < m_dataEnd;) {
    tChunk chunk;
    if (!readChunk(position, &chunk) || chunk.dataStart() + chunk.size > m_dataEnd) return 0;
    if (chunk.id == kList) {
      u8 type[4] = {};
      if (chunk.size < sizeof type || !read(type, sizeof type)) return 0;
      CByteReader reader(type, sizeof type);
      if (codeOf(&reader) == kInfoList) return readInfoList(chunk, info);
    }
    position = chunk.next();
  }
  return 1;
}

bool CCDRReader::readInfoList(const tChunk& list, CCDRInfo* info) {
  const u64 listEnd = list.dataStart() + list.size;
  for (u64 position = list.dataStart() + 4; position + 8 <= listEnd;) {
    tChunk value;
    if (!readChunk(position, &value) || value.dataStart() + value.size > listEnd) return false;
    if (value.id == kKeywords && !readValue(value, &info->keywords)) return false;
    if (value.id == kComments && !readValue(value, &info->comments)) return false;
    position = value.next();
  }
  return true;
}

bool CCDRReader::valuesAreUTF16() const {
  return (m_kind == kcdrKindDrawing && m_versionLetter > 'B') || (m_kind == kcdrKindSymbols && m_versionLetter > '1');
}

bool CCDRReader::readValue(const tChunk& chunk, CXString* text) {
  // Two zero bytes end the value whatever it holds; two more keep a unit of
  // an odd-sized value whole.
  std::vector<u8> bytes(size_t(chunk.size) + 4, 0);
  if (!setPos(chunk.dataStart()) || (chunk.size > 0 && !read(bytes.data(), chunk.size))) return false;
  if (!valuesAreUTF16()) {
    text->setChars(reinterpret_cast<const char*>(bytes.data()), u32(std::strlen(reinterpret_cast<char*>(bytes.data()))),
                   static_cast<const char*>(nullptr));
    return true;
  }
  CByteReader reader(bytes.data(), bytes.size());
  std::vector<unsigned short> units;
  for (u16 unit = reader.readLE16(); unit != 0; unit = reader.readLE16()) units.push_back(unit);
  text->setUChars(units.data(), u32(units.size()), 0);
  return true;
}

int CCDRReader::locatePreviewStream() {
  for (u64 position = kFirstChunk; position + 8 < m_dataEnd;) {
    tChunk chunk;
    if (!readChunk(position, &chunk)) return 0;
    // The whole chunk must lie within the data; a chunk that ends exactly
    // at the end of the data is whole.
    if (chunk.id == kPreview && chunk.dataStart() + chunk.size <= m_dataEnd) {
      m_previewOffset = chunk.dataStart() + kPreviewSkip;
      m_previewLength = chunk.size >= kPreviewSkip ? chunk.size - kPreviewSkip : 0;
      return 1;
    }
    if (chunk.next() >= m_dataEnd) return 0;
    position = chunk.next();
  }
  return 0;
}

int CCDRReader::getImageDataStream(IDataStream** out) {
  *out = nullptr;
  if (m_previewLength == 0 && !locatePreviewStream()) {
    m_previewLength = 1;
    return 0;
  }
  if (m_previewOffset == 0 || m_previewLength == 0) return 0;
  return getSubStream(m_previewOffset, m_previewLength, out) && *out;
}

int CCDRReader::getFormatVersion(CXString* text) {
  *text = CXString();
  if (m_kind != kcdrKindDrawing) {
    *text = CXString(std::to_string(int(m_versionLetter) - '0').c_str());
    return 1;
  }
  int result = 1;
  if (m_version == 0 && m_secondVersion == 0) result = readVersion();
  const unsigned major = m_version / 100;
  if (major == 0) return result;
  std::string version = std::to_string(major);
  if (major == 8 && m_version != 800) version += " Bidi";
  if (major >= 13) version += " (X" + std::to_string(major - 10) + ")";
  *text = CXString(version.c_str());
  return result;
}

// The Visio drawing text reader (MSVisioReader.h).

#include "MSVisioReader.h"

#include <cstring>
#include <new>
#include <string>

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "IStructStorage.h"
#include "SSTEntryPoints.h"
#include "StreamBytes.h"
#include "VisioDecompression.h"
#include "uerErrors.h"

namespace {

constexpr int kBadDocument = 51012;
const char16_t kDocumentStream[] = u"VisioDocument";
const char kSignature[] = "Visio (TM) Drawing\r\n";
constexpr u64 kSignatureSize = sizeof(kSignature) - 1;
constexpr unsigned kFirstVersion6 = 6;
constexpr unsigned kFirstVersion11 = 11;
constexpr u32 kChunkTrailerSize = 8;
constexpr u32 kChunkSeparatorSize = 4;
// A chunk of this type has a trailer even without a list.
constexpr u32 kTrailerTypeWithoutList = 44;
// Types from 16 on that have no separator when they have no trailer.
constexpr u32 kNoSeparatorTypes[] = {31, 40, 45, 66, 201};
constexpr u32 kFirstSeparatedType = 16;
// The chunk types that switch the taking of name chunks off and on.
constexpr u32 kNameChunksOff = 66;
constexpr u32 kFirstNameChunksOn = 71;
constexpr u32 kLastNameChunksOn = 74;
enum tNameState { kNamesUnknown = 0, kNamesOn = 1, kNamesOff = 2 };

bool hasSeparator(u32 type, u32 trailer) {
  if (trailer) return true;
  if (type < kFirstSeparatedType) return false;
  for (u32 kind : kNoSeparatorTypes) {
    if (type == kind) return false;
  }
  return true;
}

// Little-endian UTF-16 units; "\n" and tabs become blanks when `blanks`.
CXString unitsOf(const u8* data, u32 count, bool blanks) {
  std::vector<unsigned short> units(count);
  CByteReader reader(data, u64(count) * 2);
  for (auto& unit : units) {
    unit = reader.readLE16();
    if (blanks && (unit == '\n' || unit == '\t')) unit = ' ';
  }
  CXString text;
  if (count) text.append(units.data(), count);
  return text;
}

CXString windowsTextOf(const u8* data, u32 count, bool blanks) {
  std::string bytes(reinterpret_cast<const char*>(data), count);
  for (auto& byte : bytes) {
    if (blanks && (byte == '\n' || byte == '\t')) byte = ' ';
  }
  CXString text;
  if (count) text.setChars(bytes.data(), count, "cp1252");
  return text;
}

}  // namespace

bool CMSVisioReader::createInstance(IUnknown* source, CMSVisioReader** reader) {
  if (!reader) return false;
  CMSVisioReader* made = new (std::nothrow) CMSVisioReader;
  if (!made) return uerNoError(1000);
  if (!made->initialize(source)) {
    delete made;
    return false;
  }
  *reader = made;
  return true;
}

bool CMSVisioReader::initialize(IUnknown* source) {
  CInterfacePtr<IStructStorage> storage;
  CInterfacePtr<IDataStream> stream;
  if (!source) return false;
  if (source->QueryInterface(IID_IStructStorage, reinterpret_cast<void**>(&storage)) != kcomSuccess || !storage) {
    if (sstOpenStorage(source, nullptr, 0, nullptr, 0, &storage) != kcomSuccess || !storage) return false;
  }
  if (storage->openStream(reinterpret_cast<const unsigned short*>(kDocumentStream), nullptr, 0, 0, &stream) !=
          kcomSuccess ||
      !stream || !readStreamBytes(stream, &m_document)) {
    return false;
  }
  if (!readDocumentHeader() || !readDocumentTrailer()) return uerNoError(kBadDocument);
  return true;
}

bool CMSVisioReader::readDocumentHeader() {
  CByteReader reader(m_document.data(), m_document.size());
  if (!reader.startsWith(kSignature, kSignatureSize)) return false;
  reader.skip(kSignatureSize + 6);
  m_version = reader.readLE16();
  m_headerWord = reader.readLE32();
  reader.skip(4);
  m_trailer = readPointer(reader);
  return reader.ok();
}

CVisioPointer CMSVisioReader::readPointer(CByteReader& reader) const {
  CVisioPointer pointer;
  if (m_version >= kFirstVersion6) {
    pointer.type = reader.readLE32();
    pointer.unused = reader.readLE32();
    pointer.offset = reader.readLE32();
    pointer.length = reader.readLE32();
    pointer.format = reader.readLE16();
  } else {
    pointer.type = reader.readLE16();
    pointer.format = reader.readLE16();
    pointer.unused = reader.readLE32();
    pointer.offset = reader.readLE32();
    pointer.length = reader.readLE32();
  }
  return pointer;
}

void CMSVisioReader::readPointers(CByteReader& reader, u32 count) {
  for (u32 i = 0; i < count; ++i) {
    const CVisioPointer pointer = readPointer(reader);
    if (reader.failed()) return;
    if (pointer.format) m_pointers.push_back(pointer);
  }
}

bool CMSVisioReader::targetOf(const CVisioPointer& pointer, std::vector<u8>* bytes) const {
  if (u64(pointer.offset) + pointer.length > m_document.size()) return false;
  const u8* start = m_document.data() + pointer.offset;
  if (pointer.format & kVisioCompressed) return uncompressBytes(start, pointer.length, bytes);
  bytes->assign(start, start + pointer.length);
  return true;
}

bool CMSVisioReader::readDocumentTrailer() {
  std::vector<u8> bytes;
  try {
    if (!targetOf(m_trailer, &bytes)) return false;
    CByteReader reader(bytes.data(), bytes.size());
    reader.skip(4);
    reader.seek(reader.readLE32());
    reader.skip(4);
    const u32 count = reader.readLE32();
    reader.skip(4);
    readPointers(reader, count);
    if (reader.failed()) return false;
    m_visited.insert(m_trailer.offset);
    bool last = true;
    // The list grows while it is walked: pointer streams append theirs.
    for (size_t i = 0; i < m_pointers.size(); ++i) {
      const CVisioPointer pointer = m_pointers[i];
      if ((pointer.format & kVisioKindMask) != kVisioPointerStream || !m_visited.insert(pointer.offset).second) {
        continue;
      }
      last = readPointerStream(pointer);
    }
    return last;
  } catch (const std::bad_alloc&) {
    return uerNoError(1000);
  }
}

bool CMSVisioReader::readPointerStream(const CVisioPointer& pointer) {
  std::vector<u8> bytes;
  if (!targetOf(pointer, &bytes)) return false;
  const bool compressed = pointer.format & kVisioCompressed;
  CByteReader reader(bytes.data(), bytes.size());
  reader.seek(compressed ? 4 : 0);
  reader.seek(reader.readLE32());
  const u32 count = reader.readLE32();
  reader.skip(compressed ? 8 : 4);
  readPointers(reader, count);
  return reader.ok();
}

bool CMSVisioReader::readChunk(CByteReader& reader, CVisioChunk* chunk) const {
  if (m_version >= kFirstVersion6) {
    chunk->type = reader.readLE32();
    reader.skip(4);
    chunk->list = reader.readLE32();
    chunk->length = reader.readLE32();
    chunk->level = reader.readLE16();
    reader.skip(1);
  } else {
    chunk->type = reader.readLE16();
    reader.skip(2);
    chunk->level = reader.readU8();
    reader.skip(1);
    chunk->list = reader.readLE16();
    chunk->length = reader.readLE32();
  }
  if (reader.failed() || chunk->length > reader.left()) return false;
  const u8* data = reader.readBytes(chunk->length);
  if (chunk->type == kVisioTextChunk || chunk->type == kVisioNameChunk) chunk->data.assign(data, data + chunk->length);
  u32 trailer = chunk->list ? kChunkTrailerSize : 0;
  if (m_version >= kFirstVersion6 && chunk->type == kTrailerTypeWithoutList) trailer = kChunkTrailerSize;
  const u32 separator = m_version >= kFirstVersion11 && hasSeparator(chunk->type, trailer) ? kChunkSeparatorSize : 0;
  // A short trailer keeps the chunk; the stream ends after it.
  reader.skip(u64(trailer) + separator);
  return true;
}

void CMSVisioReader::readChunkStream(const CVisioPointer& pointer) {
  std::vector<u8> bytes;
  if (!targetOf(pointer, &bytes)) return;
  CByteReader reader(bytes.data(), bytes.size());
  while (!reader.atEnd()) {
    CVisioChunk chunk;
    if (!readChunk(reader, &chunk)) return;
    m_chunks.push_back(std::move(chunk));
  }
}

void CMSVisioReader::readDocumentChunks() {
  if (m_chunksRead) return;
  m_chunksRead = true;
  try {
    for (const CVisioPointer& pointer : m_pointers) {
      if ((pointer.format & kVisioKindMask) == kVisioChunkStream) readChunkStream(pointer);
    }
  } catch (const std::bad_alloc&) {
    uerNoError(1000);
  }
}

CXString CMSVisioReader::textOf(const CVisioChunk& chunk) const {
  const u32 length = u32(chunk.data.size());
  const u8* data = chunk.data.data();
  if (m_version >= kFirstVersion11) {
    if (length <= 10) return CXString();
    const bool marked = data[length - 4] >= 0xF0 && data[length - 3] >= 0xF0;
    return unitsOf(data + 8, (length - (marked ? 12 : 10)) / 2, true);
  }
  return length > 9 ? windowsTextOf(data + 8, length - 8, true) : CXString();
}

CXString CMSVisioReader::nameOf(const CVisioChunk& chunk) const {
  const u32 length = u32(chunk.data.size());
  const u8* data = chunk.data.data();
  if (length <= 2) return CXString();
  if (m_version < kFirstVersion11) return windowsTextOf(data, length - 1, false);
  u32 units = 0;
  while (units < length / 2 && (data[2 * units] || data[2 * units + 1])) ++units;
  return unitsOf(data, units, false);
}

bool CMSVisioReader::getDocumentText(unsigned limit, CXString* text) {
  if (!text) return false;
  readDocumentChunks();
  std::vector<CXString> texts;
  // Compared unit by unit, as the texts are.
  std::set<std::u16string> listed;
  int state = kNamesUnknown;
  for (const CVisioChunk& chunk : m_chunks) {
    CXString found;
    if (chunk.type == kVisioTextChunk) {
      found = textOf(chunk);
    } else if (chunk.type == kVisioNameChunk && state == kNamesOn) {
      found = nameOf(chunk);
    } else if (chunk.type == kNameChunksOff) {
      state = kNamesOff;
    } else if (chunk.type >= kFirstNameChunksOn && chunk.type <= kLastNameChunksOn) {
      state = kNamesOn;
    }
    if (found.isEmpty() || (found.length() == 1 && found.charAt(0) == '\n')) continue;
    u32 count = 0;
    const unsigned short* units = found.getUCharPtrReadOnly(&count);
    if (units && listed.insert(std::u16string(reinterpret_cast<const char16_t*>(units), count)).second) {
      texts.push_back(found);
    }
  }
  *text = CXString();
  u64 used = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    used += texts[i].length();
    if (limit && used > limit) break;
    if (i) *text += CXString("\r");
    *text += texts[i];
  }
  return true;
}

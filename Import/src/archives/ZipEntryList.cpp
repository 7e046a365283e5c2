// Reading an archive into the entry list, finding and completing entries
// (ZipUtils.h). The end records and the central directory are read into
// memory and parsed through the bounded reader; every offset, size and
// count taken from them is checked against the stream before it is used.

#include <algorithm>
#include <cstring>

#include "CByteReader.h"
#include "ZipUtils.h"
#include "comsComponentsFactory.h"
#include "ummBytes.h"

namespace {

constexpr tMultiByteEncoding kUTF8 = 20100;
constexpr u32 k32BitLimit = 0xFFFFFFFFu;
constexpr u64 kFourGiB = 0x100000000ull;
// The longest archive comment the end record can be found behind.
constexpr u64 kMostCommentSearched = 2048;

int readAt(IDataStream* stream, u64 position, void* buffer, u64 count) {
  return !comFailed(stream->setPos(position)) && !comFailed(stream->read(buffer, count));
}

// FNV-1a over the stored bytes of a name: the key of the index of names.
u64 nameHash(const u8* bytes, size_t count) {
  u64 hash = 0xcbf29ce484222325ull;
  for (size_t at = 0; at < count; ++at) hash = (hash ^ bytes[at]) * 0x100000001b3ull;
  return hash;
}

// Whether stored name bytes read as UTF-8 give back exactly these bytes
// when written as UTF-8 again: well-formed UTF-8 (no overlong forms,
// surrogates or values past U+10FFFF), without a NUL or a leading
// byte-order mark. Such a name equals a text exactly when its bytes equal
// the text's UTF-8.
bool isPlainUTF8(const std::vector<u8>& bytes) {
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return false;
  for (size_t at = 0; at < bytes.size();) {
    const u8 lead = bytes[at];
    if (lead == 0) return false;
    if (lead < 0x80) {
      ++at;
      continue;
    }
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4 || bytes.size() - at < length) return false;
    u32 value = lead & (0xFF >> (length + 1));
    for (size_t next = 1; next < length; ++next) {
      if ((bytes[at + next] & 0xC0) != 0x80) return false;
      value = (value << 6) | (bytes[at + next] & 0x3F);
    }
    const u32 smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    at += length;
  }
  return true;
}

// Whether [offset, offset + length) lies inside a stream of `size` bytes.
bool liesInside(u64 offset, u64 length, u64 size) { return offset <= size && length <= size - offset; }

int probeSignature(IDataStream* stream, u64 position, u64 size, u32* signature) {
  u8 bytes[4];
  if (!liesInside(position, 4, size) || !readAt(stream, position, bytes, 4)) return 0;
  *signature = ummReadLE32(bytes);
  return 1;
}

// The fields of the end records the reader needs.
struct tDirectoryEnd {
  u64 position = 0;  // of the end of central directory record
  u64 count = 0;
  u64 size = 0;
  u64 offset = 0;
  bool zip64 = false;
  std::vector<u8> comment;
};

int findEndRecord(IDataStream* stream, u64 size, tDirectoryEnd* end) {
  const u64 tail = std::min<u64>(size, kzipEndSize + kMostCommentSearched);
  std::vector<u8> bytes(tail);
  if (!readAt(stream, size - tail, bytes.data(), tail)) return 0;
  for (u64 step = 0; step <= kMostCommentSearched && step + kzipEndSize <= tail; ++step) {
    const u64 at = tail - kzipEndSize - step;
    CByteReader reader(bytes.data() + at, kzipEndSize);
    if (reader.readLE32() != kzipEndSignature) continue;
    reader.skip(6);  // disk numbers, entries on this disk
    end->count = reader.readLE16();
    end->size = reader.readLE32();
    end->offset = reader.readLE32();
    const u16 commentLength = reader.readLE16();
    end->position = size - tail + at;
    const u64 commentAt = end->position + kzipEndSize;
    if (!liesInside(commentAt, commentLength, size)) return 0;
    end->comment.resize(commentLength);
    return readAt(stream, commentAt, end->comment.data(), commentLength);
  }
  return 0;
}

// Takes the ZIP64 end records when a locator stands before the end record.
int readZip64End(IDataStream* stream, u64 size, tDirectoryEnd* end) {
  if (end->position < kzipLocator64Size) return 1;
  u8 locator[kzipLocator64Size];
  if (!readAt(stream, end->position - kzipLocator64Size, locator, sizeof locator)) return 0;
  CByteReader locatorReader(locator, sizeof locator);
  if (locatorReader.readLE32() != kzipLocator64Signature) return 1;
  locatorReader.skip(4);
  const u64 recordAt = locatorReader.readLE64();
  u8 record[kzipEnd64Size];
  if (!liesInside(recordAt, sizeof record, size) || !readAt(stream, recordAt, record, sizeof record)) return 0;
  CByteReader reader(record, sizeof record);
  if (reader.readLE32() != kzipEnd64Signature) return 1;
  end->zip64 = true;
  reader.skip(8 + 2 + 2 + 4 + 4 + 8);  // record size, versions, disks, entries on this disk
  const u64 count = reader.readLE64();
  const u64 directorySize = reader.readLE64();
  const u64 offset = reader.readLE64();
  if (end->count == 0xFFFF) end->count = count;
  if (end->size == k32BitLimit) end->size = directorySize;
  if (end->offset == k32BitLimit) end->offset = offset;
  return 1;
}

// The ZIP64 rule: each value present only where the central header's
// 32-bit field holds the escape value, taken from the first tag-1 block of
// at least 8 bytes.
struct tZip64Fields {
  tZipEntry* entry;
  bool found = false;
};

int takeZip64Fields(u16 tag, u16 size, const u8* data, void* context, int* more) {
  if (tag != kzipZip64Tag || size < 8) return 1;
  *more = 0;
  tZipEntry* entry = static_cast<tZip64Fields*>(context)->entry;
  u8* image = entry->centralHeader;
  CByteReader reader(data, size);
  auto take64 = [&](u32 field, u64* value, bool always) {
    if (ummReadLE32(image + field) != k32BitLimit || reader.left() < 8) return;
    const u64 stored = reader.readLE64();
    if (stored == 0 && !always) return;
    *value = stored;
    if (stored < k32BitLimit) ummWriteLE32(image + field, u32(stored));
  };
  take64(24, &entry->uncompressedSize, false);
  take64(20, &entry->compressedSize, false);
  take64(42, &entry->localHeaderOffset, true);
  if (reader.left() >= 4 && ummReadLE16(image + 34) == 0xFFFF) {
    const u32 disk = reader.readLE32();
    if (disk != 0 && disk < 0xFFFF) ummWriteLE16(image + 34, u16(disk));
  }
  return 1;
}

// Every block of an extra field must lie inside it (a few bytes of padding
// that cannot hold a block header are allowed).
bool extraFieldIsWellFormed(const std::vector<u8>& extra) {
  CByteReader reader(extra.data(), extra.size());
  while (reader.left() > 4) {
    reader.skip(2);
    const u16 size = reader.readLE16();
    if (size > reader.left()) return false;
    reader.skip(size);
  }
  return true;
}

bool isListedName(const std::vector<u8>& name) { return !name.empty() && name.back() != '/'; }

}  // namespace

CZipEntryList::CZipEntryList() = default;

CZipEntryList::~CZipEntryList() = default;

int CZipEntryList::initFromStream(IDataStream* stream, tMultiByteEncoding encoding) {
  removeAll();
  m_comment = CXString();
  if (!stream || !readDirectory(stream, encoding)) {
    removeAll();
    m_comment = CXString();
    return 0;
  }
  m_stream = stream;
  indexNames();
  return 1;
}

int CZipEntryList::readDirectory(IDataStream* stream, tMultiByteEncoding encoding) {
  u64 size = 0;
  if (comFailed(stream->getSize(&size))) return 0;
  if (size == 0) return 1;
  if (size < kzipEndSize) return 0;
  tDirectoryEnd end;
  if (!findEndRecord(stream, size, &end) || !readZip64End(stream, size, &end)) return 0;
  m_comment.setChars(reinterpret_cast<const char*>(end.comment.data()), u32(end.comment.size()), kUTF8);
  // Archives past 4 GiB written without ZIP64 records keep only the low 32
  // bits of the directory's offset.
  if (!end.zip64 && size > k32BitLimit) {
    u32 signature = 0;
    while (probeSignature(stream, end.offset, size, &signature) && signature != kzipCentralHeaderSignature) {
      end.offset += kFourGiB;
    }
  }
  return readCentralDirectory(stream, end.offset, end.size, end.count, end.zip64, encoding);
}

int CZipEntryList::readCentralDirectory(IDataStream* stream, u64 offset, u64 size, u64 count, bool zip64,
                                        tMultiByteEncoding encoding) {
  u64 streamSize = 0;
  if (comFailed(stream->getSize(&streamSize)) || !liesInside(offset, size, streamSize)) return 0;
  // A count bounds nothing until the directory can hold that many headers.
  if (count > size / kzipCentralHeaderSize) return 0;
  std::vector<u8> directory(size);
  if (!readAt(stream, offset, directory.data(), size)) return 0;
  CByteReader reader(directory.data(), size);
  m_entries.reserve(count);
  for (u64 index = 0; index < count; ++index) {
    auto entry = std::make_unique<tZipEntry>();
    reader.copyBytes(entry->centralHeader, kzipCentralHeaderSize);
    const u8* image = entry->centralHeader;
    if (reader.failed() || ummReadLE32(image) != kzipCentralHeaderSignature) return 0;
    entry->compressedSize = ummReadLE32(image + 20);
    entry->uncompressedSize = ummReadLE32(image + 24);
    entry->localHeaderOffset = ummReadLE32(image + 42);
    const u16 nameLength = ummReadLE16(image + 28);
    const u16 extraLength = ummReadLE16(image + 30);
    const u16 commentLength = ummReadLE16(image + 32);
    const u8* name = reader.readBytes(nameLength);
    const u8* extra = reader.readBytes(extraLength);
    const u8* comment = reader.readBytes(commentLength);
    if (reader.failed()) return 0;
    entry->name.assign(name, name + nameLength);
    entry->extraField.assign(extra, extra + extraLength);
    if (!extraFieldIsWellFormed(entry->extraField)) return 0;
    if (zip64) {
      tZip64Fields fields{entry.get()};
      parseExtraFieldData(entry->extraField.data(), extraLength, takeZip64Fields, &fields);
    }
    const tMultiByteEncoding commentEncoding = (entry->flags() & kzipFlagUTF8) ? kUTF8 : encoding;
    entry->comment.setChars(reinterpret_cast<const char*>(comment), commentLength, commentEncoding);
    // An entry without a central name takes the local header's; when that
    // cannot be read the entry stays nameless and is not listed.
    if (entry->name.empty()) completeEntry(stream, entry.get());
    if (isListedName(entry->name)) m_entries.push_back(std::move(entry));
  }
  return 1;
}

int CZipEntryList::get(u64 index, tZipEntry* out) {
  tZipEntry* entry = nullptr;
  if (!getPtr(index, &entry)) return 0;
  *out = *entry;
  return 1;
}

int CZipEntryList::getPtr(u64 index, tZipEntry** out) {
  if (index >= m_entries.size()) return 0;
  *out = m_entries[index].get();
  return 1;
}

int CZipEntryList::removeAll() {
  m_entries.clear();
  m_byName.clear();
  m_oddNames.clear();
  m_stream = nullptr;
  return 1;
}

int CZipEntryList::append(const tZipEntry& entry, int) { return insert(m_entries.size(), entry); }

int CZipEntryList::insert(u64 index, const tZipEntry& entry) {
  if (index > m_entries.size()) return 0;
  m_entries.insert(m_entries.begin() + std::ptrdiff_t(index), std::make_unique<tZipEntry>(entry));
  // The entries behind it moved up one place.
  if (index + 1 == m_entries.size()) {
    indexName(index);
  } else {
    indexNames();
  }
  return 1;
}

int CZipEntryList::setComment(const CXString& comment) {
  m_comment = comment;
  return 1;
}

int CZipEntryList::getComment(CXString* comment) {
  *comment = m_comment;
  return 1;
}

int CZipEntryList::needsToWrite() {
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [](const std::unique_ptr<tZipEntry>& entry) { return entry->deleted && entry->dataStream; });
}

int CZipEntryList::getEntryByName(const CXString& name, tZipEntry* out) { return getEntryByName(name, 1, out); }

int CZipEntryList::getEntryByName(const CXString& name, int complete, tZipEntry* out) {
  tZipEntry* const entry = findByName(name);
  if (!entry) return 0;
  const int completed = !complete || completeEntry(m_stream, entry);
  *out = *entry;
  return completed;
}

int CZipEntryList::deleteEntryByName(const CXString& name) {
  tZipEntry* const entry = findByName(name);
  if (!entry) return 0;
  entry->deleted = 1;
  return 1;
}

tZipEntry* CZipEntryList::findByName(const CXString& name) {
  u64 found = m_entries.size();
  const auto take = [&](u64 index, bool same) {
    if (index < found && !m_entries[index]->deleted && same) found = index;
  };
  // A plain name decodes to a text without lone surrogates; a text with
  // them, whose UTF-8 does not read back as itself, equals none.
  const std::string utf8 = name.getUTF8String();
  CXString back;
  back.setChars(utf8.data(), u32(utf8.size()), kUTF8);
  if (back.equals(name, kStringCompareExact)) {
    const auto [first, last] = m_byName.equal_range(nameHash(reinterpret_cast<const u8*>(utf8.data()), utf8.size()));
    for (auto at = first; at != last; ++at) {
      const std::vector<u8>& stored = m_entries[at->second]->nameBytes();
      take(at->second, stored.size() == utf8.size() && std::equal(stored.begin(), stored.end(), utf8.begin(),
                                                                  [](u8 a, char b) { return a == u8(b); }));
    }
  }
  for (const u64 index : m_oddNames) take(index, m_entries[index]->getName().equals(name, kStringCompareExact));
  return found < m_entries.size() ? m_entries[found].get() : nullptr;
}

void CZipEntryList::indexName(u64 index) {
  const std::vector<u8>& bytes = m_entries[index]->nameBytes();
  if (isPlainUTF8(bytes)) {
    m_byName.emplace(nameHash(bytes.data(), bytes.size()), index);
  } else {
    m_oddNames.push_back(index);
  }
}

void CZipEntryList::indexNames() {
  m_byName.clear();
  m_oddNames.clear();
  m_byName.reserve(m_entries.size());
  for (u64 index = 0; index < m_entries.size(); ++index) indexName(index);
}

int CZipEntryList::validateOffsetToLocalFileHeader(IDataStream* stream, tZipEntry* entry) {
  u64 size = 0;
  if (comFailed(stream->getSize(&size))) return 0;
  if (entry->offsetValidated || size <= k32BitLimit || entry->localHeaderOffset >= k32BitLimit) return 1;
  for (u64 offset = entry->localHeaderOffset;; offset += kFourGiB) {
    u32 signature = 0;
    if (!probeSignature(stream, offset, size, &signature)) return 0;
    if (signature == kzipLocalHeaderSignature) {
      entry->localHeaderOffset = offset;
      entry->offsetValidated = 1;
      return 1;
    }
  }
}

int CZipEntryList::completeEntry(IDataStream* stream, tZipEntry* entry) {
  if (entry->dataStream) return 1;
  u64 size = 0;
  if (!stream || comFailed(stream->getSize(&size)) || !validateOffsetToLocalFileHeader(stream, entry)) return 0;
  const u64 offset = entry->localHeaderOffset;
  u8 header[kzipLocalHeaderSize];
  if (!liesInside(offset, sizeof header, size) || !readAt(stream, offset, header, sizeof header)) return 0;
  CByteReader reader(header, sizeof header);
  if (reader.readLE32() != kzipLocalHeaderSignature) return 0;
  reader.skip(2);
  const u16 localFlags = reader.readLE16();
  reader.skip(18);
  const u16 nameLength = reader.readLE16();
  const u16 extraLength = reader.readLE16();
  const u64 dataStart = offset + kzipLocalHeaderSize + nameLength + extraLength;
  const u64 stored = entry->compressedSize;
  // An encrypted entry's stored bytes begin with its 12-byte header, so
  // fewer than 12 cannot be an entry; no window may leave the archive.
  const bool encrypted = entry->isEncrypted();
  if ((encrypted && stored < kzipEncryptionHeaderSize) || !liesInside(dataStart, stored, size)) return 0;
  const u64 headerSize = encrypted ? kzipEncryptionHeaderSize : 0;
  u8 encryptionHeader[kzipEncryptionHeaderSize] = {};
  if (encrypted && !readAt(stream, dataStart, encryptionHeader, sizeof encryptionHeader)) return 0;
  std::vector<u8> localName(nameLength);
  std::vector<u8> localExtra(extraLength);
  if (!readAt(stream, offset + kzipLocalHeaderSize, localName.data(), nameLength) ||
      !readAt(stream, offset + kzipLocalHeaderSize + nameLength, localExtra.data(), extraLength)) {
    return 0;
  }
  if (localFlags & kzipFlagDataDescriptor) {
    // The descriptor's values are not used (the central directory's stand),
    // but it must be there; a rewrite writes none (writeToStream).
    u8 descriptor[16];
    const u64 descriptorAt = dataStart + stored;
    u32 signature = 0;
    const u64 descriptorSize =
        probeSignature(stream, descriptorAt, size, &signature) && signature == kzipDescriptorSignature ? 16 : 12;
    if (!liesInside(descriptorAt, descriptorSize, size) || !readAt(stream, descriptorAt, descriptor, descriptorSize)) {
      return 0;
    }
  }
  CInterfacePtr<IDataStream> window;
  if (comFailed(createSubStreamInstance(stream, dataStart + headerSize, stored - headerSize, &window))) return 0;
  if (entry->name.empty()) entry->name = std::move(localName);
  if (entry->extraField.empty()) entry->extraField = std::move(localExtra);
  std::memcpy(entry->encryptionHeader, encryptionHeader, sizeof encryptionHeader);
  entry->dataStream = window;
  return 1;
}

// The shared part of the old catalog readers (COldCatalogFile.h): the super
// page, the length table, the page buffer and the reads of logical files,
// entries, record packs and named records.

#include "COldCatalogFile.h"

#include <bit>
#include <cstring>

#include "CByteReader.h"
#include "CPackOwner.h"
#include "FourCharCode.h"
#include "comsComponentsFactory.h"
#include "exchange/OldCatalogErrors.h"
#include "session/ClassLibraryErrors.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

constexpr u32 kMagic = ".vkf"_4cc;
constexpr u32 kSuperPageSize = 24;
constexpr u32 kNameKey = "RcNm"_4cc;
constexpr u64 kLengthTablePosition = 24;
constexpr bool kHostBigEndian = std::endian::native == std::endian::big;

// The super page in `bytes`: the magic tells the byte order (`bigEndian`).
// 0 when the magic is ".vkf" in neither order.
int parseSuperPage(const u8* bytes, db7SuperPageRec* super, bool* bigEndian) {
  CByteReader probe(bytes, kSuperPageSize);
  const u32 magic = probe.readBE32();
  if (magic == kMagic) {
    *bigEndian = true;
  } else if (ummReadLE32(bytes) == kMagic) {
    *bigEndian = false;
  } else {
    return 0;
  }
  CByteReader reader(bytes, kSuperPageSize);
  super->magic = reader.read32(*bigEndian);
  super->version = reader.read16(*bigEndian);
  super->unused = reader.read16(*bigEndian);
  super->headerSize = reader.read32(*bigEndian);
  super->pageSize = reader.read32(*bigEndian);
  super->pageCount = reader.read32(*bigEndian);
  super->flags = reader.readU8();
  super->unused2 = reader.readU8();
  super->logicalFileCount = int16_t(reader.read16(*bigEndian));
  return reader.ok() ? 1 : 0;
}

int readSuperPage(IDataStream* stream, db7SuperPageRec* super, bool* bigEndian) {
  u8 bytes[kSuperPageSize];
  if (comFailed(stream->setPos(0)) || comFailed(stream->read(bytes, kSuperPageSize))) return -1;
  return parseSuperPage(bytes, super, bigEndian);
}

int openStream(osFileSpec* path, IDataStream** stream) {
  return !comFailed(createFileStreamInstance(path, 0, 0, stream)) && *stream;
}

}  // namespace

int COldCatalogFile::isFileOfVersion(osFileSpec* path, u16 version) {
  CuerSilentScope silent;
  CInterfacePtr<IDataStream> stream;
  db7SuperPageRec super;
  bool bigEndian = false;
  return openStream(path, &stream) && readSuperPage(stream, &super, &bigEndian) == 1 && super.version == version;
}

int COldCatalogFile::openFile(osFileSpec* path, u16 version, db7SuperPageRec* super) {
  closeDatabaseFile();
  if (!openStream(path, &m_stream)) return failClosed();
  const int parsed = readSuperPage(m_stream, super, &m_bigEndian);
  if (parsed <= 0) {
    closeDatabaseFile();
    return parsed < 0 ? 0 : uerNoError(kNotAnOldCatalog);
  }
  m_swap = m_bigEndian != kHostBigEndian;
  if (super->version != version) {
    closeDatabaseFile();
    return uerNoError(super->version > version ? kOldCatalogTooNew : kNotAnOldCatalog);
  }
  if (!loadPageMaps(*super)) return failClosed();
  m_page.assign(kPageSize, 0);
  m_bufferedPage = 0;
  return 1;
}

void COldCatalogFile::clearState() {
  m_stream = nullptr;
  m_swap = m_bigEndian = false;
  m_lengths.clear();
  m_maps.clear();
  m_page.clear();
  m_page.shrink_to_fit();
  m_bufferedPage = 0;
}

int COldCatalogFile::closeDatabaseFile() {
  clearState();
  return 1;
}

int COldCatalogFile::outOfMemory() { return uerNoError(kOutOfMemory); }

int COldCatalogFile::failClosed() {
  clearState();
  return 0;
}

void COldCatalogFile::reset() { closeDatabaseFile(); }

int COldCatalogFile::readFileBytes(u64 position, u64 length, std::vector<u8>* bytes) {
  bytes->assign(size_t(length), 0);
  return !comFailed(m_stream->setPos(position)) && (!length || !comFailed(m_stream->read(bytes->data(), length)));
}

int COldCatalogFile::readLengthTable(const db7SuperPageRec& super, u64* total) {
  std::vector<u8> bytes;
  if (!readFileBytes(kLengthTablePosition, u64(kLogicalFiles) * 4, &bytes)) return 0;
  CByteReader reader(bytes.data(), bytes.size());
  m_lengths.assign(kLogicalFiles, kUnused);
  int left = super.logicalFileCount;
  *total = 0;
  for (u32& length : m_lengths) {
    const u32 stored = reader.read32(m_bigEndian);
    if (left <= 0 || stored == kUnused) continue;
    --left;
    length = stored;
    *total += stored;
  }
  // Every mapped page is a page of the file, once: a table that maps more
  // pages than the file has is broken, and checking it first bounds what
  // the maps may make the reader allocate.
  u64 fileSize = 0;
  if (comFailed(m_stream->getSize(&fileSize))) return 0;
  const u64 filePages = (fileSize + kPageSize - 1) / kPageSize;
  if (super.pageCount > filePages || *total > super.pageCount) return uerNoError(kOldCatalogDamaged);
  return 1;
}

int COldCatalogFile::setPageMaps(const std::vector<u32>& pages, u32 headerPages, u32 pageCount) {
  std::vector<bool> used(pageCount, false);
  m_maps.assign(kLogicalFiles, {});
  size_t next = 0;
  for (int lfile = 0; lfile < kLogicalFiles; ++lfile) {
    const u32 length = m_lengths[size_t(lfile)];
    if (length == 0 || length == kUnused) continue;
    if (pages.size() - next < length) return uerNoError(kOldCatalogDamaged);
    for (u32 i = 0; i < length; ++i) {
      const u32 page = pages[next++];
      if (page < headerPages || page >= pageCount || used[page]) return uerNoError(kOldCatalogDamaged);
      used[page] = true;
      m_maps[size_t(lfile)].push_back(page);
    }
  }
  for (u32 page = headerPages; page < pageCount; ++page)
    if (!used[page]) return uerNoError(kOldCatalogDamaged);
  return 1;
}

u32 COldCatalogFile::pagesOf(int lfile) const {
  if (lfile < 0 || size_t(lfile) >= m_maps.size()) return 0;
  return u32(m_maps[size_t(lfile)].size());
}

int COldCatalogFile::readPage(u32 page) {
  if (page == m_bufferedPage) return 1;
  m_bufferedPage = 0;
  if (comFailed(m_stream->setPos(u64(page) * kPageSize)) || comFailed(m_stream->read(m_page.data(), kPageSize)))
    return 0;
  m_bufferedPage = page;
  return 1;
}

int COldCatalogFile::readLogicalFile(int lfile, u64 position, u32 length, void* buffer) {
  if (!m_stream) return uerNoError(kOldCatalogDamaged);
  const u64 size = sizeOf(lfile);
  if (position > size || length > size - position) return uerNoError(kOldCatalogDamaged);
  auto* out = static_cast<u8*>(buffer);
  u64 at = position;
  for (u32 left = length; left;) {
    const u32 offset = u32(at % kPageSize);
    if (!readPage(m_maps[size_t(lfile)][size_t(at / kPageSize)])) return 0;
    const u32 piece = std::min(kPageSize - offset, left);
    std::memcpy(out, m_page.data() + offset, piece);
    out += piece;
    at += piece;
    left -= piece;
  }
  return 1;
}

int COldCatalogFile::readEntry(int lfile, u64 position, tOldCatalogEntry* entry) {
  u8 bytes[kEntrySize];
  if (!readLogicalFile(lfile, position, kEntrySize, bytes)) return 0;
  CByteReader reader(bytes, kEntrySize);
  entry->start = reader.read32(m_bigEndian);
  entry->flags = reader.read32(m_bigEndian);
  entry->checksum = reader.read32(m_bigEndian);
  entry->recordID = reader.read32(m_bigEndian);
  entry->length = reader.read32(m_bigEndian);
  return 1;
}

int COldCatalogFile::findEntryFrom(int lfile, u64 candidate, u32 unit, tOldCatalogEntry* entry) {
  const u64 size = sizeOf(lfile);
  CuerSilentScope silent;
  for (; candidate * unit + kEntrySize <= size; ++candidate) {
    tOldCatalogEntry found;
    if (!readEntry(lfile, candidate * unit, &found)) continue;
    if (found.start == candidate && candidate * unit + kEntrySize + found.length <= size) {
      *entry = found;
      return 1;
    }
  }
  entry->start = 0;
  return 1;
}

int COldCatalogFile::readRecordData(int lfile, const tOldCatalogEntry& entry, unsigned char*** pack,
                                    unsigned char* checksumBad) {
  *pack = nullptr;
  if (checksumBad) *checksumBad = 0;
  const u64 position = dataPosition(entry);
  // The length is checked against the record file before it sizes anything.
  if (position > sizeOf(lfile) || entry.length > sizeOf(lfile) - position) return uerNoError(kOldCatalogDamaged);
  CPackOwner data;
  if (!ommNewHdl(entry.length, 0, &data.pack)) return 0;
  if (!readLogicalFile(lfile, position, entry.length, *data.pack)) return 0;
  u32 sum = 0;
  for (u32 i = 0; i < entry.length; ++i) sum += (*data.pack)[i];
  if (checksumBad) *checksumBad = sum != entry.checksum;
  if (m_swap && !upkSwap(data.pack, 1)) return 0;
  *pack = data.release();
  return 1;
}

int COldCatalogFile::getNamedRecord(int lfile, const CXString& name, unsigned char*** pack) {
  *pack = nullptr;
  tOldCatalogEntry entry;
  for (;;) {
    if (!findNextEntry(lfile, &entry)) return 0;
    if (!entry.start) return uerNoError(kOldCatalogDamaged);
    if (entry.flags & kDeadEntry) continue;
    CPackOwner record;
    unsigned char bad = 0;
    if (!readRecordData(lfile, entry, &record.pack, &bad)) return 0;
    if (bad) return uerNoError(kOldCatalogDamaged);
    CXString stored;
    CuerSilentScope silent;
    if (upkRecGetCXString(record.pack, kNameKey, &stored) && stored == name) {
      *pack = record.release();
      return 1;
    }
  }
}

int COldCatalogFile::countRecords(int lfile, unsigned int* count) {
  tOldCatalogEntry header;
  if (!readEntry(lfile, 0, &header)) return 0;
  // The count is the third word: the entry layout reads it as the checksum.
  *count = header.checksum;
  return 1;
}

int COldCatalogFile::dumpRecordFile(int, const CXString&) { return 1; }

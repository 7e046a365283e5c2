// The header and directory-entry records of compound files, decoded from
// and encoded to their bytes (SSTFormat.h).

#include "SSTFormat.h"

#include <bit>
#include <cassert>
#include <cstring>

#include "CByteReader.h"
#include "IDataStream.h"
#include "ummBytes.h"

namespace {

// Header field offsets.
constexpr u32 kHeaderSectorShift = 30;
// The sector list fills the rest of the header: 109 entries of 4 bytes from 76 end at 512.
constexpr u32 kHeaderDifat = 76;
// Directory-entry field offsets.
constexpr u32 kEntryNameLength = 64;
constexpr u32 kEntryClsid = 80;
constexpr u32 kEntryStart = 116;

u64 readLE64(const u8* bytes) { return u64(ummReadLE32(bytes + 4)) << 32 | ummReadLE32(bytes); }

void writeLE64(u8* bytes, u64 value) {
  ummWriteLE32(bytes, u32(value));
  ummWriteLE32(bytes + 4, u32(value >> 32));
}

// The first three fields are stored little-endian and Data4 byte for byte; sstReadGUID() is the
// counterpart and must keep the same layout.
void encodeGUID(const _GUID& guid, u8* bytes) {
  ummWriteLE32(bytes, guid.Data1);
  ummWriteLE16(bytes + 4, guid.Data2);
  ummWriteLE16(bytes + 6, guid.Data3);
  std::memcpy(bytes + 8, guid.Data4, sizeof guid.Data4);
}

// Writes at the stream's current position; createSSTHeader() relies on successive calls landing
// one after another.
int writeAt(IDataStream* stream, const u8* bytes, u32 count) { return stream->write(bytes, count) == kcomSuccess; }

// The new file's one table sector: itself, the directory's single sector,
// and free sectors after them.
void newTableSector(u8* sector) {
  // Marks every entry free first; the two sectors in use then overwrite theirs.
  for (u32 offset = 0; offset < kSSTHeaderSize; offset += 4) ummWriteLE32(sector + offset, kSSTFreeSector);
  // Entry n describes sector n: sector 0 is this table, and sector 1, the directory, is a chain of
  // one.
  ummWriteLE32(sector, kSSTTableSector);
  ummWriteLE32(sector + 4, kSSTEndOfChain);
}

void newDirectorySector(u8* sector) {
  tSST_DirEntry root;
  constexpr char kRootName[] = "Root Entry";
  for (u32 i = 0; kRootName[i]; ++i) root.name[i] = u16(kRootName[i]);
  // The length is in bytes and counts the terminator: sizeof gives 11 for the ten letters and the
  // zero, so 22 is stored.
  root.nameLength = sizeof kRootName * 2;
  root.type = kSSTTypeRoot;
  // The root's start sector is that of the mini stream, which a new file does not have.
  root.startSector = kSSTEndOfChain;
  encodeSSTDirEntry(root, sector);
  const tSST_DirEntry unused;
  // The sector holds four 128-byte entries; the three after the root are written as default
  // entries so that no table bytes remain in the reused buffer.
  for (u32 i = 1; i < kSSTHeaderSize / kSSTDirEntrySize; ++i) encodeSSTDirEntry(unused, sector + i * kSSTDirEntrySize);
}

}  // namespace

// Reads the fields in stored order, so the sequence of statements is the layout: one moved or
// dropped shifts all that follow. `bytes` must hold a full header; no value is judged here, which
// is left to isSSTHeaderValid().
void decodeSSTHeader(const u8* bytes, tSST_Header* header) {
  CByteReader reader(bytes, u64(kSSTHeaderSize));
  header->signature = reader.readLE64();
  reader.skip(16);  // the class id, which nothing uses
  header->minorVersion = reader.readLE16();
  header->majorVersion = reader.readLE16();
  header->byteOrder = reader.readLE16();
  header->sectorShift = reader.readLE16();
  header->miniSectorShift = reader.readLE16();
  header->reserved1 = reader.readLE16();
  header->reserved2 = reader.readLE32();
  header->directorySectors = reader.readLE32();
  header->tableSectors = reader.readLE32();
  header->firstDirectorySector = reader.readLE32();
  header->transactionSignature = reader.readLE32();
  header->miniStreamCutoff = reader.readLE32();
  header->firstMiniTableSector = reader.readLE32();
  header->miniTableSectors = reader.readLE32();
  header->firstDifatSector = reader.readLE32();
  header->difatSectors = reader.readLE32();
  for (u32& sector : header->difat) sector = reader.readLE32();
  // Checks that the fields add up to exactly one header.
  assert(reader.ok() && reader.atEnd());
}

void encodeSSTHeader(const tSST_Header& header, u8* bytes) {
  // Also supplies the 16 bytes of class id at offset 8, which no statement below writes.
  std::memset(bytes, 0, kSSTHeaderSize);
  writeLE64(bytes, header.signature);
  ummWriteLE16(bytes + 24, header.minorVersion);
  ummWriteLE16(bytes + 26, header.majorVersion);
  ummWriteLE16(bytes + 28, header.byteOrder);
  ummWriteLE16(bytes + kHeaderSectorShift, header.sectorShift);
  ummWriteLE16(bytes + 32, header.miniSectorShift);
  ummWriteLE16(bytes + 34, header.reserved1);
  ummWriteLE32(bytes + 36, header.reserved2);
  ummWriteLE32(bytes + 40, header.directorySectors);
  ummWriteLE32(bytes + 44, header.tableSectors);
  ummWriteLE32(bytes + 48, header.firstDirectorySector);
  ummWriteLE32(bytes + 52, header.transactionSignature);
  ummWriteLE32(bytes + 56, header.miniStreamCutoff);
  ummWriteLE32(bytes + 60, header.firstMiniTableSector);
  ummWriteLE32(bytes + 64, header.miniTableSectors);
  ummWriteLE32(bytes + 68, header.firstDifatSector);
  ummWriteLE32(bytes + 72, header.difatSectors);
  for (u32 i = 0; i < kSSTHeaderDifatCount; ++i) ummWriteLE32(bytes + kHeaderDifat + i * 4, header.difat[i]);
}

int readSSTHeader(IDataStream* stream, tSST_Header* header) {
  u64 size = 0;
  // A source shorter than a header is refused before anything is read, and `header` stays as it
  // was.
  if (stream->getSize(&size) != kcomSuccess || size < kSSTHeaderSize) return 0;
  u8 bytes[kSSTHeaderSize];
  if (stream->setPos(0) != kcomSuccess || stream->read(bytes, sizeof bytes) != kcomSuccess) return 0;
  decodeSSTHeader(bytes, header);
  return 1;
}

int isSSTHeaderValid(const tSST_Header& header) {
  return header.signature == kSSTSignature && header.reserved1 == 0 && header.reserved2 == 0 &&
         header.transactionSignature <= 1;
}

// Lays down three blocks of 512 bytes: the header, sector 0 with the table and sector 1 with the
// directory. Sector n starts at (n + 1) * 512, so the directory is at 1024. On failure the stream
// may already be truncated or partly written.
int createSSTHeader(IDataStream* stream, tSST_Header* header) {
  *header = tSST_Header();
  header->signature = kSSTSignature;
  header->minorVersion = 0x003E;
  header->majorVersion = 3;
  header->byteOrder = 0xFFFE;
  // Shifts are powers of two: 1 << 9 gives 512-byte sectors, 1 << 6 gives 64-byte mini sectors.
  header->sectorShift = 9;
  header->miniSectorShift = 6;
  header->tableSectors = 1;
  header->firstDirectorySector = 1;
  header->miniStreamCutoff = 4096;
  header->firstMiniTableSector = kSSTEndOfChain;
  header->firstDifatSector = kSSTEndOfChain;
  // The single table sector is sector 0; the remaining slots must read as free, since 0 would name
  // a real sector.
  header->difat[0] = 0;
  for (u32 i = 1; i < kSSTHeaderDifatCount; ++i) header->difat[i] = kSSTFreeSector;

  u8 bytes[kSSTHeaderSize];
  // Truncating first removes old content that would otherwise remain behind the new blocks.
  if (stream->setPos(0) != kcomSuccess || stream->setSize(0) != kcomSuccess) return 0;
  encodeSSTHeader(*header, bytes);
  if (!writeAt(stream, bytes, sizeof bytes)) return 0;
  // The same buffer serves all three blocks, so each builder has to fill it completely.
  newTableSector(bytes);
  if (!writeAt(stream, bytes, sizeof bytes)) return 0;
  newDirectorySector(bytes);
  return writeAt(stream, bytes, sizeof bytes);
}

void decodeSSTDirEntry(const u8* bytes, tSST_DirEntry* entry) {
  CByteReader reader(bytes, u64(kSSTDirEntrySize));
  for (u16& unit : entry->name) unit = reader.readLE16();
  entry->nameLength = reader.readLE16();
  entry->type = reader.readU8();
  entry->colour = reader.readU8();
  entry->leftSibling = reader.readLE32();
  entry->rightSibling = reader.readLE32();
  entry->child = reader.readLE32();
  sstReadGUID(reader, &entry->clsid);
  entry->stateBits = reader.readLE32();
  // The braces matter: a braced list is evaluated from left to right, so the low half is read
  // first. Function arguments would give no such guarantee.
  entry->created = {reader.readLE32(), reader.readLE32()};
  entry->modified = {reader.readLE32(), reader.readLE32()};
  entry->startSector = reader.readLE32();
  entry->size = reader.readLE32();
  entry->sizeHigh = reader.readLE32();
  assert(reader.ok() && reader.atEnd());
}

// Needs no clearing first, unlike the header: the fields cover all 128 bytes, the last being
// sizeHigh at 124.
void encodeSSTDirEntry(const tSST_DirEntry& entry, u8* bytes) {
  for (u32 i = 0; i < kSSTNameUnits; ++i) ummWriteLE16(bytes + i * 2, entry.name[i]);
  ummWriteLE16(bytes + kEntryNameLength, entry.nameLength);
  bytes[66] = entry.type;
  bytes[67] = entry.colour;
  ummWriteLE32(bytes + 68, entry.leftSibling);
  ummWriteLE32(bytes + 72, entry.rightSibling);
  ummWriteLE32(bytes + 76, entry.child);
  encodeGUID(entry.clsid, bytes + kEntryClsid);
  ummWriteLE32(bytes + 96, entry.stateBits);
  ummWriteLE32(bytes + 100, entry.created.low);
  ummWriteLE32(bytes + 104, entry.created.high);
  ummWriteLE32(bytes + 108, entry.modified.low);
  ummWriteLE32(bytes + 112, entry.modified.high);
  ummWriteLE32(bytes + kEntryStart, entry.startSector);
  ummWriteLE32(bytes + 120, entry.size);
  ummWriteLE32(bytes + 124, entry.sizeHigh);
}

// Reads at the current position, so the caller has to place the stream on an entry first.
int readSSTDirEntry(IDataStream* stream, tSST_DirEntry* entry) {
  u8 bytes[kSSTDirEntrySize];
  if (stream->read(bytes, sizeof bytes) != kcomSuccess) return 0;
  decodeSSTDirEntry(bytes, entry);
  return 1;
}

int writeSSTDirEntry(IDataStream* stream, const tSST_DirEntry& entry) {
  u8 bytes[kSSTDirEntrySize];
  encodeSSTDirEntry(entry, bytes);
  return writeAt(stream, bytes, sizeof bytes);
}

// Counts units up to the first zero and ignores the stored nameLength, which is in bytes: "Root
// Entry" gives 10, not 22. The bound covers a name that fills the array without a terminator.
u32 sstNameLength(const tSST_DirEntry& entry) {
  u32 length = 0;
  while (length < kSSTNameUnits && entry.name[length] != 0) ++length;
  return length;
}

u32 getULongFromPtr(const void* bytes) { return ummReadLE32(static_cast<const u8*>(bytes)); }

// Reinterprets the same 32 bits, so 0xFFFFFFFF gives -1.
int32 getLongFromPtr(const void* bytes) { return int32(getULongFromPtr(bytes)); }

u16 getUShortFromPtr(const void* bytes) { return ummReadLE16(static_cast<const u8*>(bytes)); }

// Takes eight bytes, a little-endian double, despite the name.
double getFloatFromPtr(const void* bytes) { return std::bit_cast<double>(readLE64(static_cast<const u8*>(bytes))); }

void sstReadGUID(CByteReader& reader, _GUID* guid) {
  guid->Data1 = reader.readLE32();
  guid->Data2 = reader.readLE16();
  guid->Data3 = reader.readLE16();
  reader.copyBytes(guid->Data4, sizeof guid->Data4);
}

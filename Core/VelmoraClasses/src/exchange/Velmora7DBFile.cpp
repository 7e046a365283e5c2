// The version-12 reader (CVelmora7DB.h): page maps of 32-bit page numbers
// after the length table, and record files of 256-byte blocks.

#include "CByteReader.h"
#include "CVelmora7DB.h"
#include "exchange/OldCatalogConverter.h"
#include "exchange/OldCatalogErrors.h"
#include "uerErrors.h"

namespace {

constexpr u16 kVersion = 12;
constexpr u64 kPageMapsPosition = 16384;
constexpr u32 kBlockSize = 256;
// Bit 4 of the super page's flags.
constexpr u8 kJournalFlag = 0x10;

u64 blocksFor(u64 bytes) { return (bytes + kBlockSize - 1) / kBlockSize; }

// The block after the record that starts at `block`.
u64 blockAfter(u64 block, u32 length) { return blocksFor(block * kBlockSize + COldCatalogFile::kEntrySize + length); }

}  // namespace

CVelmora7DB::CVelmora7DB() : CObjectHeap("Velmora7DB"), COldCatalogFile("Velmora7DB") {}

CVelmora7DB::~CVelmora7DB() { closeDatabaseFile(); }

void CVelmora7DB::reset() {
  COldCatalogFile::reset();
  m_journal = 0;
}

int CVelmora7DB::newObject(osFileSpec* path, CVelmora7DB** reader) { return newReader(path, reader); }

int CVelmora7DB::isDatabaseFileSupported(osFileSpec* path) { return isFileOfVersion(path, kVersion); }

int CVelmora7DB::initialize(osFileSpec* path) {
  reset();
  return openDatabaseFile(path);
}

int CVelmora7DB::openDatabaseFile(osFileSpec* path) {
  m_journal = 0;
  db7SuperPageRec super;
  if (!openFile(path, kVersion, &super)) return 0;
  m_journal = (super.flags & kJournalFlag) ? 1 : 0;
  return 1;
}

int CVelmora7DB::loadPageMaps(const db7SuperPageRec& super) {
  u64 total = 0;
  if (!readLengthTable(super, &total)) return 0;
  // Bounded by the file's pages (readLengthTable).
  std::vector<u8> bytes;
  if (!readFileBytes(kPageMapsPosition, total * 4, &bytes)) return 0;
  CByteReader reader(bytes.data(), bytes.size());
  std::vector<u32> pages(static_cast<size_t>(total));
  for (u32& page : pages) page = reader.read32(fileBigEndian());
  const u32 headerPages = u32((4 * total + kPageMapsPosition + kPageSize - 1) / kPageSize);
  return setPageMaps(pages, headerPages, super.pageCount);
}

int CVelmora7DB::readPageMaps(db7SuperPageRec* super) { return loadPageMaps(*super); }

int CVelmora7DB::lFileRead(int lfile, unsigned long long position, unsigned int length, void* buffer) {
  return readLogicalFile(lfile, position, length, buffer);
}

u64 CVelmora7DB::dataPosition(const tOldCatalogEntry& entry) const {
  return u64(entry.start) * kBlockSize + kEntrySize;
}

int CVelmora7DB::findNextEntry(int lfile, tOldCatalogEntry* entry) {
  // A record takes whole blocks, and the header the first one.
  return findEntryFrom(lfile, entry->start ? blockAfter(entry->start, entry->length) : 1, kBlockSize, entry);
}

int CVelmora7DB::findNextRecord(int lfile, rf7EntryRec* entry) { return findNextEntry(lfile, entry); }

int CVelmora7DB::getRecordData(int lfile, rf7EntryRec* entry, unsigned char*** pack, unsigned char* checksumBad) {
  return readRecordData(lfile, *entry, pack, checksumBad);
}

int CVelmora7DB::convertToDatabase(IDatabase* database, IProgress* progress) {
  COldCatalogConverter converter(*this, false, progress);
  return converter.convertToDatabase(database, m_journal);
}

// The version-11 reader (CVelmora6DB.h): nine header pages whose page maps
// are a high-bit array and an array of 16-bit low halves, and record files
// of records packed one after the other.

#include <algorithm>

#include "CByteReader.h"
#include "CVelmora6DB.h"
#include "exchange/OldCatalogConverter.h"
#include "exchange/OldCatalogErrors.h"
#include "uerErrors.h"

namespace {

constexpr u16 kVersion = 11;
constexpr u32 kHeaderPages = 9;
constexpr u64 kHighBitsPosition = 16384;
constexpr u64 kLowHalvesPosition = 32768;
// Page numbers have 17 bits.
constexpr u32 kMaxPages = 131072;

}  // namespace

CVelmora6DB::CVelmora6DB() : CObjectHeap("Velmora6DB"), COldCatalogFile("Velmora6DB") {}

CVelmora6DB::~CVelmora6DB() { closeDatabaseFile(); }

int CVelmora6DB::newObject(osFileSpec* path, CVelmora6DB** reader) { return newReader(path, reader); }

int CVelmora6DB::isDatabaseFileSupported(osFileSpec* path) { return isFileOfVersion(path, kVersion); }

int CVelmora6DB::initialize(osFileSpec* path) {
  reset();
  return openDatabaseFile(path);
}

int CVelmora6DB::openDatabaseFile(osFileSpec* path) {
  db6SuperPageRec super;
  return openFile(path, kVersion, &super);
}

int CVelmora6DB::loadPageMaps(const db7SuperPageRec& super) {
  u64 total = 0;
  if (!readLengthTable(super, &total)) return 0;
  if (super.pageCount > kMaxPages) return uerNoError(kOldCatalogDamaged);
  std::vector<u8> highBits, lowHalves;
  if (!readFileBytes(kHighBitsPosition, (u64(super.pageCount) + 7) / 8, &highBits) ||
      !readFileBytes(kLowHalvesPosition, u64(super.pageCount) * 2, &lowHalves))
    return 0;
  // total <= pageCount (readLengthTable), so every entry has its bit and
  // its low half.
  CByteReader low(lowHalves.data(), lowHalves.size());
  std::vector<u32> pages(static_cast<size_t>(total));
  for (size_t i = 0; i < pages.size(); ++i) {
    const bool high = highBits[i / 8] & (0x80 >> (i % 8));
    pages[i] = low.read16(fileBigEndian()) + (high ? 65536u : 0u);
  }
  return setPageMaps(pages, kHeaderPages, super.pageCount);
}

int CVelmora6DB::readPageMaps(db6SuperPageRec* super) { return loadPageMaps(*super); }

int CVelmora6DB::lFileRead(int lfile, unsigned int position, unsigned int length, void* buffer) {
  return readLogicalFile(lfile, position, length, buffer);
}

u64 CVelmora6DB::dataPosition(const tOldCatalogEntry& entry) const { return u64(entry.start) + kEntrySize; }

int CVelmora6DB::findNextEntry(int lfile, tOldCatalogEntry* entry) {
  // Records follow each other, the first one after the header.
  return findEntryFrom(lfile, entry->start ? u64(entry->start) + kEntrySize + entry->length : kEntrySize, 1, entry);
}

int CVelmora6DB::findNextRecord(int lfile, rf6EntryRec* entry) { return findNextEntry(lfile, entry); }

int CVelmora6DB::getRecordData(int lfile, rf6EntryRec* entry, unsigned char*** pack, unsigned char* checksumBad) {
  return readRecordData(lfile, *entry, pack, checksumBad);
}

int CVelmora6DB::convertToDatabase(IDatabase* database, IProgress* progress) {
  COldCatalogConverter converter(*this, true, progress);
  return converter.convertToDatabase(database, 0);
}

int CVelmora6DB::buildAssignedCategoriesMap(CIDMap* assignments) {
  COldCatalogConverter converter(*this, true, nullptr);
  return converter.buildAssignedCategoriesMap(assignments);
}

// ---- CIDMap

int CVelmora6DB::CIDMap::add(unsigned int key, unsigned int value) {
  const std::pair<unsigned, unsigned> entry(key, value);
  m_entries.insert(std::upper_bound(m_entries.begin(), m_entries.end(), entry), entry);
  return 1;
}

int CVelmora6DB::CIDMap::find(unsigned int key, unsigned int* value) const {
  const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), std::make_pair(key, 0u));
  if (found == m_entries.end() || found->first != key) return 0;
  *value = found->second;
  return 1;
}

int CVelmora6DB::CIDMap::find(unsigned int key, std::vector<unsigned int>* values) const {
  values->clear();
  for (auto it = std::lower_bound(m_entries.begin(), m_entries.end(), std::make_pair(key, 0u));
       it != m_entries.end() && it->first == key; ++it)
    values->push_back(it->second);
  return 1;
}

int CVelmora6DB::CIDMap::getIndEntry(unsigned int index, unsigned int* key, unsigned int* value) const {
  if (index >= m_entries.size()) return 0;
  *key = m_entries[index].first;
  *value = m_entries[index].second;
  return 1;
}

// The AppleDouble and AppleSingle reader (CAppleDoubleUtils.h). It relies on
// the base library's byte-order routines and memory blocks, and on the
// components factory for the windows over the forks.

#include "CAppleDoubleUtils.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "CXString.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "ValueHelpers.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"

namespace {

static_assert(std::endian::native == std::endian::little, "companion numbers are swapped from big-endian");
static_assert(sizeof(tAppleSingleHeader) == 26 && offsetof(tAppleSingleHeader, numEntries) == 24);
static_assert(sizeof(tAppleEntry) == 12);
static_assert(sizeof(tFInfo) == 16 && offsetof(tFInfo, fdFlags) == 8);
static_assert(sizeof(tFXInfo) == 16 && offsetof(tFXInfo, fdComment) == 10 && offsetof(tFXInfo, fdPutAway) == 12);

// A header alone is not a companion: at least one byte must follow it.
constexpr u64 kMinCompanionSize = sizeof(tAppleSingleHeader) + 1;
constexpr u64 kMaxCompanionSize = 0xFFFFFFFEu;
constexpr u32 kFinderInfoSize = sizeof(tFInfo);
constexpr u32 kFileDatesSize = 8;

bool isKnownHeader(const tAppleSingleHeader& header) {
  return (header.magic == kAppleDoubleMagic || header.magic == kAppleSingleMagic) &&
         (header.version == kAppleSingleVersion1 || header.version == kAppleSingleVersion2);
}

// Seconds since 1904 as Unix seconds, into `out` when given and the date is
// not before 1970.
void storeUnixDate(u32 macDate, u32* out) {
  if (out && macDate >= kMacToUnixEpochSeconds) *out = macDate - kMacToUnixEpochSeconds;
}

}  // namespace

void swapAppleSingleHeader(tAppleSingleHeader* header) {
  swapInPlace(&header->magic);
  swapInPlace(&header->version);
  swapInPlace(&header->numEntries);
}

void swapAppleEntry(tAppleEntry* entry) {
  swapInPlace(&entry->entryID);
  swapInPlace(&entry->offset);
  swapInPlace(&entry->length);
}

void swapFInfo(tFInfo* info) {
  swapInPlace(&info->fdFlags);
  swapInPlace(&info->fdLocationV);
  swapInPlace(&info->fdLocationH);
  swapInPlace(&info->fdFldr);
}

void swapFXInfo(tFXInfo* info) {
  swapInPlace(&info->fdIconID);
  for (int16_t& reserved : info->fdReserved) swapInPlace(&reserved);
  swapInPlace(&info->fdComment);
  swapInPlace(&info->fdPutAway);
}

CAppleDoubleUtils::CAppleDoubleUtils() = default;

CAppleDoubleUtils::~CAppleDoubleUtils() { close(); }

int CAppleDoubleUtils::init(IAssetAccess* access) {
  close();
  CInterfacePtr<IDataStream> stream;
  if (!access || access->getDataStream(0, &stream) != kcomSuccess || !init(stream)) return 0;
  m_access = access;
  return 1;
}

int CAppleDoubleUtils::init(IDataStream* stream) {
  close();
  u64 size = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess || size < kMinCompanionSize || size > kMaxCompanionSize) {
    return 0;
  }
  tAppleSingleHeader header;
  if (stream->setPos(0) != kcomSuccess || stream->read(&header, sizeof header) != kcomSuccess) return 0;
  swapAppleSingleHeader(&header);
  if (!isKnownHeader(header)) return 0;

  const u32 tableSize = u32(header.numEntries) * sizeof(tAppleEntry);
  if (sizeof header + u64(tableSize) > size) return 0;
  tAppleEntry* entries = nullptr;
  if (tableSize != 0) {
    if (!ommNewPtr(tableSize, reinterpret_cast<void**>(&entries))) return 0;
    if (stream->read(entries, tableSize) != kcomSuccess) {
      ommDisposePtr(entries);
      return 0;
    }
    for (u32 i = 0; i < header.numEntries; ++i) swapAppleEntry(&entries[i]);
  }
  m_entries = entries;
  m_numEntries = header.numEntries;
  m_stream = stream;
  m_streamSize = size;
  m_isOpen = 1;
  return 1;
}

int CAppleDoubleUtils::close() {
  ommDisposePtr(m_entries);
  m_entries = nullptr;
  m_numEntries = 0;
  m_stream = nullptr;
  m_access = nullptr;
  m_streamSize = 0;
  m_isOpen = 0;
  return 1;
}

int CAppleDoubleUtils::isInitialized() { return m_isOpen; }

int CAppleDoubleUtils::getEntryByID(u32 id, tAppleEntry* entry) {
  for (u32 i = 0; i < m_numEntries; ++i) {
    if (m_entries[i].entryID == id) {
      *entry = m_entries[i];
      return 1;
    }
  }
  return 0;
}

int CAppleDoubleUtils::findEntry(u32 id, u32 minLength, tAppleEntry* entry) {
  if (!m_isOpen || !getEntryByID(id, entry)) return 0;
  return entry->length >= minLength && u64(entry->offset) + entry->length <= m_streamSize;
}

int CAppleDoubleUtils::readEntry(const tAppleEntry& entry, void* buffer, u32 count) {
  return m_stream->setPos(entry.offset) == kcomSuccess && m_stream->read(buffer, count) == kcomSuccess;
}

int CAppleDoubleUtils::getMacFileInfo(CXString* type, CXString* creator) {
  tAppleEntry entry;
  tFInfo info;
  if (!findEntry(kAppleEntryFinderInfo, kFinderInfoSize, &entry) || !readEntry(entry, &info, sizeof info)) return 0;
  if (std::memchr(info.fdType, 0, sizeof info.fdType) || std::memchr(info.fdCreator, 0, sizeof info.fdCreator)) {
    return 0;
  }
  type->setChars(info.fdType, sizeof info.fdType, nullptr);
  creator->setChars(info.fdCreator, sizeof info.fdCreator, nullptr);
  return 1;
}

int CAppleDoubleUtils::getFinderFlags(u16* flags) {
  tAppleEntry entry;
  tFInfo info;
  if (!findEntry(kAppleEntryFinderInfo, kFinderInfoSize, &entry) || !readEntry(entry, &info, sizeof info)) return 0;
  swapFInfo(&info);
  *flags = info.fdFlags;
  return 1;
}

int CAppleDoubleUtils::getForkStream(u32 id, IDataStream** out) {
  *out = nullptr;
  tAppleEntry entry;
  if (!findEntry(id, 1, &entry)) return 0;
  return createSubStreamInstance(m_stream, entry.offset, entry.length, out) == kcomSuccess;
}

int CAppleDoubleUtils::getRsrcStream(IDataStream** out) { return getForkStream(kAppleEntryResourceFork, out); }

int CAppleDoubleUtils::getDataStream(IDataStream** out) { return getForkStream(kAppleEntryDataFork, out); }

int CAppleDoubleUtils::getFinderComment(CXString* text) {
  tAppleEntry entry;
  if (!findEntry(kAppleEntryComment, 1, &entry)) return 0;
  const std::unique_ptr<u8[]> bytes(new (std::nothrow) u8[entry.length]);
  if (!bytes || !readEntry(entry, bytes.get(), entry.length)) return 0;
  const bool isPascal = bytes[0] == entry.length - 1;
  const u32 skip = isPascal ? 1 : 0;
  text->setChars(reinterpret_cast<const char*>(bytes.get() + skip), entry.length - skip, nullptr);
  return 1;
}

int CAppleDoubleUtils::getFileDates(u32* created, u32* modified) {
  tAppleEntry entry;
  u32 dates[2];
  if (!findEntry(kAppleEntryFileDates, kFileDatesSize, &entry) || !readEntry(entry, dates, sizeof dates)) return 0;
  storeUnixDate(swap32(dates[0]), created);
  storeUnixDate(swap32(dates[1]), modified);
  return 1;
}

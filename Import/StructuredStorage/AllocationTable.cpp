// The main and mini allocation tables and the visited-block set
// (AllocationTable.h).

#include "AllocationTable.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CByteReader.h"
#include "uerErrors.h"

namespace {

// Sectors smaller than 128 bytes could not hold an extra allocation block's
// entries and its link; above 32768 bytes their size no longer fits the
// 16 bits the format gives it.
constexpr u32 kMinSectorShift = 7;
constexpr u32 kMaxSectorShift = 15;
constexpr u32 kOutOfMemory = 1000;
constexpr u32 kRootNameProbeSize = 20;

u64 streamSize(IDataStream* stream) {
  u64 size = 0;
  return stream->getSize(&size) == kcomSuccess ? size : 0;
}


// 1 when the even bytes of the probe spell the root entry's name.
int spellsRootEntry(const u8* bytes) {
  constexpr char kRootName[] = "Root Entry";
  for (u32 i = 0; i + 1 < sizeof kRootName; ++i)
    if (bytes[i * 2] != u8(kRootName[i])) return 0;
  return 1;
}

u64 blocksToHold(u64 bytes, u32 blockSize) { return (bytes + blockSize - 1) / blockSize; }

}  // namespace

int CBlockList::add(u32 block) {
  try {
    return m_blocks.insert(block).second ? 1 : 0;
  } catch (const std::bad_alloc&) {
    uerNoError(kOutOfMemory);
    return 0;
  }
}

int CBAT::setSizes(u32 blockShift, u32 tableShift) {
  if (tableShift < kMinSectorShift || tableShift > kMaxSectorShift || blockShift > tableShift) return 0;
  m_blockSize = 1u << blockShift;
  m_tableSectorSize = 1u << tableShift;
  return 1;
}

int CBAT::initAsBAT(IDataStream* file, const tSST_Header& header) {
  m_isMainTable = true;
  m_dataStream = file;
  m_tableStream = file;
  if (!setSizes(header.sectorShift, header.sectorShift)) return 0;
  // Every table sector is a sector of the file, so a count beyond the
  // file's sectors is a lie that must not size an allocation.
  if (header.tableSectors > blocksToHold(streamSize(file), m_blockSize)) return 0;
  try {
    m_tableSectors.reserve(header.tableSectors);
  } catch (const std::bad_alloc&) {
    uerNoError(kOutOfMemory);
    return 0;
  }
  const u32 inHeader = std::min(header.tableSectors, kSSTHeaderDifatCount);
  m_tableSectors.assign(header.difat, header.difat + inHeader);
  if (header.difatSectors != 0 && !buildXBatBlocks(header)) return 0;
  return m_blockSize == kSSTHeaderSize ? 1 : detectBase(header);
}

int CBAT::detectBase(const tSST_Header& header) {
  u8 probe[kRootNameProbeSize];
  const u64 directory = u64(header.firstDirectorySector) * m_blockSize;
  if (!readAt(m_tableStream, directory + kSSTHeaderSize, probe, sizeof probe)) return 0;
  if (spellsRootEntry(probe)) {
    m_base = kSSTHeaderSize;
    return 1;
  }
  if (!readAt(m_tableStream, directory + m_blockSize, probe, sizeof probe)) return 0;
  m_base = spellsRootEntry(probe) ? m_blockSize : kSSTHeaderSize;
  return 1;
}

int CBAT::buildXBatBlocks(const tSST_Header& header) {
  if (header.tableSectors <= kSSTHeaderDifatCount) return 1;
  u32 remaining = header.tableSectors - kSSTHeaderDifatCount;
  const u32 perBlock = m_tableSectorSize / 4 - 1;
  std::vector<u8> sector(m_tableSectorSize);
  CBlockList visited;
  u32 next = header.firstDifatSector;
  // The count decides where the chain ends; a chain that comes back to an
  // extra block it has read is damaged, and reading it again would list
  // the same table sectors twice.
  while (remaining != 0) {
    if (!visited.add(next)) return 0;
    if (!readAt(m_tableStream, u64(next) * m_tableSectorSize + m_base, sector.data(), m_tableSectorSize)) break;
    CByteReader reader(sector.data(), u64(sector.size()));
    const u32 take = std::min(remaining, perBlock);
    for (u32 i = 0; i < take; ++i) m_tableSectors.push_back(reader.readLE32());
    remaining -= take;
    reader.seek(u64(perBlock) * 4);
    next = reader.readLE32();
  }
  return 1;
}

int CBAT::initAsSBAT(IDataStream* miniStream, IDataStream* file, const tSST_Header& header, const CBAT& mainTable) {
  m_isMainTable = false;
  m_dataStream = miniStream;
  m_tableStream = file;
  m_base = mainTable.m_base;
  m_fileLock = mainTable.m_fileLock;
  if (!setSizes(header.miniSectorShift, header.sectorShift)) return 0;
  const u64 tableBytes = u64(m_tableSectorSize) * header.miniTableSectors;
  if (tableBytes > 0xFFFFFFFFu) return 0;
  return mainTable.getBlockIndicesOfStream(header.firstMiniTableSector, u32(tableBytes), &m_tableSectors);
}

int CBAT::getBlockNumber(u32 index, u32* next) const {
  const u32 perSector = entriesPerTableSector();
  if (u64(index) >= u64(perSector) * m_tableSectors.size()) return 0;
  const u64 position = u64(index % perSector) * 4 + u64(m_tableSectorSize) * m_tableSectors[index / perSector] + m_base;
  u8 bytes[4];
  if (!readAt(m_tableStream, position, bytes, sizeof bytes)) return 0;
  CByteReader reader(bytes, u64(sizeof bytes));
  *next = reader.readLE32();
  return 1;
}

int CBAT::getBlockIndicesOfStream(u32 start, u32 size, std::vector<u32>* blocks) const {
  blocks->clear();
  const u64 count = blocksToHold(size, m_blockSize);
  if (count == 0 || count > blocksToHold(streamSize(m_dataStream), m_blockSize)) return 0;
  try {
    blocks->reserve(count);
  } catch (const std::bad_alloc&) {
    uerNoError(kOutOfMemory);
    return 0;
  }
  // The table sector of the last look-up is read once for the run of
  // look-ups that stay inside it; one that cannot be read whole (cut off
  // by the file's end) is read an entry at a time.
  std::vector<u8> sector(m_tableSectorSize);
  CByteReader entries;
  u32 loaded = kSSTNoEntry;
  const u32 perSector = entriesPerTableSector();
  u32 block = start;
  blocks->push_back(block);
  while (blocks->size() < count) {
    const u32 sectorIndex = block / perSector;
    if (sectorIndex != loaded && sectorIndex < m_tableSectors.size() &&
        readAt(m_tableStream, u64(m_tableSectorSize) * m_tableSectors[sectorIndex] + m_base, sector.data(),
               m_tableSectorSize)) {
      entries = CByteReader(sector.data(), u64(sector.size()));
      loaded = sectorIndex;
    }
    if (sectorIndex == loaded) {
      entries.seek(u64(block % perSector) * 4);
      block = entries.readLE32();
    } else if (!getBlockNumber(block, &block)) {
      blocks->clear();
      return 0;
    }
    blocks->push_back(block);
  }
  return 1;
}

int CBAT::getBlockCount(u32 start, u32* count) const {
  CBlockList visited;
  u32 block = start;
  while (block < kSSTDifatSector) {
    if (!visited.add(block) || !getBlockNumber(block, &block)) return 0;
  }
  *count = visited.size();
  return 1;
}

int CBAT::readAt(IDataStream* stream, u64 position, void* buffer, u32 length) const {
  const std::lock_guard<std::recursive_mutex> guard(*m_fileLock);
  return stream->setPos(position) == kcomSuccess && stream->read(buffer, length) == kcomSuccess;
}

u64 CBAT::blockPosition(u32 block) const { return u64(block) * m_blockSize + (m_isMainTable ? m_base : 0); }

int CBAT::getBlockData(u32 first, u32 count, u32 offset, u8* buffer, u32 length) const {
  const u64 size = streamSize(m_dataStream);
  if (blockPosition(first) + u64(count - 1) * m_blockSize >= size) return 0;
  const u64 position = blockPosition(first) + offset;
  if (position >= size) return std::memset(buffer, 0, length), 1;
  const u32 available = u32(std::min<u64>(length, size - position));
  if (!readAt(m_dataStream, position, buffer, available)) return 0;
  std::memset(buffer + available, 0, length - available);
  return 1;
}

int CBAT::fitsBlockData(u32 block, u32 offset, u32 length) const {
  return blockPosition(block) + offset + length <= streamSize(m_dataStream);
}

int CBAT::writeBlockData(u32 block, u32 offset, const u8* data, u32 length) const {
  if (!fitsBlockData(block, offset, length)) return 0;
  const u64 position = blockPosition(block) + offset;
  const std::lock_guard<std::recursive_mutex> guard(*m_fileLock);
  return m_dataStream->setPos(position) == kcomSuccess && m_dataStream->write(data, length) == kcomSuccess;
}

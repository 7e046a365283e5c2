// The allocation tables of a compound file: CBAT serves the main table
// (blocks are sectors of the file, behind the header area) and the mini
// table (blocks are mini sectors of the mini stream); CBlockList notices a
// chain that returns to a block it has visited.
//
// A table is built once when the file is opened and never changes: the
// library never allocates sectors. Every lookup reads the table's bytes
// from the file again; nothing is cached. Routines return 1 or 0.
//
// The streams of one file are read from several threads at once (the
// members of a document cataloged side by side), and every read positions
// a stream the tables share (the file, the mini stream) before it reads:
// the tables of a file hold one lock over each such step (fileLock).

#ifndef ALLOCATION_TABLE_H
#define ALLOCATION_TABLE_H

#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "SSTFormat.h"

class CBlockList {
 public:
  // 0 when the block was already in the list (or memory ran short).
  int add(u32 block);
  int contains(u32 block) const { return m_blocks.count(block) != 0; }
  u32 size() const { return u32(m_blocks.size()); }

 private:
  std::set<u32> m_blocks;
};

class CBAT {
 public:
  CBAT() = default;
  CBAT(const CBAT&) = delete;
  CBAT& operator=(const CBAT&) = delete;

  // The main table of `file`: its sector list from the header's entries and
  // the extra allocation blocks, and the header area's size (detected for
  // sectors other than 512 bytes). Fails on shifts that do not give a
  // usable sector, on a table that claims more sectors than the file
  // holds, and on an extra-block chain that loops.
  int initAsBAT(IDataStream* file, const tSST_Header& header);
  // The mini table, whose sectors the main table's chain from the header's
  // first mini-table sector lists, over the mini stream `miniStream`.
  int initAsSBAT(IDataStream* miniStream, IDataStream* file, const tSST_Header& header, const CBAT& mainTable);
  // Appends the table sectors listed in the extra allocation blocks.
  int buildXBatBlocks(const tSST_Header& header);

  u32 getBlockSize() const { return m_blockSize; }
  u32 getBase() const { return m_base; }

  // The table's entry `index`: the block that follows block `index`.
  int getBlockNumber(u32 index, u32* next) const;
  // The ceil(size / block size) blocks of a stream of `size` bytes that
  // starts at `start`, taken as they follow without looking at markers (a
  // chain that loops yields its blocks again). Fails for size 0, and for a
  // stream that declares more blocks than the data stream can hold, before
  // anything is allocated.
  int getBlockIndicesOfStream(u32 start, u32 size, std::vector<u32>* blocks) const;
  // The length of the chain from `start`; fails on a loop.
  int getBlockCount(u32 start, u32* count) const;
  // Reads `length` bytes from `offset` inside block `first` on through the
  // `count` blocks that lie one after another from it; what a last block
  // cut off by the data stream's end lacks reads zero. Fails when the last
  // block starts at or past that end.
  int getBlockData(u32 first, u32 count, u32 offset, u8* buffer, u32 length) const;
  // 1 when `length` bytes at `offset` inside block `block` lie within the
  // data stream's current size: the file never grows.
  int fitsBlockData(u32 block, u32 offset, u32 length) const;
  // Writes `length` bytes at `offset` inside block `block`; refused unless
  // they fit (fitsBlockData).
  int writeBlockData(u32 block, u32 offset, const u8* data, u32 length) const;
  // The lock the tables of the file hold over every positioned read and
  // write of its shared streams; the directory takes it too. Recursive: a
  // read of the mini stream reads the file under it.
  std::recursive_mutex& fileLock() const { return *m_fileLock; }

 private:
  int setSizes(u32 blockShift, u32 tableShift);
  int detectBase(const tSST_Header& header);
  u32 entriesPerTableSector() const { return m_tableSectorSize / 4; }
  u64 blockPosition(u32 block) const;
  // `length` bytes at `position` of `stream`, under the file's lock.
  int readAt(IDataStream* stream, u64 position, void* buffer, u32 length) const;

  bool m_isMainTable = false;
  u32 m_blockSize = 0;
  u32 m_tableSectorSize = 0;
  std::vector<u32> m_tableSectors;
  CInterfacePtr<IDataStream> m_dataStream;
  CInterfacePtr<IDataStream> m_tableStream;
  u32 m_base = kSSTHeaderSize;
  std::shared_ptr<std::recursive_mutex> m_fileLock = std::make_shared<std::recursive_mutex>();
};

#endif  // ALLOCATION_TABLE_H

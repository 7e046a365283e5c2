// COldCatalogFile: what the readers of the two older single-file catalog
// formats share (CVelmora7DB.h for version 12, CVelmora6DB.h for version
// 11). Core/VelmoraClasses/doc/old_catalog_format.md describes the bytes.
//
// A file is a sequence of 32768-byte pages. Its header maps logical files
// (numbered 0 to 4089) to the pages that hold them; a logical file that
// holds records is a record file of 20-byte entries each followed by a
// record pack. Every number is in the byte order of the machine that wrote
// the file, which the magic tells. The readers never write to the file.
//
// The file is outside bytes: the header, every entry and every record pack
// are read through CByteReader or the pack functions and checked against
// the file before they are used; a broken file is error 36 (or 116 / 117
// for a file of another kind or version), never a read outside the file.
//
// A reader is used by one thread at a time. Operations return 1 on success
// and 0 on failure with the error recorded in the calling thread.

#ifndef C_OLD_CATALOG_FILE_H
#define C_OLD_CATALOG_FILE_H

#include <new>
#include <vector>

#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CXString.h"
#include "IDataStream.h"
#include "OrvanTypes.h"
#include "osFileSpec.h"

// The super page, the first 24 bytes of the file, in host order.
struct db7SuperPageRec {
  u32 magic = 0;
  u16 version = 0;
  u16 unused = 0;
  u32 headerSize = 0;
  u32 pageSize = 0;
  u32 pageCount = 0;
  u8 flags = 0;
  u8 unused2 = 0;
  int16_t logicalFileCount = 0;
};

// A record entry in host order. `start` is where the entry stands: its
// block in a version-12 record file, its byte position in a version-11
// one; 0 in a scan state means "before the first record" or "at the end".
struct tOldCatalogEntry {
  u32 start = 0;
  u32 flags = 0;
  u32 checksum = 0;
  u32 recordID = 0;
  u32 length = 0;
};

class COldCatalogFile : public virtual CObjectHeap {
 public:
  static constexpr u32 kPageSize = 32768;
  static constexpr int kLogicalFiles = 4090;
  static constexpr u32 kUnused = 0xFFFFFFFF;
  static constexpr u32 kEntrySize = 20;
  // Flag bit 0 of an entry: no live record stands there.
  static constexpr u32 kDeadEntry = 1;
  static constexpr int kMasterTable = 1;
  static constexpr int kMiscellaneousTable = 4;

  // Frees what the reader holds and releases the stream.
  int closeDatabaseFile();
  void reset() override;

  // Copies `length` bytes of the logical file from `position`; a range
  // that the logical file does not hold is error 36.
  int readLogicalFile(int lfile, u64 position, u32 length, void* buffer);
  // Advances the scan state `entry` to the next valid entry of the record
  // file, or sets its start to 0 at the end. Entries whose flag bit 0 is set
  // are handed out too; the callers pass over them.
  virtual int findNextEntry(int lfile, tOldCatalogEntry* entry) = 0;
  // The record pack of an entry, in host order, owned by the caller
  // (upkDispose); `checksumBad` (may be null) tells whether the byte sum of
  // the data differs from the entry's. On failure *pack is null.
  int readRecordData(int lfile, const tOldCatalogEntry& entry, unsigned char*** pack, unsigned char* checksumBad);
  // The live record of the file whose 'RcNm' equals `name` exactly; error
  // 36 when none does or a record read on the way has a bad checksum.
  int getNamedRecord(int lfile, const CXString& name, unsigned char*** pack);
  // The record count of the record file's header.
  int countRecords(int lfile, unsigned int* count);
  // Nothing: kept for the clients that call it.
  int dumpRecordFile(int lfile, const CXString& path);

  // The number of pages of a logical file; 0 for an unused one.
  u32 pagesOf(int lfile) const;
  // The size of a logical file in bytes.
  u64 sizeOf(int lfile) const { return u64(pagesOf(lfile)) * kPageSize; }
  // Whether the file's byte order differs from the host's.
  bool swapped() const { return m_swap; }
  // Whether the file's numbers are big-endian.
  bool fileBigEndian() const { return m_bigEndian; }

 protected:
  explicit COldCatalogFile(const char* className) : CObjectHeap(className) {}

  // Where the data of an entry starts in its record file.
  virtual u64 dataPosition(const tOldCatalogEntry& entry) const = 0;
  // Loads and checks the page maps once the length table is in place.
  virtual int loadPageMaps(const db7SuperPageRec& super) = 0;

  // The opening steps: closes, opens the file read-only, reads and checks
  // the super page against `version` (a version above it is error 117, one
  // below it or another magic 116), loads the length table and the page
  // maps and allocates the page buffer. On failure nothing stays held.
  int openFile(osFileSpec* path, u16 version, db7SuperPageRec* super);
  // Whether the file's first 24 bytes are a super page of `version`;
  // records no error.
  static int isFileOfVersion(osFileSpec* path, u16 version);
  // Makes a reader of class `Reader` and opens the file with its
  // initialize; hands it out with one reference, or nothing on failure
  // (error 1000 when it cannot be made).
  template <class Reader>
  static int newReader(osFileSpec* path, Reader** reader);

  // Reads the 4090 entries of the length table and marks those past the
  // count of logical files unused; `total` is the sum of the used entries,
  // error 36 when it exceeds the pages of the file.
  int readLengthTable(const db7SuperPageRec& super, u64* total);
  // Reads `length` bytes of the file itself from `position`.
  int readFileBytes(u64 position, u64 length, std::vector<u8>* bytes);
  // Takes the page maps of the used logical files in ascending order,
  // `pages` holding them one after the other, and checks them: every page
  // from `headerPages` to the end of the file belongs to exactly one
  // logical file once (error 36 otherwise).
  int setPageMaps(const std::vector<u32>& pages, u32 headerPages, u32 pageCount);
  // Reads an entry (five 32-bit words) at a position of a record file.
  int readEntry(int lfile, u64 position, tOldCatalogEntry* entry);
  // The scan from `candidate` on, positions counted in `unit` bytes: the
  // first entry that stands where its first word says and whose data lies
  // within the record file becomes *entry; past the end its start becomes
  // 0. An entry that cannot be read is passed over.
  int findEntryFrom(int lfile, u64 candidate, u32 unit, tOldCatalogEntry* entry);
  // The length table, 4090 entries once loaded.
  std::vector<u32> m_lengths;

 private:
  int readPage(u32 page);
  void clearState();
  // Closes and answers failure.
  int failClosed();
  // Records error 1000 and answers failure.
  static int outOfMemory();

  CInterfacePtr<IDataStream> m_stream;
  bool m_swap = false;
  bool m_bigEndian = false;
  std::vector<std::vector<u32>> m_maps;
  std::vector<u8> m_page;
  // 0 when none: page 0 is never part of a logical file.
  u32 m_bufferedPage = 0;
};

template <class Reader>
int COldCatalogFile::newReader(osFileSpec* path, Reader** reader) {
  *reader = nullptr;
  Reader* made = new (std::nothrow) Reader;
  if (!made) return outOfMemory();
  const int opened = made->initialize(path);
  if (opened) {
    made->AddRef();
    *reader = made;
  }
  // The creation reference: a reader that did not open goes with it.
  made->Release();
  return opened;
}

#endif  // C_OLD_CATALOG_FILE_H

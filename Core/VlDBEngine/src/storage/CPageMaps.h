// CPageMaps: which physical page holds each page of each logical file of an
// engine file. Slot 0 always exists and lists the free pages; every other
// occupied slot is one logical file, whose page i is entry i of its list.
// The maps are read whole when the file is opened and written whole when the
// super record (CSuperPage.h) is flushed; their place in the header area and
// their byte layout are described in doc/catalog_file_header.md.
//
// Results: 1 on success, 0 with the error raised (8011 for a damaged or
// contradictory map, 8010 for a page number that cannot be a data page,
// 1000 when memory runs out).
//
// Locking: the physical file's write lock serialises every change. The page
// cache looks pages up without that lock (a thread that needs a buffer
// writes back a dirty page of any file), so the lookups it uses (getEntry,
// getLFileSize, isLFileFree, maxLFile) and every change also take the maps'
// own lock, which is held for nothing else: never while calling out. The
// other readers (searches, flush, checks) run under the file's read or
// write lock, where no change can run beside them.

#ifndef CPAGE_MAPS_H
#define CPAGE_MAPS_H

#include <optional>
#include <vector>

#include "storage/CommonLocks.h"
#include "OrvanTypes.h"

class CHeaderFileAccess;

class CPageMaps {
 public:
  // The directory's room: the most logical files a file can hold, logical
  // file 0 included.
  static constexpr int kMaxLFiles = 4090;
  // A directory entry of a free slot; also the size reported for one.
  static constexpr u32 kFreeSlot = 0xFFFFFFFF;

  CPageMaps() = default;
  CPageMaps(const CPageMaps&) = delete;
  CPageMaps& operator=(const CPageMaps&) = delete;

  void setPhysFile(CHeaderFileAccess* file) { m_file = file; }
  // `directoryOffset` is 24 (right after the super record) and `base` the
  // page size; the entry area begins at base / 2. `newFormat`: 32-bit
  // entries (format version 12 and up), else 17-bit ones.
  void setParams(u32 directoryOffset, u32 base, int swapped, int newFormat);

  static int maxNumLFiles() { return kMaxLFiles; }
  // The highest slot number, free or not; -1 when there is none.
  int maxLFile() const;
  // 1 for a negative number, a slot beyond the list or a free slot.
  int isLFileFree(int lf) const;
  // Gives slot `lf` an empty page list if it has none, growing the list
  // with free slots. A number outside 0..4089 raises 8010.
  int setOccupied(int lf);
  // Frees slot `lf` (a slot beyond the list is left alone; a free one
  // raises 8011); freeing the last slot also drops the free slots before it.
  int setLFileFree(int lf);
  void clear();

  // The page count of `lf`, kFreeSlot for a free or missing slot.
  u32 getLFileSize(int lf) const;
  // The physical page of page `i` of `lf`; 0 when there is no such entry.
  u32 getEntry(int lf, u32 i) const;
  int entryValid(int lf, u32 i) const { return getEntry(lf, i) != 0 ? 1 : 0; }

  // Changes of one list. A free slot or a missing entry raises 8011.
  int appendPage(int lf, u32 page);
  int removePage(int lf, u32 i);
  int replacePage(int lf, u32 i, u32 page);
  // Page 0 raises 8010. Occupies the slot if needed and pads its list with
  // zero entries up to entry `i`.
  int setPhysPage(int lf, u32 i, u32 page);
  // Moves the last entry of `from` to the end of `to`; either slot free or
  // `from` empty raises 8011.
  int moveLastPage(int from, int to);
  // Removes every entry of `lf` that is `limit` or above, keeping the order
  // of the others; a free slot raises 8011.
  int removePagesFrom(int lf, u32 limit);

  // Where `page` is listed; 0 (nothing raised) when it is not.
  int findPhysPageInLFile(u32 page, int lf, u32* index) const;
  // Searches the slots in ascending order.
  int findPhysPage(u32 page, int* lf, u32* index) const;

  // N, the number of entries of all lists.
  u64 countEntries() const;
  // The bytes after the super record that the maps take with N entries;
  // the header area must hold 24 + this.
  u64 getSizeOnDisk() const { return sizeOnDisk(countEntries()); }
  u64 sizeOnDisk(u64 entries) const;

  // Reads the maps of a file with `count` logical files and `dataPages`
  // data pages. The directory must name `count` occupied slots whose sizes
  // add up to `dataPages` (else 8011); entries after the count-th occupied
  // one count as free. REQUIRES: the caller has checked that the entry area
  // for `dataPages` entries lies inside the header area.
  int load(int count, u32 dataPages);
  // Writes the directory and, when there are entries, the entry area.
  int flush();
  // For a file of `pageCount` pages whose first `headerPages` are the header
  // area: every data page is listed exactly once and nothing else is.
  // `out` (may be null) receives 0.
  int checkConsistency(u32 headerPages, u32 pageCount, int* out = nullptr);

 private:
  typedef std::vector<u32> tPageList;

  const tPageList* slot(int lf) const;
  tPageList* slot(int lf);
  // The list of an occupied slot; raises 8011 for a free one.
  tPageList* occupied(int lf);
  int raiseDamaged();

  int loadDirectory(int count, u32 dataPages, std::vector<u32>* sizes);
  int readEntries(std::vector<u32>* entries);
  int writeEntries(const std::vector<u32>& entries);

  // Guards m_slots for the lookups made without the file's lock.
  mutable CCommonRecursiveLock m_lock;
  std::vector<std::optional<tPageList>> m_slots;
  CHeaderFileAccess* m_file = nullptr;
  u32 m_directoryOffset = 24;
  u32 m_base = 32768;
  int m_swapped = 0;
  int m_newFormat = 1;
};

#endif  // CPAGE_MAPS_H

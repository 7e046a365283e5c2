// CCachedPhysicalFile: what the page cache (CCachePage.h, CFileCache.h) and
// the global cache (CGlobalCache.h) need of the physical file whose pages
// they hold. The physical file implements it; tests drive the cache with a
// file of their own. Every operation may be called from any thread, also
// while the cache holds a file-cache, page or global-cache lock, so an
// implementation never calls back into the cache.

#ifndef CCACHED_PHYSICAL_FILE_H
#define CCACHED_PHYSICAL_FILE_H

class CFileCache;

class CCachedPhysicalFile {
 public:
  virtual ~CCachedPhysicalFile() = default;

  // Reads or writes the whole 32768-byte page `page` of logical file
  // `logicalFile` in the file's byte order. 1, or 0 with the error raised.
  virtual int readLogicalFilePage(unsigned char* buffer, int logicalFile, unsigned page) = 0;
  virtual int writeLogicalFilePage(const unsigned char* buffer, int logicalFile, unsigned page) = 0;
  // `buffer` holds the page as the cache last read or wrote it, in the
  // file's byte order, and is about to change: the file may keep a copy so
  // that writing the change needs no read of what it replaces. A hint only:
  // it raises no error.
  virtual void notePageBeforeChange(const unsigned char* /*buffer*/, int /*logicalFile*/, unsigned /*page*/) {}
  // The number of pages of `logicalFile`. 1, or 0 with the error raised.
  virtual int getLogicalFileSize(int logicalFile, unsigned* pages) = 0;

  // A page of the file became dirty / no dirty page of it is left (the
  // needs-repair mark of a catalog that does not journal).
  virtual int setDirty() = 0;
  virtual int clearDirty() = 0;

  // 1 when the file is open for writing.
  virtual int getWritePerm() = 0;
  // As the physical file's interface answers it: 0 when the file is a
  // temporary file, 1 when it is not.
  virtual int isTempFile() = 0;
  // 1 when the file's byte order differs from the host's.
  virtual int isSwapped() = 0;
  // 1 while a full backup of the file is running.
  virtual int isFullBackupInProgress() = 0;

  // The file's own page cache, without a reference added.
  virtual CFileCache* peekFileCache() = 0;
};

#endif  // CCACHED_PHYSICAL_FILE_H

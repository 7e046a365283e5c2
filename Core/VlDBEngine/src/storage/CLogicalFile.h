// CLogicalFile: one logical file of a physical file (CPhysicalFile.h) as a
// byte-addressed file (ILogicalFile.h). It reads and writes through the
// file's page cache, grows the logical file when bytes go past its end,
// moves byte ranges inside it and hands out cached pages. Objects are made
// only by the physical file's logical-file manager.
//
// Results: 1 on success, 0 with the error raised. Every offset and length
// is checked against the logical file's size before a page is touched. The
// object takes no lock: callers hold the physical file's read lock to read
// and its write lock to write.

#ifndef CLOGICAL_FILE_H
#define CLOGICAL_FILE_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "ILogicalFile.h"
#include "storage/ILogicalFileParts.h"

class CPhysicalFile;

class CLogicalFile : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  static constexpr unsigned kUnknownSize = 0xFFFFFFFFu;

  CLogicalFile();
  ~CLogicalFile() override;
  // Leaves the physical file's live list and lets go of the cache and the
  // manager.
  void OnFinalRelease() override;

  // Set up by the physical file before the object is handed out; the
  // cache and the manager are held with a reference (which keeps the
  // physical file alive).
  void setLFile(int lf) { m_number = lf; }
  void setIFileCache(IFileCache* cache) { m_cache = cache; }
  void setILFMgr(ILogicalFileMgr* manager) { m_manager = manager; }
  void setPhysFile(CPhysicalFile* file) { m_physicalFile = file; }
  void setPageSize(unsigned bytes) { m_pageSize = bytes; }
  void setSwapped(int swapped) { m_swapped = swapped; }
  void setLowPriority(int on) { m_lowPriority = on; }
  void setFlushImmediately(int on) { m_flushImmediately = on; }
  // The logical file was removed: size 0, and every later access fails
  // with 8018.
  void setDeleted();

  int getLFileNumber() const { return m_number; }
  int getFlushImmediately() const { return m_flushImmediately; }

  int readBytes(unsigned char* buffer, unsigned long long offset, int length);
  int writeBytes(const unsigned char* buffer, unsigned long long offset, int length);
  // Overlap-safe; a move before offset 0 raises 8010.
  int copyBytes(unsigned long long offset, unsigned long long length, long long distance);
  int getPage(unsigned page, tPageAccess access, CCachePage** result);
  // ILogicalFileParts.h.
  int readPagePart(unsigned page, unsigned offset, unsigned count, unsigned char* buffer, CCachePage** cached);
  // The size in pages, asked of the manager once and then kept.
  int getSize(unsigned* pages);
  // Shrinking drops the cached pages that go, without writing them.
  int setSize(unsigned pages);
  int getPageSize(int* bytes);
  int haveByteSwapping(int* swapped);
  int dump(CXString text);
  int flushAllPages();
  int isRepairing(int* repairing);
  int getLogicalFileManager(ILogicalFileMgr** manager);
  int getLogicalFileNumber(int* lf);

  // clang-format off
#define CLOGICAL_FILE_OPERATIONS(X)                                                                     \
  X(readBytes, (unsigned char* buffer, unsigned long long offset, int length), (buffer, offset, length)) \
  X(writeBytes, (const unsigned char* buffer, unsigned long long offset, int length),                   \
    (buffer, offset, length))                                                                          \
  X(copyBytes, (unsigned long long offset, unsigned long long length, long long distance),              \
    (offset, length, distance))                                                                        \
  X(getPage, (unsigned page, tPageAccess access, CCachePage** result), (page, access, result))          \
  X(getSize, (unsigned* pages), (pages))                                                               \
  X(setSize, (unsigned pages), (pages))                                                                \
  X(getPageSize, (int* bytes), (bytes))                                                                \
  X(haveByteSwapping, (int* swapped), (swapped))                                                       \
  X(dump, (CXString text), (text))                                                                     \
  X(flushAllPages, (), ())                                                                             \
  X(isRepairing, (int* repairing), (repairing))                                                        \
  X(getLogicalFileManager, (ILogicalFileMgr** manager), (manager))                                     \
  X(getLogicalFileNumber, (int* lf), (lf))
  // clang-format on
#define CLOGICAL_FILE_DECLARE_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(ILogicalFile, ILogicalFile)
  CLOGICAL_FILE_OPERATIONS(CLOGICAL_FILE_DECLARE_OPERATION)
  ORVAN_END_INTERFACE_PART(ILogicalFile)
  ORVAN_BEGIN_INTERFACE_PART(ILogicalFileParts, ILogicalFileParts)
  tResultCode readPagePart(unsigned page, unsigned offset, unsigned count, unsigned char* buffer,
                           CCachePage** cached) override;
  ORVAN_END_INTERFACE_PART(ILogicalFileParts)
#undef CLOGICAL_FILE_DECLARE_OPERATION

 private:
  int requireLive();
  // Checks that [offset, offset + length) lies inside the file (8015).
  int requireInside(unsigned long long offset, unsigned long long length);
  // Grows the file so that it holds `end` bytes.
  int growTo(unsigned long long end);
  // Copies bytes between `buffer` and the file, page by page.
  int transfer(unsigned char* buffer, unsigned long long offset, unsigned long long length, bool write);
  int moveInsidePage(unsigned long long offset, unsigned long long length, long long distance);
  int moveThroughBuffer(unsigned long long offset, unsigned long long length, long long distance);

  int m_number = -1;
  unsigned m_size = kUnknownSize;
  unsigned m_pageSize = 0;
  int m_swapped = 0;
  int m_deleted = 0;
  int m_flushImmediately = 0;
  int m_lowPriority = 0;
  CInterfacePtr<IFileCache> m_cache;
  CInterfacePtr<ILogicalFileMgr> m_manager;
  CPhysicalFile* m_physicalFile = nullptr;
};

#endif  // CLOGICAL_FILE_H

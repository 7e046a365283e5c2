// CAbstractFile: the base of every structure that the catalog engine keeps
// in one logical file (record-ID lists, indexes, record files, 32-bit
// arrays). It binds the structure to a logical-file manager
// (IPhysicalFile.h) and one logical file (ILogicalFile.h), creates or opens
// that logical file, copies a structure page by page from another logical
// file, removes it, and passes damage reports and questions about the file
// on to the physical file. Subclasses supply their first-page handling
// (initialWrite, initialRead) and, where their pages hold multi-byte
// values, swapPage.
//
// Results: 1 on success, 0 with the error raised. No lock is taken here:
// the physical file's read/write lock is the caller's to hold.

#ifndef CABSTRACT_FILE_H
#define CABSTRACT_FILE_H

#include "storage/CCachePage.h"
#include "CInterfacePtr.h"
#include "ILogicalFile.h"

class CAbstractFile {
 public:
  CAbstractFile() = default;
  CAbstractFile(const CAbstractFile&) = delete;
  CAbstractFile& operator=(const CAbstractFile&) = delete;
  virtual ~CAbstractFile() = default;

  // Binds the structure to the existing logical file `lf` of `manager` and
  // reads it (initialRead), once what the writer's other objects hold back
  // for `lf` is in its pages (HeldUntilUnlock.h). A null manager, a number
  // below 1 or a free logical file raises 8010.
  virtual int open(ILogicalFileMgr* manager, int lf);
  // Empties the structure: one page, initialWrite, initialRead, and the
  // first page written at once when the file flushes.
  virtual int resetFile();
  virtual int initialWrite() = 0;
  virtual int initialRead() = 0;
  // Creates a new logical file for the structure; *lf its number. A null
  // manager or lf raises 8010.
  virtual int create(ILogicalFileMgr* manager, int* lf);
  // Writes page 0 to disk at once.
  virtual int flushFirstPage();
  // Removes the logical file (onRemove first); 8000 without a manager or a
  // logical file. The structure is marked removed in every case.
  virtual int remove();
  // The logical file with a reference added; a null out succeeds.
  virtual int getILogicalFile(ILogicalFile** out);
  // *can: 1 when `source` lies in a file of format version 12 or above and
  // has this structure's page size.
  virtual int canCopyFrom(ILogicalFile* source, int* can);
  // Copies `source` page by page into this structure's logical file,
  // converting between the two files' byte orders (swapPage), then reads
  // it (initialRead). A source that cannot be copied (see canCopyFrom) is
  // left alone and the call succeeds.
  virtual int copyFrom(ILogicalFile* source);
  // Converts a page between host and disk order; nothing by default.
  virtual int swapPage(unsigned char* page, int size, int pageIndex, tSwapDirection direction);
  virtual int onRemove() { return 1; }
  virtual void finalReleaseMethod() {}

  // As IPhysicalFile::isTempFile inverted: 1 when the structure lies in a
  // temporary file (structures then raise 8067 for damage, else 8003).
  int isTempFile();
  int notifyDBDamaged(const char* sourceFile, int line);
  int getIInterrupt(IInterrupt** out);
  int readLogicalFileProperties();

  int getLogicalFileNumber() const { return m_number; }
  int isRemoved() const { return m_removed; }

 protected:
  int getPhysicalFile(IPhysicalFile** out);
  // Writes page 0 to disk at once when the physical file flushes (the end
  // of a reset).
  int flushFirstPageWhenFlushing();
  // Lets go of the manager and the logical file.
  void unbind();

  CInterfacePtr<ILogicalFileMgr> m_manager;
  CInterfacePtr<ILogicalFile> m_logicalFile;
  int m_swapped = 0;
  int m_number = 0;
  int m_removed = 0;
  int m_pageSize = 0;
  unsigned m_version = 0;
  unsigned m_minorVersion = 0;
};

#endif  // CABSTRACT_FILE_H

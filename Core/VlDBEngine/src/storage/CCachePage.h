// CCachePage: one cached page of a logical file (CFileCache.h). It holds
// at most one 32768-byte buffer with the page's content in host byte order,
// the access granted so far, a dirty flag, a pin count for data pointers
// handed out and a reference count for its users. A page with a buffer is
// kept in the global cache's clean or dirty list (CGlobalCache.h), where,
// once nobody references it, another page that needs a buffer may take
// its buffer, after writing it if it is dirty; it reloads its content when
// it is used again.
//
// Results: 1 on success, 0 with the engine error raised. Invariants: a page
// without a buffer is never dirty; the access state goes back to read only
// through a flush that wrote the page; a referenced page never loses its
// buffer, so data pointers stay valid while the page is referenced.
// Lock order: the page lock, then the global cache's lock.

#ifndef CCACHE_PAGE_H
#define CCACHE_PAGE_H

#include <atomic>

#include "storage/CPageListLink.h"
#include "storage/CommonLocks.h"
#include "IPhysicalFile.h"

class CCachedPhysicalFile;
class CFileCache;

// The direction of a byte-order conversion.
enum tSwapDirection : int { kSwapHostToDisk = 0, kSwapDiskToHost = 1 };

// Converts the words of a page between host and disk byte order in place;
// installed by the structure that owns the page.
typedef void (*tPageSwapProc)(void* context, unsigned char* buffer, unsigned length, unsigned page,
                              tSwapDirection direction);

// What the structure that owns a page derives from its content and keeps
// beside its buffer (the B-tree's node directories, BTreeNodeDirectory.h),
// so that it need not derive it again while the page stays cached. The
// page deletes it whenever its content may change behind its owner's back.
class CPageSidecar {
 public:
  // `kind` tells the sidecars of the structures apart, as a cast would,
  // but at the cost of a comparison.
  explicit CPageSidecar(unsigned kind) : m_kind(kind) {}
  CPageSidecar(const CPageSidecar&) = delete;
  CPageSidecar& operator=(const CPageSidecar&) = delete;
  virtual ~CPageSidecar() = default;
  unsigned kind() const { return m_kind; }

 private:
  const unsigned m_kind;
};

class CCachePage : public CPageListLink {
 public:
  static constexpr unsigned kPageSize = 32768;

  // A page without buffer, access read, clean and unreferenced.
  CCachePage(CCachedPhysicalFile* file, int logicalFile, unsigned page, int lowPriority);
  // Flushes the page, takes it out of the global lists and gives its buffer
  // back to the budget. REQUIRES: nobody references the page.
  virtual ~CCachePage();

  // The buffer, pinned; a page opened for writing (access not read) counts
  // as dirty from here on. Always 1.
  int getBasePointer(unsigned char** data);
  // As getBasePointer, with the buffer converted to disk byte order while
  // it is pinned when a swap procedure is installed and the file swapped.
  int getBasePointer_diskByteOrder(unsigned char** data);
  // Unpins; the last unpin converts a buffer handed out in disk order back.
  int releaseBasePointer();
  // releaseBasePointer, then Release, under one taking of the page lock:
  // the way out of every page visit that pinned its buffer.
  unsigned unpinAndRelease();
  // The page's bytes in disk order into `destination` (32768 bytes); the
  // page's own buffer is not changed.
  int getData_diskByteOrder(unsigned char* destination);

  // Copy `length` bytes at `offset` of the page. A range outside the page:
  // 8010, nothing copied. Writing into a file not open for writing: 8042.
  int readBytes(unsigned char* destination, int offset, int length);
  int writeBytes(const unsigned char* source, int offset, int length);

  // Installs the owner's conversion; a buffer loaded before is converted
  // to host order with the new procedure at once.
  int setSwapProc(tPageSwapProc procedure, void* context);
  // setSwapProc, then getBasePointer, under one taking of the page lock.
  int getBasePointer(unsigned char** data, tPageSwapProc procedure, void* context);
  // As getBasePointer(data, procedure, context), but a page opened for
  // writing keeps its sidecar: the caller changes the content only in ways
  // it carries into the sidecar as well.
  int getBasePointerKeepingSidecar(unsigned char** data, tPageSwapProc procedure, void* context);

  // The sidecar, or null. REQUIRES: the caller holds a pin, and changes of
  // the content and sidecar exclude one another's readers (writers of a
  // catalog hold its write lock, readers its read lock).
  CPageSidecar* getSidecar() const { return m_sidecar.load(std::memory_order_acquire); }
  // Gives the page `sidecar` (owned from here on) unless it has one
  // already; the sidecar it has afterwards: `sidecar` is deleted when
  // another was installed first. REQUIRES: as getSidecar.
  CPageSidecar* installSidecar(CPageSidecar* sidecar);

  // Writes the page if it is dirty; then access read and clean. A clean
  // page succeeds without writing.
  int flush();

  // The reference count; the last Release hands the page to the global
  // cache's lists.
  unsigned AddRef();
  unsigned Release();

  // A snapshot: someone holds a reference.
  int isReferenced() const;
  // 1 when the page belongs to a temporary file. Asked at every release of
  // a dirty page; a file is temporary or not from before its first page.
  int isFromTempFile() const { return m_fromTempFile; }
  int getLFileNumber() const { return m_logicalFile; }
  unsigned getLPageNumber() const { return m_page; }
  int isLowPriority() const { return m_lowPriority; }
  // A snapshot, taken without the page lock.
  int isDirty();
  void clearDirtyFlag();
  int hasPageBuffer();
  tPageAccess getAccessState();
  CCachedPhysicalFile* getPhysicalFile() const { return m_file; }
  CFileCache* peekIFileCache() const;

  // ---- For the file cache and the global cache.

  // Makes the page ready for `access` and adds a reference; a page with a
  // buffer stays in its list. A page without buffer gets one (from the
  // budget, else from an unused page) and is loaded unless the access is
  // new; a page with a buffer merges the access (see the source).
  int prepareForAccess(tPageAccess access);
  // As prepareForAccess for reading, but only for a page that holds its
  // buffer: 1 with a reference added, else 0 and nothing done.
  int referenceIfBuffered();
  // Hands the page's buffer to `buffer` when the page lock is free at once,
  // nobody references the page and a flush succeeds; the page is then
  // without buffer. 1 when the buffer was handed over.
  int tryToReleasePageBuffer(unsigned char** buffer);
  // Puts the page into the global dirty or clean list (at the tail when it
  // is low-priority) and tells the file when it is dirty.
  int assignToCleanOrDirtyList();

 private:
  // REQUIRE: the page lock is held.
  int swapsBytes();
  void convert(unsigned char* buffer, tSwapDirection direction);
  void pinLocked(unsigned char** data, int keepSidecar = 0);
  void unpinLocked();
  void setSwapProcLocked(tPageSwapProc procedure, void* context);
  int flushLocked();
  int loadLocked(unsigned char* buffer, tPageAccess access);
  void dropSidecar();
  void mergeAccessLocked(tPageAccess access);
  int assignLocked(int* dirty);
  // The reference dropped; the last one hands the page to the global
  // lists and tells whether the file must learn of a dirty page.
  unsigned releaseLocked(int* dirty);

  int m_logicalFile;
  unsigned m_page;
  tPageAccess m_access = kPageAccessRead;
  int m_lowPriority;
  // Written under the page lock; read without it by isDirty, which a flush
  // of a whole file asks of every page the file has cached.
  std::atomic<int> m_dirty{0};
  tPageSwapProc m_swapProc = nullptr;
  void* m_swapContext = nullptr;
  int m_inDiskOrder = 0;
  CCommonSimpleLock m_pageLock;
  unsigned char* m_buffer = nullptr;
  unsigned m_pinCount = 0;
  std::atomic<CPageSidecar*> m_sidecar{nullptr};
  CCachedPhysicalFile* m_file;
  const int m_fromTempFile;
  // Dropped only under the page lock, so that the page enters a list only
  // while unreferenced. Raised under the page lock, except by a flush of a
  // page it took out of the lists, which only writes the page: a buffer's
  // recycling, which reads the count under the page lock, may leave that
  // flush a page without buffer, which is clean.
  std::atomic<unsigned> m_referenceCount{0};
};

#endif  // CCACHE_PAGE_H

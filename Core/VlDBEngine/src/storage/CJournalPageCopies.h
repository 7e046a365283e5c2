// CJournalPageCopies: the newest content of the pages last written or read
// through a paged file's journal (CPagedFile.h), a few of them, in memory. A
// page written again, as the same pages of a catalog are in every small
// transaction, or written after it was read, is diffed against its copy
// rather than read back from the base file and every pending redo file; a
// page read back that the journal holds comes from its copy too. A copy is
// the page's newest content, byte for byte (that of its newest write, or
// what a read found), and goes when anything may change the page otherwise
// (a size change, the journal's end); the owner keeps that rule.
//
// No lock of its own: the owner calls it under its transaction lock.

#ifndef CJOURNAL_PAGE_COPIES_H
#define CJOURNAL_PAGE_COPIES_H

#include <memory>
#include <vector>

class CJournalPageCopies {
 public:
  // At most `most` copies of `pageSize` bytes. REQUIRES: pageSize > 0.
  CJournalPageCopies(unsigned pageSize, unsigned most);
  CJournalPageCopies(const CJournalPageCopies&) = delete;
  CJournalPageCopies& operator=(const CJournalPageCopies&) = delete;

  // The copy of `page` into `data` (page-size bytes): 1, or 0 when none is
  // kept.
  int read(unsigned page, void* data);
  // Whether a copy of `page` is kept.
  int holds(unsigned page);
  // The bytes of the copy of `page` (page-size bytes), or null when none is
  // kept; valid until the next call that keeps, forgets or clears copies.
  const unsigned char* bytesOf(unsigned page);
  // Keeps `data` as the newest content of `page`, in place of its copy or
  // of the copy kept longest ago when `most` are kept. Without memory
  // the page has no copy.
  void keep(unsigned page, const void* data);
  // As keep, but when `most` copies of other pages are kept, `page` gets
  // none and every copy stays: for copies that are each used once, where
  // the first ones kept are worth as much as the last.
  void keepWithinRoom(unsigned page, const void* data);
  // Forgets the copy of `page`. Its memory serves the next copy kept, until
  // clear.
  void forget(unsigned page);
  // Forgets the copies of the pages at or beyond `first`.
  void forgetFrom(unsigned first);
  // Forgets every copy and frees their memory.
  void clear();

 private:
  struct tCopy {
    unsigned page = 0;
    unsigned long long written = 0;
    std::unique_ptr<unsigned char[]> bytes;
  };
  tCopy* find(unsigned page);
  // A new copy's entry, its bytes from the spare buffers or new; null
  // without memory.
  tCopy* add();
  void store(tCopy* copy, unsigned page, const void* data);
  // Moves the bytes of the copies that `forgotten` picks to the spare
  // buffers and drops their entries.
  template <typename tForgotten>
  void forgetWhere(tForgotten forgotten);

  unsigned m_pageSize;
  unsigned m_most;
  unsigned long long m_writes = 0;
  std::vector<tCopy> m_copies;
  // Bytes of forgotten copies: copies that come and go at every commit do
  // not take fresh memory from the system each time. With m_copies, at
  // most `most` buffers.
  std::vector<std::unique_ptr<unsigned char[]>> m_spare;
};

#endif  // CJOURNAL_PAGE_COPIES_H

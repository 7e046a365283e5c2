// CJournalRecordCheck: what the redo journal's check (CPagedFile.h) asks of
// the record in which a base file keeps its own size and of the header
// area around it. The super record (CSuperPage.h) answers for catalog
// files.

#ifndef CJOURNAL_RECORD_CHECK_H
#define CJOURNAL_RECORD_CHECK_H

#include "OrvanTypes.h"

// The base file's own record of its size, kept in its record page, as the
// journal's check sees it: a journal that leaves the file another size than
// the record then says, or writes a record that fails the record's own
// checks, or a header area whose directory or page maps an open refuses,
// would replay into a file that never opens again.
class CJournalRecordCheck {
 public:
  // The page that holds the record.
  static constexpr unsigned kRecordPage = 0;

  // The pages of the base file as the journal's transactions leave them.
  class CPages {
   public:
    // The content of `page`; 0 with the error raised when it cannot be
    // read.
    virtual int read(unsigned page, void* content) = 0;

   protected:
    ~CPages() = default;
  };

  virtual ~CJournalRecordCheck() = default;
  // The page count the record holds before anything is replayed.
  virtual unsigned recordedPages() = 0;
  // The pages of the header area before anything is replayed; a
  // transaction that writes one of them changes the header area.
  virtual unsigned recordedHeaderPages() = 0;
  // Whether `content`, a new content of the record page, holds a record
  // that passes the record's own checks for a file of the page count it
  // holds; *pages becomes that count. Raises nothing.
  virtual int recordedPagesIn(const void* content, unsigned* pages) = 0;
  // *sound: whether the header area of `pages`, a file of `filePages`
  // pages, passes every check an open makes of it (the record, its
  // geometry, the directory and the page maps). 0, with the error raised,
  // only when a page cannot be read.
  virtual int headerAreaSoundIn(CPages& pages, u64 filePages, int* sound) = 0;
};

#endif  // CJOURNAL_RECORD_CHECK_H

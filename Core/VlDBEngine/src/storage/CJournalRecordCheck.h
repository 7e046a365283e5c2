// CJournalRecordCheck: what the redo journal's check (CPagedFile.h) asks of
// the record in which a base file keeps its own size. The super record
// (CSuperPage.h) answers for catalog files.

#ifndef CJOURNAL_RECORD_CHECK_H
#define CJOURNAL_RECORD_CHECK_H

// The base file's own record of its size, kept in its record page, as the
// journal's check sees it: a journal that leaves the file another size than
// the record then says, or writes a record that fails the record's own
// checks, would replay into a file that never opens again.
class CJournalRecordCheck {
 public:
  // The page that holds the record.
  static constexpr unsigned kRecordPage = 0;

  virtual ~CJournalRecordCheck() = default;
  // The page count the record holds before anything is replayed.
  virtual unsigned recordedPages() = 0;
  // Whether `content`, a new content of the record page, holds a record
  // that passes the record's own checks for a file of the page count it
  // holds; *pages becomes that count. Raises nothing.
  virtual int recordedPagesIn(const void* content, unsigned* pages) = 0;
};

#endif  // CJOURNAL_RECORD_CHECK_H

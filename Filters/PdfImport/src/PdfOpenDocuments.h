// CPdfOpenDocuments: poppler documents of files kept open between the
// records that read them.
//
// The PDF store hands out each page of a document as an asset of its own,
// and each page's record would otherwise have poppler parse a document
// again for one page. The document's own record gives back the document
// it opened (checkIn), and each page's reading takes one of its file
// (checkOut), reads its page and gives it back. A document is keyed by its
// file's identity (path, size, modification time: a file changed in
// between is another file and opened anew).
//
// A document checked out is the caller's alone until it is given back, so
// that one thread uses a document at a time, as poppler wants: pages of
// one file read on several threads at once open a document each. At most
// kPdfMaxOpenDocuments documents wait here, the one given back longest ago
// closed first, so memory stays bounded whatever is cataloged. The
// document's record says how many pages it has; once that many page
// readings have given their documents back, every document of the file is
// closed, with the copy of the file's bytes they share (PdfFileBytes.h),
// rather than kept until later files push them out: a file whose pages are
// not all read keeps them until then, as before.
//
// One object serves the process (shared()); every operation is safe from
// several threads.

#ifndef PDF_IMPORT_PDF_OPEN_DOCUMENTS_H
#define PDF_IMPORT_PDF_OPEN_DOCUMENTS_H

#include <deque>
#include <memory>
#include <mutex>

#include "CRecentValues.h"
#include "PdfPageTexts.h"

class CPdfDocument;

// The most documents kept open while no reading uses them, and the most
// files whose page readings are counted.
inline constexpr size_t kPdfMaxOpenDocuments = 8;
inline constexpr size_t kPdfMaxCountedFiles = 64;

class CPdfOpenDocuments {
 public:
  CPdfOpenDocuments() : m_waiting(kPdfMaxOpenDocuments) {}
  CPdfOpenDocuments(const CPdfOpenDocuments&) = delete;
  CPdfOpenDocuments& operator=(const CPdfOpenDocuments&) = delete;

  static CPdfOpenDocuments& shared();

  // A document of `file` given back earlier, now the caller's alone; null
  // when none waits.
  std::shared_ptr<CPdfDocument> checkOut(const tPdfFileIdentity& file);
  // Keeps `document`, opened on `file` by the file's own record and used
  // by no one else any more, for the next `pages` page readings.
  void checkIn(const tPdfFileIdentity& file, std::shared_ptr<CPdfDocument> document, unsigned pages);
  // Gives back `document` after it read one page of `file`: kept for a
  // later checkOut unless that was the last of the page readings the
  // file's record announced, when it and every document of the file
  // waiting here are closed, and so is each one given back after.
  void pageRead(const tPdfFileIdentity& file, std::shared_ptr<CPdfDocument> document);

 private:
  struct tPagesToRead {
    tPdfFileIdentity file;
    unsigned left;
  };

  // Several of one file may wait, each for one reader at a time.
  CRecentValues<tPdfFileIdentity, std::shared_ptr<CPdfDocument>> m_waiting;
  std::mutex m_lock;
  // The page readings still to come of the latest files (under m_lock),
  // the oldest first; 0 for a file whose pages are all read.
  std::deque<tPagesToRead> m_pagesToRead;
};

#endif  // PDF_IMPORT_PDF_OPEN_DOCUMENTS_H

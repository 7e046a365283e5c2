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
// closed first, so memory stays bounded whatever is cataloged.
//
// One object serves the process (shared()); every operation is safe from
// several threads.

#ifndef PDF_IMPORT_PDF_OPEN_DOCUMENTS_H
#define PDF_IMPORT_PDF_OPEN_DOCUMENTS_H

#include <memory>

#include "CRecentValues.h"
#include "PdfPageTexts.h"

class CPdfDocument;

// The most documents kept open while no reading uses them.
inline constexpr size_t kPdfMaxOpenDocuments = 8;

class CPdfOpenDocuments {
 public:
  CPdfOpenDocuments() : m_waiting(kPdfMaxOpenDocuments) {}
  CPdfOpenDocuments(const CPdfOpenDocuments&) = delete;
  CPdfOpenDocuments& operator=(const CPdfOpenDocuments&) = delete;

  static CPdfOpenDocuments& shared();

  // A document of `file` given back earlier, now the caller's alone; null
  // when none waits.
  std::shared_ptr<CPdfDocument> checkOut(const tPdfFileIdentity& file);
  // Keeps `document`, opened on `file` and used by no one else any more,
  // for a later checkOut.
  void checkIn(const tPdfFileIdentity& file, std::shared_ptr<CPdfDocument> document);

 private:
  // Several of one file may wait, each for one reader at a time.
  CRecentValues<tPdfFileIdentity, std::shared_ptr<CPdfDocument>> m_waiting;
};

#endif  // PDF_IMPORT_PDF_OPEN_DOCUMENTS_H

// CPdfPageTexts: the texts of a document's pages, handed from the reading
// of the document's own record to the records of its pages.
//
// The document's record reads every page's text for its word count; the
// PDF store then hands out each page as a one-page document of its own,
// whose record would read the same text again. The document's reading
// keeps its pages' texts here, keyed by the file's identity (path, size,
// modification time: a file changed in between is another file), and each
// page's reading takes its own once. A document's entry goes with its last
// page taken; entries never taken (pages not cataloged, a file whose pages
// come first) are dropped oldest first beyond kPdfMaxKeptTextUnits units of
// text or kPdfMaxKeptDocuments documents, so memory stays bounded whatever
// is cataloged. A page not found is read again.
//
// One object serves the process (shared()); every operation is safe from
// several threads.

#ifndef PDF_IMPORT_PDF_PAGE_TEXTS_H
#define PDF_IMPORT_PDF_PAGE_TEXTS_H

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CXString.h"
#include "FileIdentity.h"
#include "OrvanTypes.h"

class osFileSpec;

// The most units of text kept over all documents, and the most documents.
inline constexpr u64 kPdfMaxKeptTextUnits = u64(1) << 23;
inline constexpr size_t kPdfMaxKeptDocuments = 32;

// A file on disk as it is now.
using tPdfFileIdentity = tFileIdentity;

// The identity of the file at `path`: false when it cannot be examined.
inline bool pdfFileIdentity(const osFileSpec& path, tPdfFileIdentity* identity) {
  return fileIdentityOf(path, identity);
}

// One page as the document's reading read it.
struct tPdfPageText {
  CXString text;
  // What poppler said while the page was read (the words of a damaged
  // page's read problem); empty when it said nothing.
  CXString damage;
};

class CPdfPageTexts {
 public:
  CPdfPageTexts() = default;
  CPdfPageTexts(const CPdfPageTexts&) = delete;
  CPdfPageTexts& operator=(const CPdfPageTexts&) = delete;

  static CPdfPageTexts& shared();

  // Keeps `pages` (page index order) of the document `file` in place of
  // any kept before for the same path. A document larger than
  // kPdfMaxKeptTextUnits alone is not kept.
  void keep(const tPdfFileIdentity& file, std::vector<tPdfPageText> pages);
  // Moves the text of page `index` of `file` into *page and forgets it:
  // false, changing nothing, when it is not kept.
  bool take(const tPdfFileIdentity& file, unsigned index, tPdfPageText* page);

 private:
  struct tDocument {
    tPdfFileIdentity file;
    std::vector<std::optional<tPdfPageText>> pages;
    size_t untaken = 0;
    u64 units = 0;
  };
  // Drops the oldest documents until `units` more and one more document fit.
  void makeRoom(u64 units);

  std::mutex m_lock;
  std::deque<tDocument> m_documents;  // oldest first
  u64 m_units = 0;
};

#endif  // PDF_IMPORT_PDF_PAGE_TEXTS_H

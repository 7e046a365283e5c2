// Documents kept between the records of a file's pages: a page reading
// finds the document given back before it, and a file's documents are
// closed once the page readings its record announced have all given theirs
// back, those given back later included, while another file's stay.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "PdfDocument.h"
#include "PdfOpenDocuments.h"
#include "PdfTestSupport.h"
#include "PopplerMessages.h"
#include "osFileSpec.h"

namespace {

using pdf_test::kColorManual;
using pdf_test::kGnuplotManual;

struct tOpened {
  tPdfFileIdentity file;
  std::shared_ptr<CPdfDocument> document;
};

tOpened opened(const char* path) {
  osFileSpec location;
  location.setFromUTF8(path);
  tOpened result;
  EXPECT_TRUE(pdfFileIdentity(location, &result.file)) << path;
  const CPopplerMessages messages;
  result.document = CPdfDocument::open(location);
  EXPECT_NE(nullptr, result.document) << path;
  return result;
}

}  // namespace

TEST(PdfOpenDocuments, AFilesDocumentsCloseOnceItsAnnouncedPagesAreRead) {
  ASSERT_EQ(0, access(kGnuplotManual, R_OK)) << "gnuplot-doc";
  ASSERT_EQ(0, access(kColorManual, R_OK)) << "ghostscript-doc";
  CPdfOpenDocuments documents;
  tOpened record = opened(kGnuplotManual), second = opened(kGnuplotManual), other = opened(kColorManual);
  const std::weak_ptr<CPdfDocument> first = record.document, beside = second.document, late = other.document;
  // The other file's record announces nothing: its pages came first.
  documents.pageRead(other.file, std::move(other.document));
  documents.checkIn(record.file, std::move(record.document), 3);

  // The first page reading gets the record's document and gives it back.
  std::shared_ptr<CPdfDocument> reading = documents.checkOut(record.file);
  EXPECT_EQ(first.lock(), reading);
  documents.pageRead(record.file, std::move(reading));
  EXPECT_FALSE(first.expired());
  // Two readings at once: one on the kept document, one on a second.
  reading = documents.checkOut(record.file);
  ASSERT_NE(nullptr, reading);
  EXPECT_EQ(nullptr, documents.checkOut(record.file));
  documents.pageRead(record.file, std::move(second.document));
  EXPECT_FALSE(beside.expired());
  // The third reading's give-back closes both.
  documents.pageRead(record.file, std::move(reading));
  EXPECT_TRUE(first.expired());
  EXPECT_TRUE(beside.expired());
  EXPECT_EQ(nullptr, documents.checkOut(record.file));

  // A page read again after them opens a document that is closed as soon
  // as it is given back.
  tOpened again = opened(kGnuplotManual);
  const std::weak_ptr<CPdfDocument> reopened = again.document;
  documents.pageRead(again.file, std::move(again.document));
  EXPECT_TRUE(reopened.expired());

  // The other file's document waits on.
  EXPECT_EQ(late.lock(), documents.checkOut(other.file));
}

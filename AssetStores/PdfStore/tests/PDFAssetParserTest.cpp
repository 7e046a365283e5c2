// The enumerator of a host PDF over real files: the pages of plain
// documents (the tests' own, img2pdf's and ghostscript's), the members of
// a collection of PDF files that qpdf attaches, damaged hosts, and a
// broken page among good ones.

#include <gtest/gtest.h>

#include "IPDFDocumentAssetAccess.h"
#include "PdfPageTestSupport.h"

namespace pdf_asset_parser_test {

// Feeds host files to CPDFAssetParser::createInstance and checks which items the parser yields, in
// which order and with which page numbers and object identities. A plain document yields pages, a
// collection yields its member files instead, and a host that cannot be opened yields no parser.
// Items are then read through their own streams, and a member is used as a host again, so
// enumeration, naming and data are tried together. The tests that need outside programs skip
// themselves when these are not installed.
constexpr tResultCode kFailed = tResultCode(0x80000008);

class PDFPageEnumeration : public PdfPageTest {};

TEST_F(PDFPageEnumeration, ThreePagesComeNumberedOneToThreeAndThenNothingMoreEveryTime) {
  const CInterfacePtr<IAssetParser> parser = parserOf(hostOf("three.pdf", threePages().bytes(1)));
  ASSERT_TRUE(parser);
  const std::vector<tAccessRef> pages = enumerated(parser);
  ASSERT_EQ(3u, pages.size());
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(i + 1, pageNumber(pages[i]));
    // Objects 3, 4 and 5, generation 0.
    EXPECT_EQ((3ull + i) << 32, pageIdentity(pages[i]));
  }
  // The list was already run to its end by enumerated(). Asking twice more shows that the end is
  // stable: the result is 1, not a failure code, and no access is handed out.
  for (int later = 0; later < 2; ++later) {
    tAccessRef none;
    _GUID relation = NULL_GUID;
    EXPECT_EQ(1, parser->getNextRelatedAsset(&none, &relation));
    EXPECT_FALSE(none);
  }
}

TEST_F(PDFPageEnumeration, ABrokenPageIsSkippedAndThePagesBehindItStillCome) {
  folder.writeFile("broken.pdf", threePagesWithABrokenSecond());
  const std::vector<tAccessRef> pages = itemsOf("broken.pdf");
  ASSERT_EQ(2u, pages.size());
  EXPECT_EQ(1u, pageNumber(pages[0]));
  // The page keeps its number in the document: the second item is page 3, not page 2, so a skipped
  // page still counts.
  EXPECT_EQ(3u, pageNumber(pages[1]));
  // The broken page must not leave its error on the thread, since the enumeration as a whole
  // succeeded.
  EXPECT_EQ(0u, lastError());
}

TEST_F(PDFPageEnumeration, ADamagedHostIsRefused) {
  const std::string whole = threePages().bytes(1);
  // Each case fails at another point: no header, no bytes, the end with the cross-reference
  // position lost, and a position of 99999 that lies far beyond the end of a file of under a
  // hundred bytes.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"no PDF", "GIF89a not a document at all"},
      {"empty", ""},
      {"cut in the middle", whole.substr(0, whole.size() / 2)},
      {"a table pointing nowhere", "%PDF-1.4\ntrailer << /Root 1 0 R /Size 2 >>\nstartxref\n99999\n%%EOF\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(kFailed, CPDFAssetParser::createInstance(hostOf("damaged.pdf", c.bytes), &parser));
    EXPECT_FALSE(parser);
    // The failure leaves an error on the thread; clearing it keeps one case from affecting the
    // next.
    uerResetError();
  }
  CInterfacePtr<IAssetParser> parser;
  EXPECT_EQ(kFailed, CPDFAssetParser::createInstance(nullptr, &parser));
}

TEST_F(PDFPageEnumeration, ACollectionOfTwoPdfFilesGivesItsTwoMembersAndNoneOfItsPages) {
  if (!*QPDF_PROGRAM) GTEST_SKIP() << "qpdf is not installed";
  // The base has three pages of its own, so pages mixed in with the members would give five items
  // instead of two.
  folder.writeFile("base.pdf", threePages().bytes(1));
  folder.writeFile("one.pdf", threePages().bytes(1));
  PdfFileWriter single = threePages();
  // Object 2 is the page tree. Cutting it to one page makes the second file differ from the first,
  // so swapped members would fail the comparison of bytes.
  single.set(2, "<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 60 40] >>");
  folder.writeFile("two.pdf", single.bytes(1));
  collection("portfolio.pdf", "base.pdf", {"one.pdf", "two.pdf"});
  const std::vector<tAccessRef> members = itemsOf("portfolio.pdf");
  ASSERT_EQ(2u, members.size());
  const char* const names[] = {"one.pdf", "two.pdf"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i]);
    CInterfacePtr<IPDFDocumentAssetAccess> member;
    // The interface tells the two kinds of item apart: a member answers to IPDFDocumentAssetAccess
    // and must refuse IPDFAssetAccess, which pages offer.
    EXPECT_EQ(kcomSuccess, members[i]->QueryInterface(IID_IPDFDocumentAssetAccess, reinterpret_cast<void**>(&member)));
    CInterfacePtr<IPDFAssetAccess> notAPage;
    EXPECT_NE(kcomSuccess, members[i]->QueryInterface(IID_IPDFAssetAccess, reinterpret_cast<void**>(&notAPage)));
    EXPECT_EQ(names[i], nameOf(members[i]));
    // A member's data is the attached file byte for byte, unlike a page's, which is a newly
    // written document.
    EXPECT_EQ(fileBytes(folder.path(names[i])), dataOf(members[i]));
  }
  // Each member is a PDF of its own, whose pages enumerate in turn.
  const CInterfacePtr<IAssetParser> inner = parserOf(members[0]);
  ASSERT_TRUE(inner);
  const std::vector<tAccessRef> pages = enumerated(inner);
  ASSERT_EQ(3u, pages.size());
  // The label is built from the name of the member, not from that of the collection around it.
  EXPECT_EQ("Page 2 of one.pdf", nameOf(pages[1]));
}

TEST_F(PDFPageEnumeration, EveryPageOfToolMadeDocumentsRendersLikeItsSource) {
  if (!havePageTools() || !*GS_PROGRAM) GTEST_SKIP() << "qpdf, pdftoppm or ghostscript is not installed";
  const std::string program = folder.writeFile("pages.ps",
                                               "%!PS\n<< /PageSize [300 200] >> setpagedevice\n"
                                               "/Helvetica findfont 24 scalefont setfont\n"
                                               "20 100 moveto (Page one) show showpage\n"
                                               "20 100 moveto (Page two) show showpage\n"
                                               "20 100 moveto (Page three) show showpage\n");
  int status = -1;
  tool(GS_PROGRAM, "-q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile='" + folder.path("gs.pdf") + "' '" +
                       program + "'",
       &status);
  ASSERT_EQ(0, status);
  const std::vector<tAccessRef> pages = itemsOf("gs.pdf");
  ASSERT_EQ(3u, pages.size());
  for (unsigned i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    // The same name is written again in each round, so the file has to be checked and rendered
    // before the next page replaces it.
    const std::string page = folder.writeFile("page.pdf", dataOf(pages[i]));
    const std::string output = tool(QPDF_PROGRAM, "--check '" + page + "'", &status);
    EXPECT_EQ(0, status) << output;
    // Page i + 1 of the source stands against page 1 of the single-page file: for i = 2, the third
    // page against the only one.
    EXPECT_EQ(rendered(folder, folder.path("gs.pdf"), i + 1), rendered(folder, page, 1));
  }
}

}  // namespace pdf_asset_parser_test

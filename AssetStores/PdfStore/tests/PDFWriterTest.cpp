// The PDF writer's one-page and merged documents, made of sources the
// tests' writer lays out (a page tree whose Resources and rotation sit on
// the Pages node, annotations, an outline), ghostscript's and img2pdf's
// documents, qpdf's object-stream and encrypted copies. Every product is
// checked by qpdf and pdfinfo and rendered by pdftoppm beside its source
// page.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "PDFWriter.h"
#include "PdfFileWriter.h"
#include "PdfHostAsset.h"
#include "PdfTestSupport.h"
#include "PdfToolOutput.h"
#include "TestFolder.h"
#include "TestPaths.h"

namespace {

// A writer over a host of the test.
class OpenedWriter {
 public:
  explicit OpenedWriter(const std::string& path) : m_host(path), m_writer(new CPDFWriter) {
    m_opened = m_writer->initialize(&m_host, 0) == 1;
  }
  ~OpenedWriter() { m_writer->ExternalRelease(); }
  OpenedWriter(const OpenedWriter&) = delete;
  OpenedWriter& operator=(const OpenedWriter&) = delete;

  bool opened() const { return m_opened; }
  CPDFWriter* operator->() const { return m_writer; }
  unsigned pages() const {
    unsigned count = 0;
    m_writer->getNumPages(&count);
    return count;
  }
  // The one-page document of page `index` (0-based); *result gets the
  // writer's answer.
  std::string onePage(unsigned index, int* result = nullptr) const {
    tPDFObjID page = 0;
    EXPECT_TRUE(m_writer->getIndPageID(index, &page));
    return writtenBytes([&](IDataStream* out) { return m_writer->writePage(page, out); }, result);
  }

 private:
  CPdfHostAsset m_host;
  CPDFWriter* m_writer;
  bool m_opened = false;
};

// The text of object `number` of a file this writer wrote (its objects
// begin on lines of their own).
std::string objectText(const std::string& bytes, unsigned number) {
  const std::string header = "\r" + std::to_string(number) + " 0 obj\r";
  const size_t start = bytes.find(header);
  if (start == std::string::npos) return "<no object " + std::to_string(number) + ">";
  return bytes.substr(start + header.size(), bytes.find("endobj", start) - start - header.size());
}

// The bytes outside stream data, where every line ends with CR alone.
std::string withoutStreamData(const std::string& bytes) {
  std::string outside;
  size_t at = 0;
  for (size_t stream; (stream = bytes.find("stream\r\n", at)) != std::string::npos;) {
    outside += bytes.substr(at, stream + 6 - at);
    at = bytes.find("endstream", stream + 8);
    if (at == std::string::npos) return outside;
  }
  return outside + bytes.substr(at);
}

// ---- Sources

// Three pages under a Pages node that gives MediaBox, Rotate 90 and the
// Resources of the first two; the third has its own. Page 1 holds a link
// to page 2, a note whose P names page 2 and an array of 16 numbers; page 2
// a CropBox and Rotate 0; the catalog an outline whose item references an
// object nothing else does. No Info.
std::string treeSource() {
  PdfFileWriter w;
  const auto text = [](const char* words) {
    return PdfFileWriter::stream("", std::string("BT /F1 24 Tf 20 40 Td (") + words + ") Tj ET 0 0 1 rg 5 5 10 10 re f");
  };
  w.add("<< /Type /Catalog /Pages 2 0 R /Outlines 9 0 R /PageMode /UseOutlines >>");
  w.add("<< /Type /Pages /Count 3 /Kids [3 0 R 4 0 R 5 0 R] /MediaBox [0 0 200 100] /Rotate 90 /Resources 6 0 R >>");
  w.add("<< /Type /Page /Parent 2 0 R /Contents 7 0 R /Annots [8 0 R 11 0 R] "
        "/Extra [1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16] >>");
  w.add("<< /Type /Page /Parent 2 0 R /Contents 12 0 R /CropBox [10 10 190 90] /Rotate 0 >>");
  w.add("<< /Type /Page /Parent 2 0 R /Contents 13 0 R /Resources << /Font << /F1 10 0 R >> >> >>");
  w.add("<< /Font << /F1 10 0 R >> >>");
  w.add(text("One"));
  w.add("<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /Border [0 0 0] /Dest [4 0 R /Fit] /P 3 0 R >>");
  w.add("<< /Type /Outlines /First 14 0 R /Last 14 0 R /Count 1 >>");
  w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  w.add("<< /Type /Annot /Subtype /Square /Rect [150 60 190 90] /C [1 0 0] /P 4 0 R >>");
  w.add(text("Two"));
  w.add(text("Three"));
  w.add("<< /Title (Outline) /Parent 9 0 R /Dest [3 0 R /Fit] /X 15 0 R >>");
  w.add("<< /OnlyFromOutlines true >>");
  return w.bytes(1);
}

// Two pages under a middle node that gives Resources and Rotate 270, below
// a root that gives the MediaBox; with Info.
std::string middleNodeSource() {
  PdfFileWriter w;
  w.add("<< /Type /Catalog /Pages 2 0 R >>");
  w.add("<< /Type /Pages /Count 2 /Kids [3 0 R] /MediaBox [0 0 150 80] >>");
  w.add("<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [4 0 R 5 0 R] /Rotate 270 /Resources << /Font << /F1 8 0 R >> >> >>");
  w.add("<< /Type /Page /Parent 3 0 R /Contents 6 0 R >>");
  w.add("<< /Type /Page /Parent 3 0 R /Contents 7 0 R >>");
  w.add(PdfFileWriter::stream("", "BT /F1 20 Tf 10 30 Td (Left) Tj ET"));
  w.add(PdfFileWriter::stream("", "BT /F1 20 Tf 10 30 Td (Right) Tj ET"));
  w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  w.add("<< /Producer (Middle node) >>");
  return w.bytes(1, "/Info 9 0 R");
}

// Ghostscript's document of three pages of text, with a link annotation
// and an outline.
std::string ghostscriptSource(const TestFolder& folder) {
  const std::string program = folder.writeFile("pages.ps",
                                               "%!PS\n<< /PageSize [300 200] >> setpagedevice\n"
                                               "/Helvetica findfont 24 scalefont setfont\n"
                                               "20 100 moveto (Page one) show\n"
                                               "[ /Rect [20 90 200 130] /Border [0 0 1] /Page 2 /View [/XYZ null null "
                                               "null] /Subtype /Link /ANN pdfmark\n"
                                               "[ /Title (To page two) /Page 2 /OUT pdfmark\nshowpage\n"
                                               "20 100 moveto (Page two) show showpage\n"
                                               "20 100 moveto (Page three) show showpage\n");
  const std::string pdf = folder.path("gs.pdf");
  int status = -1;
  tool(GS_PROGRAM, "-q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile='" + pdf + "' '" + program + "'", &status);
  EXPECT_EQ(0, status);
  return fileBytes(pdf);
}

std::string img2pdfSource(const TestFolder& folder) {
  const std::string red = folder.path("red.png"), blue = folder.path("blue.jpg");
  tool(CONVERT_PROGRAM, "-size 40x30 gradient:red-yellow '" + red + "'");
  tool(CONVERT_PROGRAM, "-size 30x50 gradient:blue-white '" + blue + "'");
  const std::string pdf = folder.path("img2pdf.pdf");
  int status = -1;
  tool(IMG2PDF_PROGRAM, "'" + red + "' '" + blue + "' -o '" + pdf + "'", &status);
  EXPECT_EQ(0, status);
  return fileBytes(pdf);
}

// `source` rewritten by qpdf with `arguments`.
std::string qpdfCopy(const TestFolder& folder, const std::string& source, const std::string& arguments) {
  const std::string in = folder.writeFile("qpdf-in.pdf", source), out = folder.path("qpdf-out.pdf");
  int status = -1;
  const std::string output = tool(QPDF_PROGRAM, arguments + " '" + in + "' '" + out + "'", &status);
  EXPECT_EQ(0, status) << output;
  return fileBytes(out);
}

bool haveTools() {
  return *QPDF_PROGRAM && *PDFINFO_PROGRAM && *PDFTOPPM_PROGRAM && *GS_PROGRAM && *IMG2PDF_PROGRAM && *CONVERT_PROGRAM;
}

struct tSourceCase {
  const char* name;
  std::function<std::string(const TestFolder&)> make;
  bool encrypted;
};

void PrintTo(const tSourceCase& c, std::ostream* out) { *out << c.name; }

const std::string kEncrypt128 = "--encrypt '' owner 128 --use-aes=y --";

const tSourceCase kSources[] = {
    {"Tree", [](const TestFolder&) { return treeSource(); }, false},
    {"MiddleNode", [](const TestFolder&) { return middleNodeSource(); }, false},
    {"MiddleNodeAES128",
     [](const TestFolder& f) { return qpdfCopy(f, middleNodeSource(), "--object-streams=disable " + kEncrypt128); },
     true},
    {"Ghostscript", ghostscriptSource, false},
    {"Img2pdf", img2pdfSource, false},
    {"GhostscriptInObjectStreams",
     [](const TestFolder& f) { return qpdfCopy(f, ghostscriptSource(f), "--object-streams=generate"); }, false},
    {"TreeRC4",
     [](const TestFolder& f) {
       return qpdfCopy(f, treeSource(), "--object-streams=disable --allow-weak-crypto --encrypt '' owner 128 --use-aes=n --");
     },
     true},
    {"GhostscriptAES128InObjectStreams",
     [](const TestFolder& f) { return qpdfCopy(f, ghostscriptSource(f), "--object-streams=generate " + kEncrypt128); },
     true},
    {"TreeAES256",
     [](const TestFolder& f) {
       return qpdfCopy(f, treeSource(), "--object-streams=disable --encrypt '' owner 256 --force-R5 --");
     },
     true},
};

std::string producerLine(const std::string& info) {
  const size_t start = info.find("Producer:");
  return start == std::string::npos ? "" : info.substr(start, info.find('\n', start) - start);
}

class PDFWriterSources : public ::testing::TestWithParam<tSourceCase> {};

TEST_P(PDFWriterSources, EveryPageBecomesACheckedOnePageDocumentThatRendersAsItsSourcePage) {
  if (!haveTools()) GTEST_SKIP() << "the PDF tools are not installed";
  const tSourceCase& c = GetParam();
  TestFolder folder;
  const std::string source = folder.writeFile("source.pdf", c.make(folder));
  OpenedWriter writer(source);
  ASSERT_TRUE(writer.opened());
  ASSERT_LT(0u, writer.pages());
  for (unsigned i = 0; i < writer.pages(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    int result = 0;
    const std::string bytes = writer.onePage(i, &result);
    ASSERT_EQ(1, result);
    const std::string page = folder.writeFile("page.pdf", bytes);
    int status = -1;
    const std::string check = tool(QPDF_PROGRAM, "--check '" + page + "'", &status);
    EXPECT_EQ(0, status) << check;
    const std::string info = tool(PDFINFO_PROGRAM, "'" + page + "'");
    EXPECT_NE(std::string::npos, info.find("\nPages:           1\n"));
    // The information strings read as in the source, also where an
    // encrypted source kept them in an object stream.
    EXPECT_EQ(producerLine(tool(PDFINFO_PROGRAM, "'" + source + "'")), producerLine(info));
    EXPECT_EQ(rendered(folder, source, i + 1), rendered(folder, page, 1));
    EXPECT_EQ(std::string::npos, withoutStreamData(bytes).find('\n'));
    EXPECT_EQ("%%EOF\r", bytes.substr(bytes.size() - 6));

    OpenedPdf reread(page);
    ASSERT_TRUE(reread.opened());
    if (c.encrypted) {
      // The numbers, the encryption dictionary and the identifiers stay.
      tPDFObjID sourcePage = 0, copiedPage = 0;
      writer->getIndPageID(i, &sourcePage);
      reread->getIndPageID(0, &copiedPage);
      EXPECT_EQ(sourcePage, copiedPage);
      EXPECT_EQ(writer->m_trailer.m_encrypt, reread->m_trailer.m_encrypt);
      EXPECT_EQ(writer->m_trailer.m_root, reread->m_trailer.m_root);
      EXPECT_EQ(writer->m_trailer.m_size, reread->m_trailer.m_size);
      EXPECT_TRUE(writer->m_trailer.m_id1.equals(reread->m_trailer.m_id1));
      EXPECT_TRUE(writer->m_trailer.m_id2.equals(reread->m_trailer.m_id2));
    } else {
      EXPECT_EQ(0u, reread->m_trailer.m_encrypt);
      EXPECT_EQ(pdfMakeObjID(1, 0), [&] {
        tPDFObjID root = 0;
        int found = 0;
        reread->gotoObject(reread->m_trailer.m_root);
        reread->findDictEntry(reread->getPos(), "Pages", &found);
        reread->readObjectID(&root, nullptr);
        return root;
      }());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, PDFWriterSources, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- What a one-page document holds

struct tOnePage {
  std::string bytes;
  std::string root;
  std::string page;
  unsigned pageNumber = 0;
};

tOnePage onePageOf(const TestFolder& folder, const std::string& source, unsigned index) {
  OpenedWriter writer(folder.writeFile("source.pdf", source));
  EXPECT_TRUE(writer.opened());
  tOnePage result;
  result.bytes = writer.onePage(index);
  OpenedPdf reread(folder.writeFile("page.pdf", result.bytes));
  EXPECT_TRUE(reread.opened());
  tPDFObjID page = 0;
  reread->getIndPageID(0, &page);
  result.pageNumber = pdfObjectNumber(page);
  result.root = objectText(result.bytes, 1);
  result.page = objectText(result.bytes, result.pageNumber);
  return result;
}

TEST(PDFWriterOnePage, CarriesTheInheritedAttributesOnItsNewRootAndResourcesOnThePage) {
  TestFolder folder;
  const tOnePage first = onePageOf(folder, treeSource(), 0);
  // The source's version and binary comment open the file.
  EXPECT_EQ(0u, first.bytes.find("%PDF-1.7\r%\xE2\xE3\xCF\xD3\r1 0 obj\r"));
  EXPECT_NE(std::string::npos, first.root.find("/Kids [ " + std::to_string(first.pageNumber) + " 0 R ]\r/Count 1\r"));
  EXPECT_NE(std::string::npos, first.root.find("/MediaBox [ 0 0 200 100 ]\r")) << first.root;
  EXPECT_NE(std::string::npos, first.root.find("/Rotate 90\r"));
  for (const char* key : {"/MediaBox", "/CropBox", "/Rotate"}) EXPECT_EQ(std::string::npos, first.page.find(key)) << key;
  EXPECT_NE(std::string::npos, first.page.find("/Parent 1 0 R\r"));
  // The Resources of the Pages node, and the font they name, come along.
  const std::smatch resources = [&] {
    std::smatch match;
    std::regex_search(first.page, match, std::regex("/Resources ([0-9]+) 0 R\r"));
    return match;
  }();
  ASSERT_FALSE(resources.empty()) << first.page;
  EXPECT_NE(std::string::npos, objectText(first.bytes, std::stoul(resources[1])).find("/F1 "));
  EXPECT_NE(std::string::npos, first.bytes.find("/BaseFont /Helvetica"));

  // Rotate 0 and a CropBox of the page's own.
  const tOnePage second = onePageOf(folder, treeSource(), 1);
  EXPECT_NE(std::string::npos, second.root.find("/CropBox [ 10 10 190 90 ]\r"));
  EXPECT_EQ(std::string::npos, second.bytes.find("/Rotate"));
  // A page with Resources of its own keeps them as they are.
  const tOnePage third = onePageOf(folder, treeSource(), 2);
  EXPECT_NE(std::string::npos, third.page.find("/Resources <<\r/Font <<\r/F1 ")) << third.page;
  EXPECT_EQ(1u, [&] {
    size_t count = 0;
    for (size_t at = 0; (at = third.page.find("/Resources", at)) != std::string::npos; ++at) ++count;
    return count;
  }());
}

TEST(PDFWriterOnePage, LeavesOutLinksIntoOtherPagesOutlinesAndAMissingInfo) {
  TestFolder folder;
  const tOnePage first = onePageOf(folder, treeSource(), 0);
  std::smatch annots;
  ASSERT_TRUE(std::regex_search(first.page, annots, std::regex("/Annots \\[([0-9]+) 0 R ([0-9]+) 0 R \\]")))
      << first.page;
  const std::string link = objectText(first.bytes, std::stoul(annots[1]));
  const std::string square = objectText(first.bytes, std::stoul(annots[2]));
  EXPECT_EQ(std::string::npos, link.find("/Dest")) << link;
  EXPECT_NE(std::string::npos, link.find("/P " + std::to_string(first.pageNumber) + " 0 R\r")) << link;
  EXPECT_NE(std::string::npos, square.find("/P 0 0 R\r")) << square;
  EXPECT_EQ(std::string::npos, first.bytes.find("OnlyFromOutlines"));
  EXPECT_EQ(std::string::npos, first.bytes.find("/Outlines"));
  EXPECT_EQ(std::string::npos, first.bytes.find("/PageMode"));
  EXPECT_NE(std::string::npos, first.page.find("/Extra [1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\r16 ]\r"));
  const std::string trailer = first.bytes.substr(first.bytes.rfind("trailer"));
  EXPECT_EQ(std::string::npos, trailer.find("/Info"));
  EXPECT_NE(std::string::npos, trailer.find("/Root "));
}

TEST(PDFWriterOnePage, RenumbersTheInfoDictionaryOfASourceThatHasOne) {
  TestFolder folder;
  const std::string source = ghostscriptSource(folder);
  if (source.empty()) GTEST_SKIP() << "ghostscript is not installed";
  const tOnePage first = onePageOf(folder, source, 0);
  std::smatch info;
  const std::string trailer = first.bytes.substr(first.bytes.rfind("trailer"));
  ASSERT_TRUE(std::regex_search(trailer, info, std::regex("/Info ([0-9]+) 0 R")));
  EXPECT_NE(std::string::npos, objectText(first.bytes, std::stoul(info[1])).find("/Producer"));
}

// ---- Merged documents

TEST(PDFWriterMerged, HoldsTheFirstDocumentFollowedByARunOfTheSecond) {
  if (!haveTools()) GTEST_SKIP() << "the PDF tools are not installed";
  TestFolder folder;
  const std::string tree = folder.writeFile("tree.pdf", treeSource());
  const std::string gs = folder.writeFile("gs.pdf", ghostscriptSource(folder));
  OpenedWriter writer(tree);
  ASSERT_TRUE(writer.opened());
  CPdfHostAsset second(gs);
  int result = 0;
  const std::string bytes = writtenBytes([&](IDataStream* out) { return writer->appendPages(&second, 2, 2, out); }, &result);
  ASSERT_EQ(1, result);
  const std::string merged = folder.writeFile("merged.pdf", bytes);
  int status = -1;
  const std::string check = tool(QPDF_PROGRAM, "--check '" + merged + "'", &status);
  EXPECT_EQ(0, status) << check;
  const std::string info = tool(PDFINFO_PROGRAM, "'" + merged + "'");
  EXPECT_NE(std::string::npos, info.find("\nPages:           5\n")) << info;
  for (const char* field : {"Producer:", "CreationDate:", "ModDate:"})
    EXPECT_NE(std::string::npos, info.find(field)) << field;
  EXPECT_EQ("%%EOF", bytes.substr(bytes.size() - 5));
  const std::string root = objectText(bytes, 1);
  EXPECT_NE(std::string::npos, root.find("/Count 5\r"));
  EXPECT_TRUE(std::regex_search(root, std::regex("/Kids \\[[0-9]+ 0 R [0-9]+ 0 R\r[0-9]+ 0 R [0-9]+ 0 R\r[0-9]+ 0 R\\]\r")))
      << root;
  const std::pair<std::string, unsigned> sources[] = {{tree, 1}, {tree, 2}, {tree, 3}, {gs, 2}, {gs, 3}};
  for (unsigned i = 0; i < 5; ++i)
    EXPECT_EQ(rendered(folder, sources[i].first, sources[i].second), rendered(folder, merged, i + 1)) << "page " << i + 1;
  // The rotation the Pages node gave is written into the page.
  OpenedPdf reread(merged);
  ASSERT_TRUE(reread.opened());
  tPDFObjID page = 0;
  reread->getIndPageID(0, &page);
  EXPECT_NE(std::string::npos, objectText(bytes, pdfObjectNumber(page)).find("/Rotate 90\r"));
}

TEST(PDFWriterMerged, FailsWithoutWritingForEncryptedOrUnopenedDocuments) {
  if (!*QPDF_PROGRAM) GTEST_SKIP() << "qpdf is not installed";
  TestFolder folder;
  const std::string plain = folder.writeFile("plain.pdf", treeSource());
  const std::string encrypted = folder.writeFile("encrypted.pdf", qpdfCopy(folder, treeSource(), kEncrypt128));
  struct tCase {
    const char* name;
    std::string first;
    std::string second;
    unsigned from;
    unsigned count;
  } cases[] = {
      {"encrypted first", encrypted, plain, 1, 1},
      {"encrypted second", plain, encrypted, 1, 1},
      {"a run beyond the second's pages", plain, plain, 3, 2},
      {"no second document", plain, folder.writeFile("empty.pdf", ""), 1, 1},
  };
  for (const tCase& c : cases) {
    OpenedWriter writer(c.first);
    ASSERT_TRUE(writer.opened()) << c.name;
    CPdfHostAsset second(c.second);
    int result = 1;
    EXPECT_EQ("", writtenBytes([&](IDataStream* out) { return writer->appendPages(&second, c.from, c.count, out); },
                               &result))
        << c.name;
    EXPECT_EQ(0, result) << c.name;
  }
  CPDFWriter* unopened = new CPDFWriter;
  CPdfHostAsset second(plain);
  int result = 1;
  EXPECT_EQ("", writtenBytes([&](IDataStream* out) { return unopened->appendPages(&second, 1, 1, out); }, &result));
  EXPECT_EQ(0, result);
  EXPECT_EQ("", writtenBytes([&](IDataStream* out) { return unopened->writePage(pdfMakeObjID(3, 0), out); }, &result));
  EXPECT_EQ(0, result);
  unopened->ExternalRelease();
}

// ---- Page numbers

TEST(PDFWriterPages, NumbersAgreeWithThePageList) {
  TestFolder folder;
  OpenedWriter writer(folder.writeFile("tree.pdf", treeSource()));
  ASSERT_TRUE(writer.opened());
  for (unsigned number = 1; number <= 3; ++number) {
    unsigned long long id = 0;
    tPDFObjID listed = 0;
    ASSERT_TRUE(writer->getPageObjectID(number, &id));
    ASSERT_TRUE(writer->getIndPageID(number - 1, &listed));
    EXPECT_EQ(listed, id);
    const CPDFWriter* constant = writer.operator->();
    unsigned long long same = 0;
    EXPECT_TRUE(constant->getPageObjectID(number, &same));
    EXPECT_EQ(id, same);
    unsigned back = 0;
    EXPECT_TRUE(writer->getPageIndexFromObjectID(id, &back));
    EXPECT_EQ(number, back);
  }
  unsigned long long id = 0;
  unsigned page = 0;
  EXPECT_FALSE(writer->getPageObjectID(0, &id));
  EXPECT_FALSE(writer->getPageObjectID(4, &id));
  EXPECT_FALSE(writer->getPageIndexFromObjectID(pdfMakeObjID(2, 0), &page));
}

// ---- Damage and deep structures

TEST(PDFWriterDamage, ADamagedObjectFailsOnlyThePagesThatReachItAndWritesNothing) {
  TestFolder folder;
  std::string source = treeSource();
  // Object 12, the contents of page 2, no longer lies where the table says.
  const size_t object = source.find("\n12 0 obj");
  ASSERT_NE(std::string::npos, object);
  source.replace(object + 1, 8, "12 0 jbo");
  OpenedWriter writer(folder.writeFile("damaged.pdf", source));
  ASSERT_TRUE(writer.opened());
  tPDFObjID page = 0;
  ASSERT_TRUE(writer->getIndPageID(1, &page));
  int result = 1;
  // The page fails before its first byte: what the output held stays.
  EXPECT_EQ("earlier contents", writtenBytes(
                    [&](IDataStream* out) {
                      CPDFObject::writeChars(out, "earlier contents");
                      return writer->writePage(page, out);
                    },
                    &result));
  EXPECT_EQ(0, result);
  for (unsigned other : {0u, 2u}) {
    writer.onePage(other, &result);
    EXPECT_EQ(1, result) << other;
  }
  CPdfHostAsset second(folder.writeFile("tree.pdf", treeSource()));
  EXPECT_EQ("", writtenBytes([&](IDataStream* out) { return writer->appendPages(&second, 1, 1, out); }, &result));
  EXPECT_EQ(0, result);
}

TEST(PDFWriterDamage, RefusesPagesThatNoOnePageDocumentCanHold) {
  struct tCase {
    const char* name;
    const char* catalog;
    const char* pages;
    const char* page;
  } cases[] = {
      {"a page without Parent", "<< /Type /Catalog /Pages 2 0 R >>",
       "<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 10 10] >>", "<< /Type /Page >>"},
      {"a page without MediaBox", "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
       "<< /Type /Page /Parent 2 0 R >>"},
      {"the catalog's Pages naming the page", "<< /Type /Catalog /Pages 3 0 R >>",
       "<< /Type /Pages /Count 1 /Kids [3 0 R] >>", "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"},
      {"a page that is its own Parent", "<< /Type /Catalog /Pages 2 0 R >>",
       "<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 10 10] >>", "<< /Type /Page /Parent 3 0 R >>"},
      {"a page whose Parent is the catalog", "<< /Type /Catalog /Pages 2 0 R >>",
       "<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 10 10] >>", "<< /Type /Page /Parent 1 0 R >>"},
      {"a catalog whose Pages names itself", "<< /Type /Catalog /Pages 1 0 R /Kids [3 0 R] >>",
       "<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 10 10] >>", "<< /Type /Page /Parent 1 0 R /MediaBox [0 0 10 10] >>"},
  };
  TestFolder folder;
  for (const tCase& c : cases) {
    PdfFileWriter w;
    w.add(c.catalog);
    w.add(c.pages);
    w.add(c.page);
    OpenedWriter writer(folder.writeFile("refused.pdf", w.bytes(1)));
    ASSERT_TRUE(writer.opened()) << c.name;
    ASSERT_EQ(1u, writer.pages()) << c.name;
    int result = 1;
    EXPECT_EQ("", writer.onePage(0, &result)) << c.name;
    EXPECT_EQ(0, result) << c.name;
  }
}

// A memory stream whose `failing`-th write (1-based) fails; 0 fails none.
class NthWriteFails final : public IDataStream {
 public:
  explicit NthWriteFails(int failing) : m_failing(failing) { createMemoryStreamInstance(&m_memory); }
  int32 QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int32 getSize(u64* size) override { return m_memory->getSize(size); }
  int32 setSize(u64 size) override { return m_memory->setSize(size); }
  int32 getPos(u64* position) override { return m_memory->getPos(position); }
  int32 setPos(u64 position) override { return m_memory->setPos(position); }
  int32 movePos(int64 delta) override { return m_memory->movePos(delta); }
  int32 read(void* buffer, u64 count) override { return m_memory->read(buffer, count); }
  int32 write(const void* buffer, u64 count) override {
    return ++writes == m_failing ? kcomFailure : m_memory->write(buffer, count);
  }
  int32 flush() override { return m_memory->flush(); }

  int writes = 0;

 private:
  CInterfacePtr<IDataStream> m_memory;
  const int m_failing;
};

TEST(PDFWriterDamage, AFailedWriteFailsTheProductAndLeavesNothingBehind) {
  TestFolder folder;
  OpenedWriter writer(folder.writeFile("tree.pdf", treeSource()));
  ASSERT_TRUE(writer.opened());
  CPdfHostAsset second(folder.writeFile("second.pdf", treeSource()));
  tPDFObjID page = 0;
  ASSERT_TRUE(writer->getIndPageID(0, &page));
  const std::function<int(IDataStream*)> products[] = {
      [&](IDataStream* out) { return writer->writePage(page, out); },
      [&](IDataStream* out) { return writer->appendPages(&second, 2, 2, out); },
  };
  for (const auto& product : products) {
    NthWriteFails counting(0);
    ASSERT_EQ(1, product(&counting));
    for (int n = 1; n <= counting.writes; ++n) {
      NthWriteFails failing(n);
      EXPECT_EQ(0, product(&failing)) << "write " << n;
      u64 size = 1;
      failing.getSize(&size);
      EXPECT_EQ(0u, size) << "write " << n;
    }
  }
}

// A page whose Resources reach a chain of `length` objects, each naming
// the next, the last naming the first.
std::string chainSource(unsigned length) {
  PdfFileWriter w;
  w.add("<< /Type /Catalog /Pages 2 0 R >>");
  w.add("<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 10 10] >>");
  w.add("<< /Type /Page /Parent 2 0 R /Resources << /Chain 4 0 R >> >>");
  for (unsigned i = 0; i < length; ++i) w.add("[" + std::to_string(i + 1 < length ? 5 + i : 4) + " 0 R]");
  return w.bytes(1);
}

TEST(PDFWriterDeep, CopiesALongChainWithoutRecursionAndACycleOnce) {
  TestFolder folder;
  for (unsigned length : {2u, 100000u}) {
    OpenedWriter writer(folder.writeFile("chain.pdf", chainSource(length)));
    ASSERT_TRUE(writer.opened());
    int result = 0;
    const std::string bytes = writer.onePage(0, &result);
    ASSERT_EQ(1, result) << length;
    size_t objects = 0;
    for (size_t at = 0; (at = bytes.find(" 0 obj\r", at)) != std::string::npos; ++at) ++objects;
    // The root, the page, the catalog and every link of the chain once.
    EXPECT_EQ(length + 3, objects) << length;
    OpenedPdf reread(folder.writeFile("page.pdf", bytes));
    EXPECT_TRUE(reread.opened()) << length;
  }
}

}  // namespace

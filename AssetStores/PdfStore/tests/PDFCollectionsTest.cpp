// The document reader's embedded documents of PDF collections: name trees
// the tests' writer lays out (pairs, Kids, loops, damage), and files
// qpdf attaches, made a collection by an incremental update of the
// catalog; the embedded files' parameters as qpdf writes them.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "PdfFileWriter.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "uerErrors.h"

namespace {

// Writes PDF files with embedded documents, opens them and compares the list the reader gives with
// the one expected. Each listed entry is reduced to its stream's object number, its name and its
// index, so whole lists can be compared and printed. The parameterized cases lay out name trees by
// hand, and object numbers follow from the order in which objects are added. The second part lets
// qpdf attach real files, appends a new catalog that turns the result into a collection, and reads
// the streams and parameters back.
struct tListed {
  u32 stream;
  std::string name;
  int32 index;
  bool operator==(const tListed& other) const {
    return stream == other.stream && name == other.name && index == other.index;
  }
};

// Lets a failed comparison print the entries as readable text.
std::ostream& operator<<(std::ostream& out, const tListed& listed) {
  return out << "{" << listed.stream << ", " << listed.name << ", " << listed.index << "}";
}

// Besides collecting the entries, it asks for the one just past the last and expects a refusal, so
// each list that is compared also checks the upper bound.
std::vector<tListed> listed(CPDFDoc* doc) {
  std::vector<tListed> entries;
  for (unsigned i = 0; i < doc->getNumPDFDocuments(); ++i) {
    CPDFDocEntry entry;
    EXPECT_TRUE(doc->getIndPDFDocument(i, &entry));
    entries.push_back({pdfObjectNumber(entry.m_streamObjID), entry.m_name.getUTF8String(), entry.m_index});
  }
  CPDFDocEntry beyond;
  EXPECT_FALSE(doc->getIndPDFDocument(doc->getNumPDFDocuments(), &beyond));
  return entries;
}

// One name tree and the entries it should give. With the three objects the test adds itself,
// objects[0] becomes object 4, objects[1] object 5 and so on, and the references written in the
// texts have to agree with that.
struct tCollectionCase {
  const char* name;
  const char* catalogExtra;  // entries of the catalog besides Type and Pages
  // Objects 4 and up (3 is the page).
  std::vector<std::string> objects;
  std::vector<tListed> documents;
};

// Shows a case by its name, in place of a dump of its bytes.
void PrintTo(const tCollectionCase& c, std::ostream* out) { *out << c.name; }

class PDFCollection : public ::testing::TestWithParam<tCollectionCase> {};

TEST_P(PDFCollection, ListsEveryEmbeddedFile) {
  const tCollectionCase& c = GetParam();
  // The order of the add calls fixes the numbers: the catalog is 1, the page tree 2, the page 3,
  // and the case's objects follow from 4.
  PdfFileWriter writer;
  writer.add(std::string("<< /Type /Catalog /Pages 2 0 R ") + c.catalogExtra + " >>");
  writer.add("<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 10 10] >>");
  writer.add("<< /Type /Page /Parent 2 0 R >>");
  for (const std::string& body : c.objects) writer.add(body);
  TestFolder folder;
  // Clears what an earlier test may have left, so the error read after opening can only come from
  // this document.
  uerResetError();
  OpenedPdf doc(folder.writeFile("collection.pdf", writer.bytes(1)));
  // A damaged collection does not keep the document from opening, and
  // leaves no error on the thread.
  ASSERT_TRUE(doc.opened());
  // Starts at 1, so the 0 expected below has to be written by uerGetError.
  unsigned number = 1;
  uerGetError(&number);
  EXPECT_EQ(0u, number);
  EXPECT_EQ(c.documents, listed(doc.get()));
}

const std::string kFile = PdfFileWriter::stream("/Type /EmbeddedFile", "%PDF-1.4 ...");
// A /Filespec dictionary of `name` whose EF names object `stream`, with
// collection index `index`.
std::string fileSpec(const std::string& uf, int stream, int index) {
  // `uf` is a complete PDF string with its parentheses. The F name (x) and the entry Other (y)
  // differ from the expected values, so picking up the wrong entry would show in the list.
  return "<< /Type /Filespec /F (x) /UF " + uf + " /CI << /Index " + std::to_string(index) +
         " /Other (y) >> /EF << /F " + std::to_string(stream) + " 0 R >> >>";
}
// Names points to object 4, so in the cases that use this the first object has to be the name
// dictionary.
const char* const kCollection = "/Collection << /Type /Collection >> /Names 4 0 R";

// In TwoFiles, object 5 is the tree, 6 a file specification, 7 and 8 the files. The second pair's
// key <FEFF00E9> is UTF-16 for one accented letter and is expected as the UTF-8 bytes C3 A9, so
// the name comes from the tree's key and not from UF, which says photo.jpg. NameTreeWithKids
// expects the order of the tree and lists stream 9 twice, under two names. BrokenPair expects
// nothing at all, not even the good pair before the broken one, and the looping trees have to end
// with an empty list.
INSTANTIATE_TEST_SUITE_P(
    Trees, PDFCollection,
    ::testing::Values(
        tCollectionCase{"NoCollection", "/Names 4 0 R",
                        {"<< /EmbeddedFiles 5 0 R >>", "<< /Names [(a) " + fileSpec("(a)", 6, 1) + "] >>", kFile},
                        {}},
        tCollectionCase{"TwoFiles",
                        kCollection,
                        {"<< /EmbeddedFiles 5 0 R >>",
                         "<< /Names [(doc.pdf) " + fileSpec("(doc.pdf)", 7, 2) + " <FEFF00E9> 6 0 R] >>",
                         fileSpec("(photo.jpg)", 8, 1), kFile, kFile},
                        {{7, "doc.pdf", 2}, {8, "\xC3\xA9", 1}}},
        tCollectionCase{"NameTreeWithKids",
                        kCollection,
                        {"<< /EmbeddedFiles 5 0 R >>", "<< /Kids [6 0 R 7 0 R] >>",
                         "<< /Limits [(a) (a)] /Names [(a) " + fileSpec("(a)", 9, 0) + "] >>", "<< /Kids [8 0 R] >>",
                         "<< /Names [(b) " + fileSpec("(b)", 10, 5) + " (c) " + fileSpec("(c)", 9, 6) + "] >>", kFile,
                         kFile},
                        {{9, "a", 0}, {10, "b", 5}, {9, "c", 6}}},
        tCollectionCase{"NamesThatIsNoArray", kCollection,
                        {"<< /EmbeddedFiles 5 0 R >>", "<< /Names (x) >>"}, {}},
        tCollectionCase{"EmptyNode", kCollection, {"<< /EmbeddedFiles 5 0 R >>", "<< >>"}, {}},
        tCollectionCase{"NamesGivenDirectly", "/Collection << >> /Names << /EmbeddedFiles 5 0 R >>",
                        {"<< >>", "<< /Names [(a) " + fileSpec("(a)", 6, 1) + "] >>", kFile}, {{6, "a", 1}}},
        tCollectionCase{"BrokenPair", kCollection,
                        {"<< /EmbeddedFiles 5 0 R >>",
                         "<< /Names [(a) " + fileSpec("(a)", 6, 1) + " (b) /NotADictionary] >>", kFile},
                        {}},
        tCollectionCase{"KidsThatLoop", kCollection,
                        {"<< /EmbeddedFiles 5 0 R >>", "<< /Kids [6 0 R] >>", "<< /Kids [5 0 R] >>"}, {}},
        tCollectionCase{"KidNamingItself", kCollection,
                        {"<< /EmbeddedFiles 5 0 R >>", "<< /Kids [6 0 R] >>", "<< /Kids [6 0 R] >>"}, {}},
        tCollectionCase{"MissingNameDictionary", "/Collection << >> /Names 40 0 R", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Files attached by qpdf

std::string readFile(const std::string& path) {
  // Opened as binary so the bytes arrive unchanged. A file that cannot be opened gives an empty
  // string and no error.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string qpdf(const std::string& arguments, int* status = nullptr) {
  // Error output is joined to the normal output, so messages of qpdf end up in the text returned.
  return commandOutput(std::string("'") + QPDF_PROGRAM + "' " + arguments + " 2>&1", status);
}

TEST(PDFCollectionOfQpdf, ListsThePDFAndTheJPEGWithTheirParameters) {
  if (!*QPDF_PROGRAM || !*CONVERT_PROGRAM) GTEST_SKIP() << "qpdf or ImageMagick is not installed";
  TestFolder folder;
  PdfFileWriter base;
  base.add("<< /Type /Catalog /Pages 2 0 R >>");
  base.add("<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 612 792] >>");
  base.add("<< /Type /Page /Parent 2 0 R >>");
  const std::string basePath = folder.writeFile("base.pdf", base.bytes(1));
  const std::string jpeg = folder.path("photo.jpg");
  commandOutput(std::string("'") + CONVERT_PROGRAM + "' -size 8x8 xc:red '" + jpeg + "'");
  const std::string attached = folder.path("attached.pdf");
  int status = -1;
  // With object streams disabled the catalog is written as an object of its own, and the update
  // below replaces it by number.
  qpdf("--object-streams=disable '" + basePath + "' --add-attachment '" + basePath +
           "' --key=doc.pdf --creationdate=D:20240102030405Z --moddate=D:20250607080910Z -- --add-attachment '" +
           jpeg + "' --key=photo.jpg --mimetype=application/octet-stream -- '" + attached + "'",
       &status);
  ASSERT_EQ(0, status);

  // Without Collection in the catalog the attachments are no collection.
  u32 root = 0;
  {
    // The inner block closes the document before its file is used again; only the number of the
    // catalog is kept.
    OpenedPdf plain(attached);
    ASSERT_TRUE(plain.opened());
    EXPECT_EQ(0u, plain->getNumPDFDocuments());
    root = pdfObjectNumber(plain->m_trailer.m_root);
  }
  std::string catalog = qpdf("--show-object=" + std::to_string(root) + " '" + attached + "'");
  // The insertion below relies on this: offset 2 is right behind the opening \"<<\". Were a
  // message in front, the new entry would land inside it.
  ASSERT_EQ(0u, catalog.find("<<")) << catalog;
  catalog.insert(2, " /Collection << /Type /Collection >>");
  u32 size = 0;
  {
    OpenedPdf plain(attached);
    // The trailer's size, one more than the highest object number, is handed on to the update,
    // which replaces an object and adds no new number.
    size = u32(plain->m_trailer.m_size);
  }
  const std::string collection =
      folder.writeFile("collection.pdf", PdfFileWriter::update(readFile(attached), {{int(root), catalog}}, int(size), int(root)));
  int checked = -1;
  // Has qpdf confirm that the updated file is valid, so a failure further down points to the
  // reader and not to the way the test built its input.
  qpdf("--check '" + collection + "'", &checked);
  EXPECT_EQ(0, checked);

  OpenedPdf doc(collection);
  ASSERT_TRUE(doc.opened());
  ASSERT_EQ(2u, doc->getNumPDFDocuments());
  const std::vector<tListed> documents = listed(doc.get());
  EXPECT_EQ("doc.pdf", documents[0].name);
  EXPECT_EQ("photo.jpg", documents[1].name);
  // The F streams hold the files' bytes.
  const std::string files[2] = {readFile(basePath), readFile(jpeg)};
  for (int i = 0; i < 2; ++i) {
    CPDFDocEntry entry;
    ASSERT_TRUE(doc->getIndPDFDocument(i, &entry));
    CPDFStream stream;
    ASSERT_TRUE(doc->readStream(entry.m_streamObjID, &stream)) << i;
    EXPECT_EQ(files[i], std::string(reinterpret_cast<const char*>(stream.getDataPtr()), stream.getSize())) << i;
    // Comes after the bytes were copied into a string for the comparison, as the pointer is not to
    // be used once it is released.
    stream.releaseDataPtr();
    EXPECT_TRUE(stream.getStreamType().equals("EmbeddedFile"));
  }
  CPDFDocEntry first;
  ASSERT_TRUE(doc->getIndPDFDocument(0, &first));
  CEmbeddedFileParams params;
  // Reading the parameters moves through the file, and the position has to be put back for whoever
  // was reading before.
  const CPDFPos before = doc->getPos();
  ASSERT_TRUE(doc->readEmbeddedFileParamsDict(first.m_streamObjID, &params));
  EXPECT_EQ(before, doc->getPos());
  EXPECT_TRUE(params.m_creationDate.equals("D:20240102030405Z"));
  EXPECT_TRUE(params.m_modDate.equals("D:20250607080910Z"));
  // doc.pdf was attached from the base file, so the recorded size has to be that file's length.
  EXPECT_EQ(int32(files[0].size()), params.m_size);
  // A stream without Params has none to read.
  CEmbeddedFileParams none;
  EXPECT_FALSE(doc->readEmbeddedFileParamsDict(pdfMakeObjID(3, 0), &none));
}

TEST(PDFEmbeddedDocuments, TheAccessFormOfADocumentWithoutMembersFailsAndHandsOutNothing) {
  CPDFDoc* doc = new CPDFDoc;
  // A pointer that is not null and is never followed. It shows that the call sets its output to
  // null even when it fails; otherwise a caller could go on to use a stale pointer.
  IAssetAccess* access = reinterpret_cast<IAssetAccess*>(1);
  EXPECT_EQ(kcomFailure, doc->getIndPDFDocument(0, &access));
  EXPECT_EQ(nullptr, access);
  // The document was made with new and is counted, so it is given back through ExternalRelease and
  // not deleted.
  doc->ExternalRelease();
}

}  // namespace

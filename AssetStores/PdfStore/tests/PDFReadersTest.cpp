// A small file written only with the object model's writers (a header
// comment, objects, one rectangle, a classic cross-reference section, a
// trailer and the information object) read by real PDF readers: qpdf
// checks its structure and pdfinfo shows the producer and the dates.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "PDFRect.h"
#include "PDFText.h"
#include "PDFUtils.h"
#include "PdfTestSupport.h"
#include "TestPaths.h"
#include "ToolRunner.h"
#include "XRef.h"

namespace {

// A dictionary or other value given as its written bytes.
class RawObject final : public CPDFObject {
 public:
  explicit RawObject(const char* bytes) : m_bytes(bytes) {}
  int writeObjectData(IDataStream* stream) override { return writeChars(stream, m_bytes); }

 private:
  const char* m_bytes;
};

// The page tree's root, with its media box written by the rectangle.
class PagesObject final : public CPDFObject {
 public:
  int writeObjectData(IDataStream* stream) override {
    CPDFRect box(0, 0, 612, 792);
    return writeChars(stream, "<< /Type /Pages /Kids [3 0 R] /Count 1 ") && box.writeDictEntry("MediaBox", 0, stream) &&
           writeChars(stream, " >>");
  }
};

u32 position(IDataStream* stream) {
  u64 at = 0;
  stream->getPos(&at);
  return u32(at);
}

int writeFile(IDataStream* stream) {
  CXRefList xref;
  xref.newList(5);
  CPDFText header("PDF-1.4");
  header.setType(kPDFTextComment);
  if (!header.writeObjectData(stream)) return 0;
  RawObject catalog("<< /Type /Catalog /Pages 2 0 R >>");
  PagesObject pages;
  RawObject page("<< /Type /Page /Parent 2 0 R /Resources << >> >>");
  CPDFObject* const objects[] = {&catalog, &pages, &page};
  for (u32 i = 0; i < 3; ++i) {
    xref[i + 1].m_type = 'n', xref[i + 1].m_offset = position(stream);
    if (!objects[i]->writeObject(pdfMakeObjID(i + 1, 0), stream)) return 0;
  }
  xref[4].m_type = 'n', xref[4].m_offset = position(stream);
  if (!CPDFUtils::writeOrvanInfoObject(pdfMakeObjID(4, 0), stream)) return 0;
  const u32 start = position(stream);
  CXRefTrailer trailer;
  trailer.m_size = 5;
  trailer.m_root = pdfMakeObjID(1, 0);
  trailer.m_info = pdfMakeObjID(4, 0);
  char tail[64];
  snprintf(tail, sizeof tail, "startxref\r%u\r%%%%EOF\r", start);
  return xref.writeObject(stream, 0) && trailer.writeObject(stream, 1) && CPDFObject::writeChars(stream, tail);
}

// The value of the line "<key>: <value>" of pdfinfo's output.
std::string field(const std::string& output, const std::string& key) {
  const size_t at = output.find(key + ":");
  if (at == std::string::npos) return "<no " + key + ">";
  const size_t start = output.find_first_not_of(' ', at + key.size() + 1);
  return output.substr(start, output.find('\n', start) - start);
}

class PDFReadersTest : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/PdfStoreTests.XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    m_folder = folder;
    int result = 0;
    const std::string bytes = writtenBytes(writeFile, &result);
    ASSERT_EQ(1, result);
    m_path = m_folder + "/written.pdf";
    std::ofstream(m_path, std::ios::binary) << bytes;
  }
  void TearDown() override {
    std::remove(m_path.c_str());
    std::remove(m_folder.c_str());
  }
  std::string m_folder;
  std::string m_path;
};

TEST_F(PDFReadersTest, QpdfFindsNoFault) {
  if (!haveProgram(QPDF_PROGRAM)) GTEST_SKIP() << "qpdf is not installed";
  int status = -1;
  const std::string output = run(std::string("'") + QPDF_PROGRAM + "' --check '" + m_path + "'", &status);
  EXPECT_EQ(0, status) << output;
  EXPECT_NE(std::string::npos, output.find("No syntax or stream encoding errors found")) << output;
}

TEST_F(PDFReadersTest, PdfinfoShowsTheProducerAndTheDates) {
  if (!haveProgram(PDFINFO_PROGRAM)) GTEST_SKIP() << "pdfinfo is not installed";
  int status = -1;
  const std::string output = run(std::string("'") + PDFINFO_PROGRAM + "' -isodates '" + m_path + "'", &status);
  EXPECT_EQ(0, status) << output;
  EXPECT_EQ("Orvan\u00AE Velmora\u00AE", field(output, "Producer")) << output;
  const std::string created = field(output, "CreationDate");
  // 2024-01-15T09:30:05, then "Z" or the zone's offset.
  ASSERT_GE(created.size(), 20u) << output;
  EXPECT_EQ('-', created[4]) << output;
  EXPECT_EQ('T', created[10]) << output;
  EXPECT_EQ(created, field(output, "ModDate"));
  EXPECT_EQ("612 x 792 pts (letter)", field(output, "Page size")) << output;
}

}  // namespace

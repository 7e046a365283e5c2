// Damaged copies of real PDF files (cut short, bytes changed, ranges
// zeroed): each keeps its record with its format, gets a read problem that
// says what is wrong and where, and nothing poppler says reaches standard
// error.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "PdfTestSupport.h"

namespace {

using namespace pdf_test;

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The offset "startxref" names.
size_t crossReferenceOffset(const std::string& bytes) {
  const size_t at = bytes.rfind("startxref");
  return at == std::string::npos ? std::string::npos : std::stoul(bytes.substr(at + 9));
}

// Standard error of the process redirected into a file while it lives.
class CCapturedStandardError {
 public:
  explicit CCapturedStandardError(const std::string& path) : m_path(path) {
    std::fflush(stderr);
    m_saved = dup(2);
    FILE* const file = std::fopen(path.c_str(), "w");
    if (file) {
      dup2(fileno(file), 2);
      std::fclose(file);
    }
  }
  ~CCapturedStandardError() { restore(); }
  // Restores standard error; what was written meanwhile.
  std::string restore() {
    if (m_saved >= 0) {
      std::fflush(stderr);
      dup2(m_saved, 2);
      close(m_saved);
      m_saved = -1;
    }
    return fileBytes(m_path);
  }

 private:
  const std::string m_path;
  int m_saved = -1;
};

class PdfDamage : public PdfFilterTest {
 protected:
  // A copy of `source` named `name` with `change` applied to its bytes.
  template <class tChange>
  std::string damaged(const std::string& source, const std::string& name, tChange change) {
    std::string bytes = fileBytes(source);
    change(bytes);
    return folder.writeFile(name, bytes);
  }
};

TEST_F(PdfDamage, EachDamagedCopyKeepsItsRecordAndTellsWhatIsWrong) {
  ASSERT_EQ(0, access(kGnuplotManual, R_OK)) << "gnuplot-doc";
  // Ghostscript writes classic cross-reference tables; the gnuplot
  // manual has a cross-reference stream and object streams.
  const std::string written = makeDocument("damaged", 6, "/Title (Before the damage)");
  const std::string bytes = fileBytes(written);
  const size_t table = crossReferenceOffset(bytes);
  ASSERT_NE(std::string::npos, table);
  const size_t pageObject = bytes.find("\n3 0 obj") + 1;
  const size_t manualSize = fileBytes(kGnuplotManual).size();
  const struct {
    std::string path;
    std::string problem;  // the read problem begins so
    bool popplerReads;    // the fields poppler reads are still there
  } cases[] = {
      {damaged(kGnuplotManual, "manual-cut.pdf", [](std::string& b) { b.resize(b.size() / 2); }),
       "PDF: the file is cut short: it ends at byte " + std::to_string(manualSize / 2) +
           " without its cross-reference table; PDF: the document cannot be read: ",
       false},
      {damaged(written, "written-cut.pdf", [&](std::string& b) { b.resize(table + 40); }),
       "PDF: the file is cut short: it ends at byte " + std::to_string(table + 40), false},
      {damaged(written, "table-gone.pdf", [&](std::string& b) { b.replace(table, 4, "xxxx"); }),
       "PDF: the cross-reference table is damaged at byte " + std::to_string(table), true},
      {damaged(written, "page-moved.pdf", [&](std::string& b) { b[pageObject] = 'X'; }),
       "PDF: the page tree is damaged at byte " + std::to_string(pageObject), true},
      {damaged(written, "header-only.pdf", [](std::string& b) { b.resize(64); }),
       "PDF: the file is cut short: it ends at byte 64", false},
  };
  const std::string standardError = folder.path("stderr.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    CRecordingAssetInformation* info = record();
    CCapturedStandardError captured(standardError);
    ASSERT_EQ(kcomSuccess, readPdf(c.path, info));
    // Poppler's own words ("Syntax Error: Couldn't find trailer
    // dictionary") go to the filter's log.
    const std::string errors = captured.restore();
    EXPECT_EQ(std::string::npos, errors.find("rror")) << errors;
    EXPECT_EQ(std::string::npos, errors.find("Couldn't")) << errors;
    EXPECT_EQ("PDF Document", info->text(g_fidFileFormat));
    const std::string problem = info->text(g_fidReadProblems);
    EXPECT_EQ(0u, problem.rfind(c.problem, 0)) << problem;
    EXPECT_EQ(c.popplerReads, info->text(g_fidTitle) == "Before the damage") << info->text(g_fidTitle);
  }
}

TEST_F(PdfDamage, ContentPopplerCannotReadIsTheProblemOfItsPage) {
  // An operator of page 2's contents (written uncompressed) misspelt:
  // poppler's complaint names the page.
  const std::string written = makeDocument("contents", 3, "/Title (Three pages)", 595, 842, "-dCompressPages=false");
  const std::string path = damaged(written, "misspelt.pdf", [](std::string& b) {
    const size_t operation = b.find("TL", b.find("(Page 2 of"));
    ASSERT_NE(std::string::npos, operation);
    b.replace(operation, 2, "XX");
  });
  CRecordingAssetInformation* info = record();
  ASSERT_EQ(kcomSuccess, readPdf(path, info));
  EXPECT_EQ("Three pages", info->text(g_fidTitle));
  EXPECT_EQ(3, info->integer(g_fidNumberOfPages));
  EXPECT_EQ(wordsOf(pdftotextOf(path)).size(), size_t(info->integer(g_fidNumberOfWords)));
  EXPECT_EQ("PDF: page 2 cannot be read whole: Unknown operator 'XX' (position ",
            info->text(g_fidReadProblems).substr(0, 66));
}

}  // namespace

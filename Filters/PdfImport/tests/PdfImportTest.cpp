// The PDF filter's records of real files, each set beside what pdfinfo and
// pdftotext read from the same file: installed documentation and files of
// Ghostscript, img2pdf and qpdf; the text as the settings bound it;
// encrypted documents; and what the filter answers for data that are no
// PDF.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PdfImportSettings.h"
#include "PdfTestSupport.h"
#include "TestFileAsset.h"

namespace {

using namespace pdf_test;

// The document information fields and the pdfinfo names of their values.
const struct {
  const _GUID* field;
  const char* name;
} kInfoTexts[] = {
    {&g_fidTitle, "Title"},
    {&g_fidAuthor, "Author"},
    {&g_fidSubject, "Subject"},
    {&g_fidKeywords, "Keywords"},
    {&g_fidCreatingSoftware, "Creator"},
    {&g_fidProducer, "Producer"},
    {&g_fidPDFVersion, "PDF version"},
};
const struct {
  const _GUID* field;
  const char* name;
} kInfoDates[] = {
    {&g_fidDocumentCreationDate, "CreationDate"},
    {&g_fidLastEditDate, "ModDate"},
};

// pdfinfo's "Page size" ("612 x 792 pts (letter)") in points.
void pageSizeOf(const std::string& text, double* width, double* height) {
  *width = *height = 0;
  std::sscanf(text.c_str(), "%lf x %lf", width, height);
}

unsigned dateOf(CRecordingAssetInformation* info, const _GUID& field) {
  unsigned seconds = 0;
  return info->getFieldDateValue(field, &seconds) == kcomSuccess ? seconds : 0;
}

class PdfImport : public PdfFilterTest {
 protected:
  // Reads `path` and compares the record with pdfinfo's values and
  // pdftotext's words; `turned` for a page shown turned sideways, whose
  // width and height are pdfinfo's the other way round.
  void expectAsPdfinfoReads(const std::string& path, bool turned = false) {
    SCOPED_TRACE(path);
    const std::map<std::string, std::string> reference = pdfinfoOf(path);
    ASSERT_TRUE(reference.count("Pages")) << "pdfinfo cannot read it";
    CRecordingAssetInformation* info = record();
    ASSERT_EQ(kcomSuccess, readPdf(path, info));
    EXPECT_EQ("PDF Document", info->text(g_fidFileFormat));
    EXPECT_EQ("application/pdf", info->text(g_fidFormatIdentifier));
    for (const auto& entry : kInfoTexts) {
      const auto found = reference.find(entry.name);
      EXPECT_EQ(found == reference.end() ? "" : found->second, info->text(*entry.field)) << entry.name;
    }
    for (const auto& entry : kInfoDates) {
      const std::string date = reference.count(entry.name) ? reference.at(entry.name) : "";
      EXPECT_EQ(date.empty() ? 0 : isoSeconds(date), dateOf(info, *entry.field)) << entry.name << " " << date;
    }
    EXPECT_EQ(std::stoi(reference.at("Pages")), info->integer(g_fidNumberOfPages));
    double width = 0, height = 0;
    pageSizeOf(reference.at("Page size"), &width, &height);
    if (turned) std::swap(width, height);
    EXPECT_NEAR(width / 72, info->real(g_fidWidth), 0.01);
    EXPECT_NEAR(height / 72, info->real(g_fidHeight), 0.01);
    EXPECT_EQ(wordsOf(pdftotextOf(path)).size(), size_t(info->integer(g_fidNumberOfWords)));
    EXPECT_EQ("", info->text(g_fidReadProblems));
    EXPECT_TRUE(info->pixmap(g_fidThumbnail));
  }
};

TEST_F(PdfImport, InstalledManualsAreReadAsPdfinfoReadsThem) {
  for (const char* manual : {kGnuplotManual, kColorManual}) {
    ASSERT_EQ(0, access(manual, R_OK)) << manual << " (gnuplot-doc, ghostscript-doc)";
    expectAsPdfinfoReads(manual);
  }
}

TEST_F(PdfImport, FilesOfGhostscriptImg2pdfAndQpdfAreReadAsPdfinfoReadsThem) {
  const std::string written = makeDocument(
      "written", 3, "/Title (Walking in the H\\374gel) /Author (Ann Example) /Subject (Hills) /Keywords (walk, hill)",
      612, 792);
  const std::string png = folder.path("picture.png");
  ASSERT_TRUE(run("convert-im6.q16 -size 300x200 gradient:red-blue -density 150 -units PixelsPerInch " + quoted(png)));
  const std::string picture = folder.path("picture.pdf");
  ASSERT_TRUE(run(std::string(IMG2PDF_PROGRAM) + " -o " + quoted(picture) + " " + quoted(png)));
  const struct {
    std::string path;
    bool turned;
  } files[] = {
      {written, false},
      {picture, false},
      {qpdf(written, "--linearize --object-streams=generate", "linearized.pdf"), false},
      {qpdf(written, "--rotate=+90", "turned.pdf"), true},
      {makeDocument("landscape", 1, "", 842, 595), false},
      // Text strings in UTF-16 after their byte order mark, a surrogate
      // pair among them.
      {makeDocument("unicode", 1, "/Title <FEFF004800FC00670065006C0020D83DDDFB> /Author <FEFF00C5006E006E>", 612, 792),
       false},
  };
  for (const auto& file : files) expectAsPdfinfoReads(file.path, file.turned);
}

TEST_F(PdfImport, TextIsTakenAsTheSettingsBoundIt) {
  const std::string path = makeDocument("long", 40);
  const std::vector<std::string> all = wordsOf(pdftotextOf(path));
  const struct {
    int addText, allText, maxChars;
    bool hasText;
    size_t maxLength;
  } cases[] = {
      {1, 0, 16000, true, 16000},  // the defaults: 40 short pages fit
      {1, 0, 200, true, 200},     {1, 1, 200, true, SIZE_MAX}, {0, 1, 16000, false, 0}, {1, 0, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.addText) + " " + std::to_string(c.allText) + " " + std::to_string(c.maxChars));
    options.setOptionIntegerValue(OID_PDF_ADD_TEXT, c.addText);
    options.setOptionIntegerValue(OID_PDF_ALL_TEXT, c.allText);
    options.setOptionIntegerValue(OID_PDF_MAX_CHARS, c.maxChars);
    CRecordingAssetInformation* info = record();
    ASSERT_EQ(kcomSuccess, readPdf(path, info));
    const std::string text = info->text(g_fidDocumentText);
    EXPECT_EQ(c.hasText, !text.empty());
    EXPECT_LE(CXString(text.c_str()).length(), c.maxLength);
    // The words are pdftotext's, from the first page on; a cut may end
    // inside the last one.
    const std::vector<std::string> words = wordsOf(text);
    ASSERT_LE(words.size(), all.size());
    for (size_t i = 0; i + 1 < words.size(); ++i) ASSERT_EQ(all[i], words[i]) << i;
    if (c.maxLength == SIZE_MAX) {
      EXPECT_EQ(all, words);
    }
    // Every page counts its words, whatever text is taken.
    EXPECT_EQ(all.size(), size_t(info->integer(g_fidNumberOfWords)));
  }
}

TEST_F(PdfImport, EncryptedDocumentsKeepTheirTextAndTellWhy) {
  const std::string source = makeDocument("secret", 2, "/Title (Secret plans)");
  const std::string owner = qpdf(source, "--encrypt '' owner 256 --", "owner.pdf");
  const std::string user = qpdf(source, "--encrypt user owner 256 --", "user.pdf");

  // Without a user password poppler reads all but the text.
  CRecordingAssetInformation* open = record();
  ASSERT_EQ(kcomSuccess, readPdf(owner, open));
  EXPECT_EQ("Secret plans", open->text(g_fidTitle));
  EXPECT_EQ(2, open->integer(g_fidNumberOfPages));
  EXPECT_EQ("", open->text(g_fidDocumentText));
  EXPECT_FALSE(open->has(g_fidNumberOfWords));
  EXPECT_TRUE(open->pixmap(g_fidThumbnail));
  EXPECT_EQ("PDF: the document is encrypted; its text is not read", open->text(g_fidReadProblems));

  // With one, the structure gives the page count, size and version.
  const std::map<std::string, std::string> reference = pdfinfoOf(source);
  CRecordingAssetInformation* locked = record();
  ASSERT_EQ(kcomSuccess, readPdf(user, locked));
  EXPECT_EQ("PDF Document", locked->text(g_fidFileFormat));
  EXPECT_EQ("", locked->text(g_fidTitle));
  EXPECT_EQ(2, locked->integer(g_fidNumberOfPages));
  EXPECT_NEAR(595.0 / 72, locked->real(g_fidWidth), 0.01);
  EXPECT_NEAR(842.0 / 72, locked->real(g_fidHeight), 0.01);
  EXPECT_FALSE(locked->pixmap(g_fidThumbnail));
  EXPECT_EQ("PDF: the document needs a password; only its page count, page size and version are read",
            locked->text(g_fidReadProblems));
}

TEST_F(PdfImport, DataThroughAStreamReadAsTheFile) {
  // The filter tests' asset is no file of the file system: its data are
  // read into memory.
  const std::string path = makeDocument("streamed", 2, "/Title (Streamed)");
  CTestFileAsset asset(path);
  CRecordingAssetInformation* streamed = record();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, streamed));
  CRecordingAssetInformation* file = record();
  ASSERT_EQ(kcomSuccess, readPdf(path, file));
  for (const _GUID* field : {&g_fidTitle, &g_fidDocumentText, &g_fidPDFVersion}) {
    EXPECT_EQ(file->text(*field), streamed->text(*field));
  }
  EXPECT_EQ(file->integer(g_fidNumberOfWords), streamed->integer(g_fidNumberOfWords));
  EXPECT_TRUE(streamed->pixmap(g_fidThumbnail));
}

TEST_F(PdfImport, DataThatAreNoPdfAreLeftAlone) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.pdf", ""},
      {"text.pdf", "Not a PDF at all, though it is named one.\n"},
      {"late.pdf", std::string(1024, ' ') + "%PDF-1.4\n"},
      {"postscript.pdf", "%!PS-Adobe-3.0\n%%EndComments\nshowpage\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingAssetInformation* info = record();
    EXPECT_EQ(kcomFailure, read(c.name, c.bytes, info));
    EXPECT_EQ(0u, info->count());
  }
}

}  // namespace

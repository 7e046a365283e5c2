// PostScript documents of Debian's packages read in place (Vim's print
// resources of vim-runtime, the gnuplot manual of gnuplot-doc) and EPS
// files Ghostscript writes, through the EPS filter plug-in as the
// cataloger reads them (through the POSIX file store), each record set
// beside what exiftool reads of the file's comments; the first page drawn
// by Ghostscript for files without a picture of their own; and damaged
// copies that keep their record and say what is wrong.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "CommandOutput.h"
#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "FilterTestHost.h"
#include "PosixFileAsset.h"
#include "RecordingAssetInformation.h"
#include "TestFolder.h"
#include "TestPaths.h"

namespace eps_document_files {

// {098021E9-8F63-11D2-8E16-008048FDADA5}
constexpr _GUID kEpsFilterClass = {0x098021E9, 0x8F63, 0x11D2, {0x8E, 0x16, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
enum : unsigned { kEps = 0, kPostScript = 2 };

constexpr char kVimPrint[] = "/usr/share/vim/vim90/print";              // vim-runtime
constexpr char kGnuplotManual[] = "/usr/share/doc/gnuplot/gnuplot.ps";  // gnuplot-doc

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// exiftool's value of the PostScript tag `tag`.
std::string exiftool(const std::string& path, const std::string& tag) {
  std::string value = commandOutput(std::string(EXIFTOOL_PROGRAM) + " -s3 -" + tag + " '" + path + "'");
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

class EpsDocumentFiles : public FilterPlugInTest {
 protected:
  EpsDocumentFiles() : FilterPlugInTest(EPS_IMPORT_MODULE, kEpsFilterClass) {}

  void SetUp() override {
    FilterPlugInTest::SetUp();
    ASSERT_TRUE(folder.ok());
    useThumbnails(0, 256, testHost.unknown());
  }

  // An information that takes the filter's fields and, as the cataloger's
  // does, its read problems.
  CRecordingAssetInformation* record() {
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
    fields.add(g_fidReadProblems);
    m_records.emplace_back(new CRecordingAssetInformation(fields));
    return m_records.back().get();
  }
  tResultCode readPostScript(const std::string& path, unsigned format, CRecordingAssetInformation* info) {
    const CInterfacePtr<IAssetAccess> asset = fileAsset(path);
    EXPECT_TRUE(asset) << path;
    return asset ? filter->readAssetInformation(asset, format, info) : kcomFailure;
  }
  // Whether the picture has dark pixels: a page with its text drawn.
  static bool hasInk(IPixmap* pixmap) {
    unsigned bits = 0, width = 0, height = 0;
    if (!pixmap || pixmap->getInfo(&bits, &width, &height) != kcomSuccess || bits != 24) return false;
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    if (pixmap->getPixelsInRect(0, 0, width, height, unsigned(rgb.size()), rgb.data()) != kcomSuccess) return false;
    return std::count_if(rgb.begin(), rgb.end(), [](unsigned char c) { return c < 128; }) > 30;
  }

  TestFolder folder;
  CFilterTestHost testHost;

 private:
  std::vector<std::unique_ptr<CRecordingAssetInformation>> m_records;
};

TEST_F(EpsDocumentFiles, DocumentsAreReadAsExiftoolReadsTheirComments) {
  ASSERT_EQ(0, access(kGnuplotManual, R_OK)) << "gnuplot-doc";
  const std::string source = folder.writeFile("page.ps",
                                              "%!PS\n/Times-Roman findfont 24 scalefont setfont 72 72 moveto "
                                              "(Hello) show showpage\n");
  const std::string eps = folder.path("gs.eps");
  ASSERT_EQ(0, std::system((std::string(GS_PROGRAM) +
                            " -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=eps2write "
                            "-sOutputFile='" +
                            eps + "' '" + source + "' 2>/dev/null")
                               .c_str()));
  const struct {
    std::string path;
    unsigned format;
    const char* formatName;
    long long created;  // -1: none
    bool drawn;         // a page with ink
  } files[] = {
      {kGnuplotManual, kPostScript, "PostScript Document", 1666224582, true},
      {std::string(kVimPrint) + "/prolog.ps", kPostScript, "PostScript Document", -1, false},
      {std::string(kVimPrint) + "/latin1.ps", kPostScript, "PostScript Document", -1, false},
      {eps, kEps, "Encapsulated PostScript", 0, true},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.path);
    CRecordingAssetInformation* info = record();
    ASSERT_EQ(kcomSuccess, readPostScript(f.path, f.format, info));
    EXPECT_EQ(f.formatName, info->text(g_fidFileFormat));
    EXPECT_EQ(exiftool(f.path, "Title"), info->text(g_fidTitle));
    EXPECT_EQ(exiftool(f.path, "Creator"), info->text(g_fidCreatingSoftware));
    const std::string pages = exiftool(f.path, "Pages");
    EXPECT_EQ(pages.empty() ? 0 : std::stoi(pages), info->integer(g_fidNumberOfPages));
    // The size is the bounding box's; a file without one has none, and so
    // no pixel size. A high-resolution box within the whole points'
    // replaces them, which rounds each side outwards.
    double box[4] = {};
    std::istringstream(exiftool(f.path, "BoundingBox")) >> box[0] >> box[1] >> box[2] >> box[3];
    EXPECT_EQ(box[2] > box[0], info->has(g_fidWidth));
    if (box[2] > box[0]) {
      EXPECT_NEAR((box[2] - box[0]) / 72, info->real(g_fidWidth), 2.0 / 72);
      EXPECT_NEAR((box[3] - box[1]) / 72, info->real(g_fidHeight), 2.0 / 72);
    }
    unsigned created = 0;
    EXPECT_EQ(f.created >= 0, info->getFieldDateValue(g_fidDocumentCreationDate, &created) == kcomSuccess);
    if (f.created > 0) {
      EXPECT_EQ(u32(f.created), created);
    }
    EXPECT_EQ(f.drawn, hasInk(info->pixmap(g_fidThumbnail))) << "the first page drawn by Ghostscript";
    EXPECT_EQ("", info->text(g_fidReadProblems));
  }
}

TEST_F(EpsDocumentFiles, DamagedCopiesKeepTheirRecordAndSayWhatIsWrong) {
  ASSERT_EQ(0, access(kGnuplotManual, R_OK)) << "gnuplot-doc";
  const std::string manual = fileBytes(kGnuplotManual);
  const std::string cut = folder.writeFile("cut.ps", manual.substr(0, manual.size() / 2));
  // The first page's program misspelt: Ghostscript stops at it.
  std::string misspelt = manual;
  const size_t program = misspelt.find("TeXDict begin");
  ASSERT_NE(std::string::npos, program);
  misspelt.replace(program, 7, "TeXDicq");
  const std::string broken = folder.writeFile("misspelt.ps", misspelt);
  const struct {
    std::string path;
    std::string problem;
  } cases[] = {
      {cut, "PostScript: the file is cut short: it ends at byte " + std::to_string(manual.size() / 2) +
                " without the %%EOF line that closes a document"},
      {broken, "PostScript: Ghostscript cannot draw the first page: Error: /undefined in TeXDicq"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    CRecordingAssetInformation* info = record();
    ASSERT_EQ(kcomSuccess, readPostScript(c.path, kPostScript, info));
    EXPECT_EQ("PostScript Document", info->text(g_fidFileFormat));
    EXPECT_EQ("gnuplot.dvi", info->text(g_fidTitle));
    EXPECT_EQ(c.problem, info->text(g_fidReadProblems));
  }
}

}  // namespace eps_document_files

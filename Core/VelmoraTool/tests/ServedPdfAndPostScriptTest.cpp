// PDF and PostScript files cataloged from a shell into a served catalog,
// as part of a mixed folder: Debian's documentation read in place
// (ghostscript-doc's PDF, gnuplot-doc's PostScript manual, vim-runtime's
// print resources) and files Ghostscript and qpdf make. Each record is
// set beside what pdfinfo, pdftotext and exiftool read of the same file;
// a word of a document's body finds it; the pages of a PDF get records of
// their own in its folder, each with its own size, text and thumbnail;
// the thumbnails are the first pages as pdftoppm and Ghostscript draw
// them; and damaged and encrypted copies get a W line and their Read
// problems while the rest of the folder goes on.

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "MixedFolder.h"
#include "ServedInstance.h"
#include "ToolRunLines.h"

namespace {

constexpr char kColorManual[] = "/usr/share/doc/ghostscript/GS9_Color_Management.pdf";  // ghostscript-doc
constexpr char kGnuplotManual[] = "/usr/share/doc/gnuplot/gnuplot.ps";                  // gnuplot-doc
constexpr char kVimPrint[] = "/usr/share/vim/vim90/print";                              // vim-runtime

std::string output(const std::string& command) { return runProgram("/bin/sh", {"-c", command}).out; }

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// pdfinfo's values of the file by name; with `page`, that page's size is
// "Page size".
std::map<std::string, std::string> pdfinfo(const std::string& path, int page = 0) {
  const std::string pages = page ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
  std::map<std::string, std::string> values;
  std::istringstream lines(output("pdfinfo -isodates" + pages + " '" + path + "' 2>/dev/null | sed 's/^Page  *" +
                                  (page ? std::to_string(page) : std::string("x")) + " size:/Page size:/'"));
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const size_t value = line.find_first_not_of(' ', colon + 1);
    values[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
  }
  return values;
}

std::string value(const std::map<std::string, std::string>& values, const std::string& name) {
  const auto found = values.find(name);
  return found == values.end() ? "" : found->second;
}

// The words pdftotext reads of pages `first` to `last` (0: all).
size_t pdfWords(const std::string& path, int first = 0, int last = 0) {
  const std::string pages = first ? " -f " + std::to_string(first) + " -l " + std::to_string(last) : "";
  return std::stoul(firstLine(output("pdftotext -q" + pages + " '" + path + "' - | wc -w")));
}

std::string exiftool(const std::string& path, const std::string& tag) {
  return firstLine(output("exiftool -s3 -" + tag + " '" + path + "'"));
}

// The local time of an ISO date of pdfinfo ("2021-04-01T13:53:56-07") as
// VelmoraSearch prints dates.
std::string localIso(const std::string& iso) {
  struct tm parts {};
  const char* rest = strptime(iso.c_str(), "%Y-%m-%dT%H:%M:%S", &parts);
  if (!rest) return "";
  time_t seconds = timegm(&parts);
  int hours = 0, minutes = 0;
  if ((*rest == '+' || *rest == '-') && std::sscanf(rest + 1, "%2d:%2d", &hours, &minutes) >= 1) {
    seconds -= (*rest == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
  }
  struct tm local {};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// pdfinfo's "612 x 792 pts (letter)" in inches, as VelmoraSearch prints
// reals.
std::pair<double, double> inchesOf(const std::string& pageSize) {
  double width = 0, height = 0;
  std::sscanf(pageSize.c_str(), "%lf x %lf", &width, &height);
  return {width / 72, height / 72};
}

class ServedPdfAndPostScript : public ::testing::Test {
 protected:
  ServedInstance instance;

  // The records a query finds, by record name.
  std::vector<std::string> found(const std::string& query) {
    const tToolRun run =
        instance.runProgram("VelmoraSearch", {"-server", instance.address(), "-user", ServedInstance::kAdministrator,
                                              "-catname", ServedInstance::kCatalog, "-fields", "Record name", query});
    EXPECT_EQ(0, run.status) << query << ": " << run.err;
    std::vector<std::string> names;
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) names.push_back(line);
    return names;
  }
  // The thumbnails of every record, by record name (a page's is named by
  // its container and name), as VelmoraSearch writes them.
  std::map<std::string, std::string> thumbnails(const CMixedFolder& folder) {
    const std::string files = instance.root() + "/thumbnails", sheet = instance.root() + "/sheet.html";
    const tToolRun run = instance.runProgram(
        "VelmoraSearch", {"-server", instance.address(), "-user", ServedInstance::kAdministrator, "-catname",
                          ServedInstance::kCatalog, "-thumbnails", files, "-sheet", sheet, "\"Asset data size\" >= 0"});
    EXPECT_EQ(0, run.status) << run.err;
    std::map<std::string, std::string> pictures;
    const std::string page = output("cat '" + sheet + "'");
    for (size_t at = page.find("<img src=\""); at != std::string::npos; at = page.find("<img src=\"", at + 1)) {
      const size_t source = at + 10, alt = page.find("\" alt=\"", source);
      const std::string name = page.substr(alt + 7, page.find('"', alt + 7) - alt - 7);
      pictures[name] = instance.root() + "/" + page.substr(source, alt - source);
    }
    (void)folder;
    return pictures;
  }
  // The root-mean-square difference (0 to 1) between the picture at
  // `thumbnail` and the one at `reference` brought to its size.
  static double difference(const std::string& thumbnail, const std::string& reference) {
    const std::string size = firstLine(output("identify-im6.q16 -format '%wx%h' '" + thumbnail + "'"));
    const std::string measured = output("convert-im6.q16 '" + reference + "' -resize '" + size +
                                        "!' ppm:- | compare-im6.q16 -metric RMSE '" + thumbnail + "' - null: 2>&1");
    const size_t open = measured.find('(');
    return open == std::string::npos ? 1 : std::stod(measured.substr(open + 1));
  }
};

TEST_F(ServedPdfAndPostScript, EachGetsWhatItsOwnToolsRead) {
  ASSERT_TRUE(instance.serving());
  for (const char* packaged : {kColorManual, kGnuplotManual}) {
    ASSERT_EQ(0, access(packaged, R_OK)) << packaged << " (ghostscript-doc, gnuplot-doc)";
  }
  const CMixedFolder folder(instance);
  ASSERT_TRUE(folder.add("docs/color.pdf", kColorManual));
  ASSERT_TRUE(folder.add("docs/gnuplot.ps", kGnuplotManual));
  ASSERT_TRUE(folder.add("docs/prolog.ps", std::string(kVimPrint) + "/prolog.ps"));
  ASSERT_TRUE(folder.add("docs/latin1.ps", std::string(kVimPrint) + "/latin1.ps"));
  // A three-page document with its information, an EPS, and damaged and
  // encrypted copies.
  ASSERT_TRUE(folder.write("walk.ps",
                           "%!PS\n[ /Title (A walk in the hills) /Author (Ann Example) /Subject (Hills) "
                           "/Keywords (walk, hills) /DOCINFO pdfmark\n/Helvetica findfont 14 scalefont setfont\n"
                           "72 720 moveto (Heather and bracken on the first page) show showpage\n"
                           "72 720 moveto (Moorland larks on the second page) show showpage\n"
                           "72 720 moveto (Granite tors on the third page) show showpage\n"));
  ASSERT_TRUE(
      folder.run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile=walk.pdf walk.ps && "
                 "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=eps2write -dLastPage=1 -sOutputFile=walk.eps walk.ps "
                 "&& rm walk.ps && qpdf --encrypt '' owner 256 -- walk.pdf locked.pdf && "
                 "head -c $(( $(wc -c < docs/color.pdf) / 2 )) docs/color.pdf > cut.pdf && "
                 "head -c 1000000 docs/gnuplot.ps > cut.ps"));

  const tToolRun run = folder.catalog();
  EXPECT_EQ(0, run.status) << run.out << run.err;
  const std::map<std::string, tRecordFields> records = folder.records(
      {"File format", "Title", "Author", "Subject", "Keywords", "Creating software", "Producer", "Number of pages",
       "Document creation date", "Last edit date", "Width", "Height", "Pixel x", "Number of words", "Read problems"});
  const std::map<std::string, std::string> warnings = warningsOf(run);

  // PDF: the record holds what pdfinfo and pdftotext read.
  for (const char* name : {"docs/color.pdf", "walk.pdf"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(records.count(name));
    const tRecordFields& record = records.at(name);
    const std::string path = folder.path() + "/" + name;
    const std::map<std::string, std::string> info = pdfinfo(path);
    EXPECT_EQ("PDF Document", record.at("File format"));
    for (const auto& [field, key] : std::vector<std::pair<std::string, std::string>>{{"Title", "Title"},
                                                                                     {"Author", "Author"},
                                                                                     {"Subject", "Subject"},
                                                                                     {"Keywords", "Keywords"},
                                                                                     {"Creating software", "Creator"},
                                                                                     {"Producer", "Producer"},
                                                                                     {"Number of pages", "Pages"}}) {
      EXPECT_EQ(value(info, key), record.at(field)) << field;
    }
    EXPECT_EQ(localIso(value(info, "CreationDate")), record.at("Document creation date"));
    EXPECT_EQ(localIso(value(info, "ModDate")), record.at("Last edit date"));
    const auto [width, height] = inchesOf(value(info, "Page size"));
    EXPECT_NEAR(width, std::stod(record.at("Width")), 0.01);
    EXPECT_NEAR(height, std::stod(record.at("Height")), 0.01);
    EXPECT_EQ("", record.at("Pixel x")) << "a PDF page has no pixels";
    EXPECT_EQ(std::to_string(pdfWords(path)), record.at("Number of words"));
    EXPECT_EQ("", record.at("Read problems"));
    EXPECT_EQ(0u, warnings.count(name));
  }
  // A word of the body finds the document and the page it is on.
  const std::vector<std::string> bracken = found("\"Document text\" ? bracken");
  EXPECT_NE(bracken.end(), std::find(bracken.begin(), bracken.end(), "walk.pdf"));
  EXPECT_NE(bracken.end(), std::find(bracken.begin(), bracken.end(), "Page 1 of walk.pdf"));
  EXPECT_EQ(bracken.end(), std::find(bracken.begin(), bracken.end(), "Page 2 of walk.pdf"));

  // The pages: records of their own in the document's folder, each with
  // the size and the words of its page.
  for (const auto& [document, pages] :
       std::vector<std::pair<std::string, int>>{{"walk.pdf", 3}, {"docs/color.pdf", 2}}) {
    const std::string path = folder.path() + "/" + document;
    const std::string name = document.substr(document.rfind('/') + 1);
    for (int page = 1; page <= pages; ++page) {
      const std::string key = document + "/Page " + std::to_string(page) + " of " + name;
      SCOPED_TRACE(key);
      ASSERT_TRUE(records.count(key));
      const tRecordFields& record = records.at(key);
      EXPECT_EQ("PDF Document", record.at("File format"));
      EXPECT_EQ("1", record.at("Number of pages"));
      const auto [width, height] = inchesOf(value(pdfinfo(path, page), "Page size"));
      EXPECT_NEAR(width, std::stod(record.at("Width")), 0.01);
      EXPECT_NEAR(height, std::stod(record.at("Height")), 0.01);
      EXPECT_EQ(std::to_string(pdfWords(path, page, page)), record.at("Number of words"));
    }
  }

  // PostScript: the record holds what exiftool reads of the comments.
  for (const char* name : {"docs/gnuplot.ps", "docs/prolog.ps", "docs/latin1.ps", "walk.eps"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(records.count(name));
    const tRecordFields& record = records.at(name);
    const std::string path = folder.path() + "/" + name;
    EXPECT_EQ(std::string(name) == "walk.eps" ? "Encapsulated PostScript" : "PostScript Document",
              record.at("File format"));
    EXPECT_EQ(exiftool(path, "Title"), record.at("Title"));
    EXPECT_EQ(exiftool(path, "Creator"), record.at("Creating software"));
    EXPECT_EQ(exiftool(path, "Pages"), record.at("Number of pages"));
    std::istringstream box(exiftool(path, "BoundingBox"));
    double left = 0, bottom = 0, right = 0, top = 0;
    if (box >> left >> bottom >> right >> top) {
      EXPECT_NEAR((right - left) / 72, std::stod(record.at("Width")), 2.0 / 72);
      EXPECT_NEAR((top - bottom) / 72, std::stod(record.at("Height")), 2.0 / 72);
    } else {
      EXPECT_EQ("", record.at("Width")) << "no bounding box, no size";
      EXPECT_EQ("", record.at("Pixel x")) << "no size, no pixels";
    }
    EXPECT_EQ("", record.at("Read problems"));
  }

  // Damaged and encrypted copies: a W line, their Read problems, and the
  // record with its format.
  const struct {
    const char* name;
    const char* format;
    const char* problem;  // one of its problems
  } damaged[] = {
      {"cut.pdf", "PDF Document", "PDF: the file is cut short: it ends at byte "},
      {"locked.pdf", "PDF Document", "PDF: the document is encrypted; its text is not read"},
      {"cut.ps", "PostScript Document", "PostScript: the file is cut short: it ends at byte 1000000 "},
      // The cut ends inside a font's string.
      {"cut.ps", "PostScript Document", "PostScript: Ghostscript cannot draw the first page: Error: /syntaxerror"},
  };
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.name);
    ASSERT_TRUE(records.count(d.name));
    EXPECT_EQ(d.format, records.at(d.name).at("File format"));
    EXPECT_NE(std::string::npos, records.at(d.name).at("Read problems").find(d.problem))
        << records.at(d.name).at("Read problems");
    ASSERT_TRUE(warnings.count(d.name)) << run.out;
    EXPECT_NE(std::string::npos, warnings.at(d.name).find(d.problem)) << warnings.at(d.name);
  }
  EXPECT_EQ("gnuplot.dvi", records.at("cut.ps").at("Title"));

  // The thumbnails are the first pages as pdftoppm and Ghostscript draw
  // them; a page's is its own page.
  const std::map<std::string, std::string> pictures = thumbnails(folder);
  const std::string references = instance.root() + "/references";
  ASSERT_TRUE(folder.run("mkdir -p '" + references + "' && pdftoppm -f 1 -l 1 -singlefile -png walk.pdf '" +
                         references + "/walk-1' && pdftoppm -f 2 -l 2 -singlefile -png walk.pdf '" + references +
                         "/walk-2' && gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -dFirstPage=1 -dLastPage=1 "
                         "-sOutputFile='" +
                         references + "/gnuplot.png' docs/gnuplot.ps"));
  const struct {
    const char* record;
    std::string reference;
  } drawn[] = {
      {"walk.pdf", references + "/walk-1.png"},
      {"Page 1 of walk.pdf", references + "/walk-1.png"},
      {"Page 2 of walk.pdf", references + "/walk-2.png"},
      {"gnuplot.ps", references + "/gnuplot.png"},
  };
  for (const auto& d : drawn) {
    SCOPED_TRACE(d.record);
    ASSERT_TRUE(pictures.count(d.record));
    EXPECT_LT(difference(pictures.at(d.record), d.reference), 0.1);
  }
  // A page is not the page beside it.
  EXPECT_GT(difference(pictures.at("Page 2 of walk.pdf"), references + "/walk-1.png"), 0.005);
}

}  // namespace

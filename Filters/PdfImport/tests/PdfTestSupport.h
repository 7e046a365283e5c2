// What the PDF filter's tests share: the fixture that makes the filter
// plug-in and reads files through the built POSIX file store, the makers
// of test documents (Ghostscript's pdfwrite from PostScript the tests
// write, qpdf's transformations) and the readers the records are compared
// with (pdfinfo, pdftotext).

#ifndef PDF_IMPORT_TESTS_PDF_TEST_SUPPORT_H
#define PDF_IMPORT_TESTS_PDF_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <sstream>
#include <string>

#include "CommandOutput.h"
#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "IPixmap.h"
#include "PdfFilterClassID.h"
#include "PosixFileAsset.h"
#include "TestPaths.h"

namespace pdf_test {

// Installed documentation read in place.
inline constexpr char kGnuplotManual[] = "/usr/share/doc/gnuplot/gnuplot.pdf";                 // gnuplot-doc
inline constexpr char kColorManual[] = "/usr/share/doc/ghostscript/GS9_Color_Management.pdf";  // ghostscript-doc

// A shell word of `text`.
inline std::string quoted(const std::string& text) {
  std::string word = "'";
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// The values pdfinfo prints for the file (with ISO dates), by name.
inline std::map<std::string, std::string> pdfinfoOf(const std::string& path) {
  std::map<std::string, std::string> values;
  std::istringstream lines(commandOutput(std::string(PDFINFO_PROGRAM) + " -isodates " + quoted(path) + " 2>/dev/null"));
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const size_t value = line.find_first_not_of(' ', colon + 1);
    values[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
  }
  return values;
}

// Seconds since 1970 UTC of an ISO date as pdfinfo -isodates prints it
// ("2022-10-20T00:09:42Z", "2021-04-01T13:53:56-07", "...+05:30").
inline long long isoSeconds(const std::string& text) {
  struct tm parts {};
  const char* rest = strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &parts);
  if (!rest) return -1;
  long long seconds = timegm(&parts);
  if (*rest == '+' || *rest == '-') {
    const int sign = *rest == '-' ? -1 : 1;
    int hours = 0, minutes = 0;
    std::sscanf(rest + 1, "%2d:%2d", &hours, &minutes);
    seconds -= sign * (hours * 3600LL + minutes * 60LL);
  }
  return seconds;
}

// pdftotext's text of pages `first` to `last` (0: to the end).
inline std::string pdftotextOf(const std::string& path, int first = 1, int last = 0) {
  std::string command = std::string(PDFTOTEXT_PROGRAM) + " -q -f " + std::to_string(first);
  if (last > 0) command += " -l " + std::to_string(last);
  return commandOutput(command + " " + quoted(path) + " - 2>/dev/null");
}

// The words of a text, as wc -w counts them.
inline std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

inline bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A 24-bit picture's pixels, as three bytes a pixel in rows.
struct tPicture {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool operator==(const tPicture&) const = default;
};

// The pixels of `pixmap`; empty for none or one of another depth.
inline tPicture pictureOf(IPixmap* pixmap) {
  tPicture picture;
  unsigned bits = 0;
  if (!pixmap || pixmap->getInfo(&bits, &picture.width, &picture.height) != kcomSuccess || bits != 24) return {};
  picture.rgb.resize(size_t(picture.width) * picture.height * 3);
  if (pixmap->getPixelsInRect(0, 0, picture.width, picture.height, unsigned(picture.rgb.size()), picture.rgb.data()) !=
      kcomSuccess) {
    return {};
  }
  return picture;
}

class PdfFilterTest : public FilterPlugInTest {
 protected:
  PdfFilterTest() : FilterPlugInTest(PDF_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, CLSID_PDFFilter) {}

  // A new information that takes the filter's fields and, as the
  // cataloger's does, its read problems; kept until the test ends.
  CRecordingAssetInformation* record() {
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
    fields.add(g_fidReadProblems);
    m_records.emplace_back(new CRecordingAssetInformation(fields));
    return m_records.back().get();
  }

  // The file at `path` read as the cataloger reads it, through the POSIX
  // file store's access: the filter's answer.
  tResultCode readPdf(const std::string& path, CRecordingAssetInformation* info) {
    const CInterfacePtr<IAssetAccess> asset = fileAsset(path);
    EXPECT_TRUE(asset) << path;
    return asset ? filter->readAssetInformation(asset, 0, info) : kcomFailure;
  }

  // A document of `pages` pages of text ("Page <n> of the <title>
  // document" and a line of words) made by Ghostscript's pdfwrite, with
  // the document information `docinfo` (pdfmark keys and values, as
  // "/Title (Walk) /Author (Ann)"), on paper of `width` x `height` points;
  // `writing` adds options of pdfwrite.
  std::string makeDocument(const std::string& name, int pages, const std::string& docinfo = "", int width = 595,
                           int height = 842, const std::string& writing = "") {
    std::string program =
        "%!PS\n<< /PageSize [" + std::to_string(width) + " " + std::to_string(height) + "] >> setpagedevice\n";
    if (!docinfo.empty()) program += "[ " + docinfo + " /DOCINFO pdfmark\n";
    program += "/Helvetica findfont 14 scalefont setfont\n";
    for (int page = 1; page <= pages; ++page) {
      program += "72 720 moveto (Page " + std::to_string(page) + " of the " + name +
                 " document) show\n72 700 moveto (alpha beta gamma delta) show showpage\n";
    }
    const std::string source = folder.writeFile(name + ".ps", program);
    const std::string pdf = folder.path(name + ".pdf");
    EXPECT_TRUE(run(std::string(GS_PROGRAM) + " -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite " + writing +
                    " -sOutputFile=" + quoted(pdf) + " " + quoted(source)))
        << name;
    return pdf;
  }
  // `source` run through qpdf with `arguments` into `name`.
  std::string qpdf(const std::string& source, const std::string& arguments, const std::string& name) {
    const std::string out = folder.path(name);
    EXPECT_TRUE(run(std::string(QPDF_PROGRAM) + " " + arguments + " " + quoted(source) + " " + quoted(out))) << name;
    return out;
  }

 private:
  std::vector<std::unique_ptr<CRecordingAssetInformation>> m_records;
};

}  // namespace pdf_test

#endif  // PDF_IMPORT_TESTS_PDF_TEST_SUPPORT_H

// The package reader (getOfficeOpenXMLProperties, any kind, no text limit)
// giving the text of 50 generated .docx files and 50 .xlsx files of about
// 200 KB of text each, read as ZIP files through the ZIP store's archive
// object over the POSIX file store, in files per second. Beside it, in the
// same run over the same files, docx2txt and xlsx2csv, one process a file
// as they are used; the reader is to reach at least twice their rate. The
// files are made once, before the first measure, by Info-ZIP zip from
// layouts of the package reader's tests.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchComponents.h"
#include "BenchFolder.h"
#include "BenchPrograms.h"
#include "OfficeOpenXMLPackage.h"
#include "OfficeOpenXMLPackageLayout.h"
#include "PosixFileAsset.h"
#include "TestPaths.h"
#include "ZipArchive.h"
#include "ZippedPackageLayout.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFilesEach = 50;
constexpr size_t kTextBytes = 200 * 1024;
constexpr tMultiByteEncoding kNamesWithoutFlag = 10437;  // DOS Latin US, as the store's default

// A deterministic run of words of about `bytes` bytes, a new line of
// `perLine` words at a time.
std::vector<std::string> lines(size_t bytes, int seed) {
  static const char* const words[] = {"asset",   "catalog", "preview", "quarter", "report", "finance", "figure",
                                      "summary", "review",  "market",  "growth",  "region", "budget",  "forecast"};
  std::vector<std::string> made;
  size_t total = 0;
  for (unsigned n = unsigned(seed); total < bytes; ++n) {
    std::string line;
    for (unsigned w = 0; w < 12; ++w) line += std::string(words[(n * 7 + w * 3) % 14]) + (w < 11 ? " " : "");
    line += " " + std::to_string(n);
    total += line.size();
    made.push_back(line);
  }
  return made;
}

PackageLayout wordDocument(int k) {
  PackageLayout layout = PackageLayout::document();
  std::string body;
  for (const std::string& line : lines(kTextBytes, k)) body += "<w:p><w:r><w:t>" + line + "</w:t></w:r></w:p>";
  layout.members["word/document.xml"] = "<w:document xmlns:w=\"urn:w\"><w:body>" + body + "</w:body></w:document>";
  return layout;
}

// The tests' workbook with its first sheet holding the lines as shared
// strings in column A and a number in column B, the second empty, and
// neither its drawing nor its missing third sheet.
PackageLayout workbook(int k) {
  PackageLayout layout = PackageLayout::workbook();
  layout.members["xl/workbook.xml"] = "<workbook " + kSpreadsheetNamespace + " " + kRelationsNamespace +
                                      "><sheets><sheet name=\"First\" sheetId=\"1\" r:id=\"rId1\"/>"
                                      "<sheet name=\"Second\" sheetId=\"4\" r:id=\"rId2\"/></sheets></workbook>";
  layout.members.erase("xl/worksheets/_rels/sheet1.xml.rels");
  layout.members.erase("xl/drawings/drawing1.xml");
  layout.members.erase("xl/drawings/_rels/drawing1.xml.rels");
  const std::vector<std::string> texts = lines(kTextBytes, k);
  std::string strings, rows;
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string row = std::to_string(i + 1);
    strings += "<si><t>" + texts[i] + "</t></si>";
    rows += "<row r=\"" + row + "\"><c r=\"A" + row + "\" t=\"s\"><v>" + std::to_string(i) + "</v></c><c r=\"B" +
            row + "\"><v>" + std::to_string(i * 3 + 0.5) + "</v></c></row>";
  }
  layout.members["xl/sharedStrings.xml"] = "<sst " + kSpreadsheetNamespace + ">" + strings + "</sst>";
  layout.members["xl/worksheets/sheet1.xml"] = "<worksheet " + kSpreadsheetNamespace + "><dimension ref=\"A1:B" +
                                               std::to_string(texts.size()) + "\"/><sheetData>" + rows +
                                               "</sheetData></worksheet>";
  layout.members["xl/worksheets/sheet2.xml"] =
      "<worksheet " + kSpreadsheetNamespace + "><sheetData></sheetData></worksheet>";
  return layout;
}

struct Files {
  fs::path folder = catalogBenchFolder() / "ooxml_text_bench";
  std::vector<std::string> documents, workbooks;
  bool made = true;
  Files() {
    fs::create_directories(folder);
    for (int k = 0; k < kFilesEach && made; ++k) {
      documents.push_back((folder / ("document" + std::to_string(k) + ".docx")).string());
      workbooks.push_back((folder / ("workbook" + std::to_string(k) + ".xlsx")).string());
      made = writeZippedLayout(wordDocument(k), documents.back()) && writeZippedLayout(workbook(k), workbooks.back());
    }
  }
  ~Files() { fs::remove_all(folder); }
};

const Files& files() {
  static const Files made;
  return made;
}

// The text of every page of the package in `path`; false when it fails.
bool readText(const std::string& path, size_t* characters) {
  CInterfacePtr<IAssetAccess> archive;
  if (createArchiveAccess(nullptr, fileAsset(path), kNamesWithoutFlag, 0, &archive) != kcomSuccess) return false;
  COpenXMLProperties properties;
  if (getOfficeOpenXMLProperties(archive, kOXMLAnyKind, -1, &properties, nullptr) != 1) return false;
  for (u32 i = 0; i < properties.pageList.count; ++i) *characters += properties.pageList.elements[i].text.length();
  return true;
}

void readAll(benchmark::State& state, const std::vector<std::string>& paths) {
  if (!benchComponentsStarted(OOXML_TEXT_BENCH_COMPONENTS_MODULE) || !files().made) {
    state.SkipWithError("no framework or no files");
    return;
  }
  size_t characters = 0;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      if (!readText(path, &characters)) state.SkipWithError(("not read: " + path).c_str());
    }
  }
  state.counters["files/s"] = benchmark::Counter(double(paths.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["KB of text"] = double(characters) / double(state.iterations() * paths.size()) / 1024;
}

// The program over each file, its output (text or comma-separated values)
// on standard output: `before`, the file's path, then `after`.
void runAll(benchmark::State& state, const std::vector<std::string>& before, const std::vector<std::string>& after,
            const std::vector<std::string>& paths) {
  if (!files().made) {
    state.SkipWithError("no files");
    return;
  }
  for (auto _ : state) {
    for (const std::string& path : paths) {
      std::vector<std::string> arguments = before;
      arguments.push_back(path);
      arguments.insert(arguments.end(), after.begin(), after.end());
      if (!benchRunProgram(arguments)) state.SkipWithError((before[0] + " failed on " + path).c_str());
    }
  }
  state.counters["files/s"] = benchmark::Counter(double(paths.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void ReaderDocx(benchmark::State& state) { readAll(state, files().documents); }
void Docx2txt(benchmark::State& state) { runAll(state, {"docx2txt"}, {"-"}, files().documents); }
void ReaderXlsx(benchmark::State& state) { readAll(state, files().workbooks); }
void Xlsx2csv(benchmark::State& state) { runAll(state, {"xlsx2csv", "-a"}, {}, files().workbooks); }

BENCHMARK(ReaderDocx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Docx2txt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReaderXlsx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Xlsx2csv)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

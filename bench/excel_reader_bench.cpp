// The Excel reader's text of 50 generated workbooks of 5,000 cells each
// (the tests' workbook writer: one worksheet of 1,000 rows, each one of 200
// shared strings, a label, a number, an RK integer and a formula's string
// result), each file read from disk into a memory stream and opened through
// the compound-file library, beside xls2csv (catdoc) run once over the same
// 50 files. The two go in turns, five rounds; the counters give the median
// rate of each in workbooks per second and their ratio (the reader's over
// xls2csv's), which is to be at least 1.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchComponents.h"
#include "BenchFolder.h"
#include "BenchMedian.h"
#include "CommandOutput.h"
#include "CompoundFileReading.h"
#include "ExcelWorkbookBuilder.h"
#include "MSExcelReader.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kWorkbooks = 50;
constexpr u16 kRows = 1000;  // five cells a row
constexpr int kRounds = 5;
// Few enough that the table fits one SST record (at most 8,224 bytes
// without CONTINUE records), as the writer lays it down.
constexpr u16 kSharedStrings = 200;

const char* const kWords[] = {"asset",  "catalog", "preview", "north", "harbour", "ledger", "quartz",  "meadow",
                              "signal", "copper",  "velvet",  "orbit", "timber",  "canvas", "lantern", "river"};

std::string phrase(unsigned seed) {
  std::string text;
  for (unsigned word = 0; word < 4; ++word) text += std::string(kWords[(seed * 7 + word * 5) % 16]) + " ";
  return text + std::to_string(seed);
}

ExcelWorkbook workbook(unsigned k) {
  ExcelWorkbook book;
  ExcelSheet sheet;
  sheet.name = "Sheet " + std::to_string(k);
  for (u16 row = 0; row < kSharedStrings; ++row) book.sharedStrings.push_back(phrase(k * kRows + row));
  for (u16 row = 0; row < kRows; ++row) {
    sheet.rows.push_back(rowOf(row, {labelSSTCell(row, 0, row % kSharedStrings), labelCell(row, 1, phrase(row + 7)),
                                     numberCell(row, 2, row * 1.25 + k), rkCell(row, 3, rkInteger(row * 3)),
                                     formulaCell(row, 4, std::string("\0\0\0\0\0\0\xff\xff", 8)) +
                                         stringRecord(phrase(row + 11))}));
  }
  book.sheets.push_back(sheet);
  return book;
}

std::vector<std::string> corpus() {
  const fs::path folder = catalogBenchFolder() / "excel_reader_corpus";
  fs::create_directories(folder);
  std::vector<std::string> files;
  for (unsigned k = 0; k < kWorkbooks; ++k) {
    const fs::path path = folder / ("workbook" + std::to_string(k) + ".xls");
    std::ofstream(path, std::ios::binary) << excelFile(workbook(k));
    files.push_back(path.string());
  }
  return files;
}

// The workbook's text, or "" when it cannot be read.
std::string workbookText(const std::string& path) {
  CInterfacePtr<IStructStorage> root;
  CMSExcelReader reader;
  CXString text;
  if (!openCompoundFile(path, root) || !reader.initialize(root) || !reader.getDocumentText(0xFFFFFFFF, &text)) {
    return "";
  }
  return text.getUTF8String();
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_ExcelText(benchmark::State& state) {
  if (!benchComponentsStarted(EXCEL_READER_BENCH_COMPONENTS_MODULE)) return state.SkipWithError("no components");
  const std::vector<std::string> files = corpus();
  std::string xls2csv = "xls2csv";
  for (const std::string& file : files) xls2csv += " '" + file + "'";
  xls2csv += " 2>&1";
  // Every cell's text holds at least a dozen characters but the numbers'.
  const size_t least = size_t(files.size()) * kRows * 3 * 12;
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      auto start = std::chrono::steady_clock::now();
      size_t characters = 0;
      for (const std::string& file : files) characters += workbookText(file).size();
      ours.push_back(double(files.size()) / seconds(start));
      if (characters < least) return state.SkipWithError("the reader missed text");
      start = std::chrono::steady_clock::now();
      const std::string printed = commandOutput(xls2csv);
      theirs.push_back(double(files.size()) / seconds(start));
      if (printed.size() < least) return state.SkipWithError(("xls2csv missed text: " + printed.substr(0, 200)).c_str());
    }
  }
  state.counters["reader workbooks/s"] = median(ours);
  state.counters["xls2csv workbooks/s"] = median(theirs);
  state.counters["ratio"] = median(ours) / median(theirs);
}
BENCHMARK(BM_ExcelText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

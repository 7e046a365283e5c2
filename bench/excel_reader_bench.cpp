// The Excel reader's text of 50 generated workbooks of 5,000 cells each
// (the tests' workbook writer: one worksheet of 1,000 rows, each one of 200
// shared strings, a label, a number, an RK integer and a formula's string
// result), each file read from disk into a memory stream and opened through
// the compound-file library, beside xls2csv (catdoc) run once over the same
// 50 files. The two go in turns, five rounds; the counters give the median
// rate of each in workbooks per second and their ratio (the reader's over
// xls2csv's), which is to be at least 1.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchComponents.h"
#include "BenchFolder.h"
#include "CompoundFileReading.h"
#include "ExcelWorkbookBuilder.h"
#include "MSExcelReader.h"
#include "ReaderBesideProgram.h"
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

void BM_ExcelText(benchmark::State& state) {
  if (!benchComponentsStarted(EXCEL_READER_BENCH_COMPONENTS_MODULE)) return state.SkipWithError("no components");
  const std::vector<std::string> files = corpus();
  // Every cell's text holds at least a dozen characters but the numbers'.
  const size_t least = size_t(files.size()) * kRows * 3 * 12;
  tReaderBesideProgram measured;
  for (auto _ : state) {
    measured = readerBesideProgram(
        files, [](const std::string& file) { return workbookText(file).size(); }, "xls2csv", least, kRounds);
    if (!measured.problem.empty()) return state.SkipWithError(measured.problem.c_str());
  }
  state.counters["reader workbooks/s"] = measured.reader;
  state.counters["xls2csv workbooks/s"] = measured.program;
  state.counters["ratio"] = measured.reader / measured.program;
}
BENCHMARK(BM_ExcelText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

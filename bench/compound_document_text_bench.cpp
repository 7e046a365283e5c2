// Documents per second that the compound-document filter (its units
// compiled in) reads whole: the document properties and the text, without
// limit, of 100 generated Word documents of about 100 KB and 100 workbooks
// of 1,000 rows (bench/OfficeBenchCorpora.h, each with a summary set), each
// file read from disk and handed to the filter in memory, beside catdoc and
// xls2csv run once over the same files. Filter and program go in turns,
// five rounds a kind; the counters give the median rates and the ratio of
// the filter's over the programs' for each kind and for all 200 files
// (the time the programs take over the filter's), which is to be at least
// 0.5.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchComponents.h"
#include "BenchFolder.h"
#include "CInterfacePtr.h"
#include "CMemoryAssetInformation.h"
#include "CStdSet.h"
#include "CompoundDocFilterFields.h"
#include "CompoundDocFormats.h"
#include "CompoundDocImport.h"
#include "CompoundDocSettings.h"
#include "CompoundFileBuilder.h"
#include "ExcelWorkbookBuilder.h"
#include "FieldIdentifiers.h"
#include "FuzzBytesAsset.h"
#include "FuzzCompoundDocAsset.h"
#include "MemoryOptions.h"
#include "OfficeBenchCorpora.h"
#include "PropertySetBuilder.h"
#include "PropertySets.h"
#include "ReaderBesideProgram.h"
#include "TestPaths.h"
#include "WordDocumentBuilder.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

namespace fs = std::filesystem;
namespace ps = propertyset;

constexpr unsigned kFilesPerKind = 100;
constexpr size_t kDocumentCharacters = 100 * 1024;
constexpr u16 kRows = 1000;
constexpr u16 kSharedStrings = 200;
constexpr int kRounds = 5;

CompoundNode summaryOf(unsigned i) {
  return compoundStream(u"\x0005SummaryInformation",
                        ps::stream({{SST_FMTID_SummaryInformation,
                                     {{1, ps::codePage(1252)},
                                      {2, ps::string8("Report " + std::to_string(i) + '\0')},
                                      {4, ps::string8(std::string("J. Doe\0", 7))}}}}));
}

std::string wordDocument(unsigned i) {
  WordDocument document;
  document.pieces.push_back({officeBenchParagraphs(i, kDocumentCharacters), true});
  const WordStreams streams = buildWordStreams(document);
  return CompoundFileBuilder().build({compoundStream(u"WordDocument", streams.document),
                                      compoundStream(streams.tableName, streams.table), summaryOf(i)});
}

std::string workbook(unsigned i) {
  return CompoundFileBuilder().build(
      {compoundStream(u"Workbook", buildExcelStream(officeBenchWorkbook(i, kRows, kSharedStrings)).bytes),
       summaryOf(i)});
}

std::vector<std::string> corpus(const char* kind, std::string (*make)(unsigned)) {
  const fs::path folder = catalogBenchFolder() / "compound_document_text_corpus";
  fs::create_directories(folder);
  std::vector<std::string> files;
  for (unsigned i = 0; i < kFilesPerKind; ++i) {
    const fs::path path = folder / (std::string(kind) + std::to_string(i) + "." + kind);
    std::ofstream(path, std::ios::binary) << make(i);
    files.push_back(path.string());
  }
  return files;
}

// The filter with its text limits off, reading every field of its table
// but the thumbnail.
class CTextFilter {
 public:
  CTextFilter() : m_filter(new CCompoundDocImport) {
    for (const _GUID* option : {&ID_WordLimitText, &ID_ExcelLimitText}) m_options.setOptionIntegerValue(*option, 0);
    m_filter->initialize(&m_host, &m_options);
    m_fields = fieldsWithoutThumbnail(m_filter);
  }
  ~CTextFilter() { m_filter->ExternalRelease(); }
  CTextFilter(const CTextFilter&) = delete;
  CTextFilter& operator=(const CTextFilter&) = delete;

  // The characters of the text and the title of the file as row `row`; 0
  // when the title is missing.
  size_t read(const std::string& path, unsigned row) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CBytesStream stream(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    CCompoundDocAsset asset(&stream, row);
    CInterfacePtr<IAssetInformation> info;
    CMemoryAssetInformation::newObject(m_fields, &info);
    if (m_filter->readAssetInformation(&asset, row, info) != kcomSuccess) return 0;
    const size_t title = length(info, g_fidTitle);
    return title ? title + length(info, g_fidDocumentText) : 0;
  }

 private:
  static size_t length(IAssetInformation* info, const _GUID& field) {
    unsigned short* units = nullptr;
    if (info->getFieldStringValue(field, &units) != kcomSuccess || !units) return 0;
    const size_t count = CXString(units).length();
    uStringDispose(units);
    return count;
  }

  CKeptHost m_host;
  CMemoryOptions m_options;
  CCompoundDocImport* const m_filter;
  CStdSet<_GUID> m_fields;
};

void BM_CompoundDocumentText(benchmark::State& state) {
  if (!benchComponentsStarted(COMPOUND_DOCUMENT_TEXT_BENCH_COMPONENTS_MODULE)) {
    return state.SkipWithError("the component framework did not start");
  }
  uerSetMode(kuerModeSilent);
  CTextFilter filter;
  const std::vector<std::string> documents = corpus("doc", wordDocument), workbooks = corpus("xls", workbook);
  tReaderBesideProgram word, excel;
  for (auto _ : state) {
    word = readerBesideProgram(
        documents, [&](const std::string& file) { return filter.read(file, kCompDocRowWord); }, "catdoc -w",
        documents.size() * kDocumentCharacters / 2, kRounds);
    if (!word.problem.empty()) return state.SkipWithError(word.problem.c_str());
    // Every row's texts hold at least three dozen characters.
    excel = readerBesideProgram(
        workbooks, [&](const std::string& file) { return filter.read(file, kCompDocRowExcel); }, "xls2csv",
        workbooks.size() * kRows * 36, kRounds);
    if (!excel.problem.empty()) return state.SkipWithError(excel.problem.c_str());
  }
  state.counters["filter docs/s"] = word.reader;
  state.counters["catdoc docs/s"] = word.program;
  state.counters["doc ratio"] = word.reader / word.program;
  state.counters["filter workbooks/s"] = excel.reader;
  state.counters["xls2csv workbooks/s"] = excel.program;
  state.counters["workbook ratio"] = excel.reader / excel.program;
  const double filterSeconds = kFilesPerKind / word.reader + kFilesPerKind / excel.reader;
  const double programSeconds = kFilesPerKind / word.program + kFilesPerKind / excel.program;
  state.counters["ratio"] = programSeconds / filterSeconds;
}
BENCHMARK(BM_CompoundDocumentText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

// The HTML parser reading the title, meta values and page text of 200
// generated pages (the parser tests' generator, about 23 KB each) held in
// memory, in MB/s of page bytes; beside it, in the same run, libxml2's
// HTML parser building its tree over the same bytes in process
// (htmlReadMemory, linked by this benchmark only), and html2text turning
// the same pages, written once into a folder, into text as one process.

#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "GeneratedPages.h"
#include "HTML_Parser.h"
#include "MemoryPageAsset.h"
#include "TestPaths.h"

namespace {

const std::vector<std::string>& pages() {
  static const std::vector<std::string> corpus = generated_pages::corpus(200, 300);
  return corpus;
}

int64_t corpusBytes() {
  int64_t bytes = 0;
  for (const std::string& page : pages()) bytes += int64_t(page.size());
  return bytes;
}

void BM_HtmlParser(benchmark::State& state) {
  tHTMLSetupValues settings;
  size_t textUnits = 0;
  for (auto _ : state) {
    for (const std::string& bytes : pages()) {
      CMemoryPageAsset page(bytes);
      CMetadataStrings strings(kHTMLStringCount, 1);
      u8 charset[kHTMLCharsetBufferBytes] = {};
      if (!CHTML_Parser().parseHTML(&page, 0, settings, &strings, charset, nullptr)) {
        state.SkipWithError("a page did not parse");
        return;
      }
      void* text = nullptr;
      if (strings.getIndStringPtr(kHTMLPageText, &text))
        textUnits += std::char_traits<char16_t>::length(static_cast<char16_t*>(text));
    }
  }
  benchmark::DoNotOptimize(textUnits);
  state.SetBytesProcessed(state.iterations() * corpusBytes());
}

void BM_Libxml2HtmlTree(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& page : pages()) {
      htmlDocPtr document = htmlReadMemory(page.data(), int(page.size()), "page.html", "utf-8",
                                           HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
      if (!document) {
        state.SkipWithError("libxml2 did not parse a page");
        return;
      }
      xmlFreeDoc(document);
    }
  }
  state.SetBytesProcessed(state.iterations() * corpusBytes());
}

void BM_Html2textProcess(benchmark::State& state) {
  const std::filesystem::path folder = catalogBenchFolder() / "html-parser-bench-pages";
  std::filesystem::create_directories(folder);
  std::string command = std::string(HTML2TEXT_PROGRAM) + " -nobs";
  for (size_t i = 0; i < pages().size(); ++i) {
    const std::filesystem::path path = folder / ("page" + std::to_string(i) + ".html");
    std::ofstream(path, std::ios::binary) << pages()[i];
    command += " '" + path.string() + "'";
  }
  command += " > /dev/null";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("html2text failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::filesystem::remove_all(folder);
  state.SetBytesProcessed(state.iterations() * corpusBytes());
}

BENCHMARK(BM_HtmlParser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libxml2HtmlTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Html2textProcess)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();

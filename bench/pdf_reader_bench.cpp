// The document reader listing the pages of a 2,000-page document of about
// 100 MB and resolving the attributes every page inherits (media box, crop
// box, rotation, user unit), beside poppler (libpoppler-cpp) loading the
// same file and reading every page's media box. The file is made once per
// run by the tests' PDF writer in the benchmark folder: a root with the
// media box, 20 middle nodes with crop boxes, 100 pages under each with a
// rotation on every third, and a content stream of 50 KB per page, so
// that both readers find the pages across the whole file. Each iteration
// opens the file anew; pages/s counts the pages whose attributes were
// read.

#include <benchmark/benchmark.h>

#include <poppler-document.h>
#include <poppler-page.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchComponents.h"
#include "BenchFolder.h"
#include "PDFDoc.h"
#include "PdfFileWriter.h"
#include "TestFileAsset.h"
#include "TestPaths.h"

namespace {

constexpr int kMiddleNodes = 20;
constexpr int kPagesPerNode = 100;
constexpr int kPages = kMiddleNodes * kPagesPerNode;
constexpr size_t kContentSize = 50 * 1024;

// The document's path; written on the first call.
const std::string& documentPath() {
  static const std::string path = [] {
    PdfFileWriter writer;
    writer.add("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int node = 0; node < kMiddleNodes; ++node) kids += std::to_string(3 + node) + " 0 R ";
    writer.add("<< /Type /Pages /Count " + std::to_string(kPages) + " /MediaBox [0 0 612 792] /Kids [" + kids + "] >>");
    const int firstPage = 3 + kMiddleNodes;
    for (int node = 0; node < kMiddleNodes; ++node) {
      std::string pages;
      for (int i = 0; i < kPagesPerNode; ++i)
        pages += std::to_string(firstPage + 2 * (node * kPagesPerNode + i)) + " 0 R ";
      writer.add("<< /Type /Pages /Parent 2 0 R /Count " + std::to_string(kPagesPerNode) +
                 " /CropBox [10 10 600 780] /Kids [" + pages + "] >>");
    }
    const std::string content(kContentSize, ' ');
    for (int page = 0; page < kPages; ++page) {
      const int parent = 3 + page / kPagesPerNode;
      writer.add("<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /Contents " +
                 std::to_string(firstPage + 2 * page + 1) + " 0 R" + (page % 3 ? "" : " /Rotate 90") + " >>");
      writer.add(PdfFileWriter::stream("", content));
    }
    const std::string file = (catalogBenchFolder() / "pdf_reader_bench.pdf").string();
    std::ofstream(file, std::ios::binary) << writer.bytes(1);
    return file;
  }();
  return path;
}

void BM_ReaderPagesAndAttributes(benchmark::State& state) {
  if (!benchComponentsStarted(PDF_READER_BENCH_COMPONENTS_MODULE)) {
    state.SkipWithError("the component framework did not start");
    return;
  }
  CTestFileAsset asset(documentPath());
  for (auto _ : state) {
    CPDFDoc* doc = new CPDFDoc;
    unsigned pages = 0, read = 0;
    if (doc->initialize(&asset, 0) && doc->getNumPages(&pages)) {
      for (unsigned i = 0; i < pages; ++i) {
        tPDFObjID page = 0;
        CPDFInheritableInfo info;
        if (doc->getIndPageID(i, &page) && doc->getInheritableInfo(page, &info) && info.m_cropBoxGiven) ++read;
      }
    }
    doc->ExternalRelease();
    if (read != unsigned(kPages)) {
      state.SkipWithError("the reader did not read every page's attributes");
      return;
    }
  }
  state.counters["pages/s"] = benchmark::Counter(double(kPages), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PopplerPagesAndMediaBoxes(benchmark::State& state) {
  const std::string& path = documentPath();
  for (auto _ : state) {
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
    int read = 0;
    for (int i = 0; doc && i < doc->pages(); ++i) {
      std::unique_ptr<poppler::page> page(doc->create_page(i));
      if (page && page->page_rect(poppler::media_box).width() > 0) ++read;
    }
    if (read != kPages) {
      state.SkipWithError("poppler did not read every page's media box");
      return;
    }
  }
  state.counters["pages/s"] = benchmark::Counter(double(kPages), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// Run with --benchmark_repetitions and
// --benchmark_enable_random_interleaving, so that both see the same load of
// the shared machine.
BENCHMARK(BM_ReaderPagesAndAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PopplerPagesAndMediaBoxes)->Unit(benchmark::kMillisecond);

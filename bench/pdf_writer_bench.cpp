// The PDF writer over the 2,000-page document of the reader's benchmark
// (PdfBenchDocument.h): a one-page document of each page, and the whole
// document as one merged document, each written into memory, beside libqpdf
// (libqpdf-dev, for this benchmark only) adding the page, or every page, to
// a new QPDF through QPDFPageDocumentHelper and writing it with QPDFWriter
// to memory. Both open the source once, outside the timed loop; pages/s
// counts the pages written.

#include <benchmark/benchmark.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>
#include <string>

#include "BenchComponents.h"
#include "CInterfacePtr.h"
#include "PDFWriter.h"
#include "PdfBenchDocument.h"
#include "TestFileAsset.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"

namespace {

// A writer over the document, opened once.
class BenchWriter {
 public:
  BenchWriter() : m_asset(pdfBenchDocumentPath()), m_writer(new CPDFWriter) {
    m_opened = m_writer->initialize(&m_asset, 0) == 1;
  }
  ~BenchWriter() { m_writer->ExternalRelease(); }
  BenchWriter(const BenchWriter&) = delete;
  BenchWriter& operator=(const BenchWriter&) = delete;

  bool opened() const { return m_opened; }
  CPDFWriter* get() const { return m_writer; }
  CTestFileAsset& asset() { return m_asset; }

 private:
  CTestFileAsset m_asset;
  CPDFWriter* m_writer;
  bool m_opened = false;
};

u64 sizeOf(IDataStream* stream) {
  u64 size = 0;
  stream->getSize(&size);
  return size;
}

// A writer over the document once the framework has started; null, the
// benchmark skipped, when either fails.
std::unique_ptr<BenchWriter> openedWriter(benchmark::State& state) {
  if (!benchComponentsStarted(PDF_WRITER_BENCH_COMPONENTS_MODULE)) {
    state.SkipWithError("the component framework did not start");
    return nullptr;
  }
  auto writer = std::make_unique<BenchWriter>();
  if (writer->opened()) return writer;
  state.SkipWithError("the writer did not open the document");
  return nullptr;
}

void BM_WriterOnePageDocuments(benchmark::State& state) {
  const std::unique_ptr<BenchWriter> writer = openedWriter(state);
  if (!writer) return;
  for (auto _ : state) {
    for (unsigned i = 0; i < unsigned(kPdfBenchPages); ++i) {
      tPDFObjID page = 0;
      CInterfacePtr<IDataStream> out;
      if (!writer->get()->getIndPageID(i, &page) || createMemoryStreamInstance(&out) != 0 ||
          !writer->get()->writePage(page, out) || sizeOf(out) < kPdfBenchContentSize) {
        state.SkipWithError("the writer did not write a page");
        return;
      }
    }
  }
  state.counters["pages/s"] = benchmark::Counter(double(kPdfBenchPages), benchmark::Counter::kIsIterationInvariantRate);
}

// The pages [first, last) added to a new QPDF, written to memory; its
// size.
size_t qpdfWritten(std::vector<QPDFPageObjectHelper>::iterator first, std::vector<QPDFPageObjectHelper>::iterator last) {
  QPDF out;
  out.emptyPDF();
  QPDFPageDocumentHelper pages(out);
  for (auto page = first; page != last; ++page) pages.addPage(*page, false);
  QPDFWriter writer(out);
  // Stream data passes as it is, as the PDF writer passes it.
  writer.setCompressStreams(false);
  writer.setDecodeLevel(qpdf_dl_none);
  writer.setOutputMemory();
  writer.write();
  return writer.getBufferSharedPointer()->getSize();
}

void BM_QpdfOnePageDocuments(benchmark::State& state) {
  QPDF source;
  source.processFile(pdfBenchDocumentPath().c_str());
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(source).getAllPages();
  for (auto _ : state) {
    for (auto page = pages.begin(); page != pages.end(); ++page) {
      if (qpdfWritten(page, page + 1) < kPdfBenchContentSize) {
        state.SkipWithError("libqpdf did not write a page");
        return;
      }
    }
  }
  state.counters["pages/s"] = benchmark::Counter(double(pages.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_WriterMerged(benchmark::State& state) {
  const std::unique_ptr<BenchWriter> writer = openedWriter(state);
  if (!writer) return;
  for (auto _ : state) {
    CInterfacePtr<IDataStream> out;
    // The whole document followed by no page of the second.
    if (createMemoryStreamInstance(&out) != 0 || !writer->get()->appendPages(&writer->asset(), 1, 0, out) ||
        sizeOf(out) < kPdfBenchPages * kPdfBenchContentSize) {
      state.SkipWithError("the writer did not merge the document");
      return;
    }
  }
  state.counters["pages/s"] = benchmark::Counter(double(kPdfBenchPages), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_QpdfMerged(benchmark::State& state) {
  QPDF source;
  source.processFile(pdfBenchDocumentPath().c_str());
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(source).getAllPages();
  for (auto _ : state) {
    if (qpdfWritten(pages.begin(), pages.end()) < kPdfBenchPages * kPdfBenchContentSize) {
      state.SkipWithError("libqpdf did not merge the document");
      return;
    }
  }
  state.counters["pages/s"] = benchmark::Counter(double(pages.size()), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// Run with --benchmark_repetitions and
// --benchmark_enable_random_interleaving, so that both see the same load of
// the shared machine.
BENCHMARK(BM_WriterOnePageDocuments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QpdfOnePageDocuments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriterMerged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QpdfMerged)->Unit(benchmark::kMillisecond);

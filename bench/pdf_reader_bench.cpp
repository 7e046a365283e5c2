// The document reader listing the pages of a 2,000-page document of about
// 100 MB (PdfBenchDocument.h) and resolving the attributes every page
// inherits (media box, crop box, rotation, user unit), beside poppler
// (libpoppler-cpp) loading the same file and reading every page's media
// box. Each iteration opens the file anew; pages/s counts the pages whose
// attributes were read.
//
// Then every object: the same document rewritten by libqpdf (libqpdf-dev,
// for this benchmark only) once with a classic table and once with object
// and cross-reference streams, its streams left as they are. The reader
// opens each, parses every object's dictionary and reads every stream's
// filtered bytes; libqpdf processes the file, lists every object, reads
// the keys of each dictionary and the filtered data of each stream. And
// the opening alone: the reader's initialize (cross-reference sections and
// the page list) and its first step (the sections alone) beside
// QPDF::processFile (the sections), and beside processFile with
// getAllPages (the sections and the page list). objects/s
// counts the objects of the file.
//
// Then the image reader's page walk: opening a second form of the
// document, whose pages each place an image and use a font, and getInfo
// listing every page's image and the fonts, beside poppler-utils'
// "pdfimages -list" and "pdffonts" on the same file as processes, timed
// from start to exit; pages/s counts the pages walked.

#include <benchmark/benchmark.h>

#include <poppler-document.h>
#include <poppler-page.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchComponents.h"
#include "BenchFolder.h"
#include "PDFDoc.h"
#include "PDFReader.h"
#include "PdfBenchDocument.h"
#include "TestFileAsset.h"
#include "TestPaths.h"

namespace {

constexpr int kPages = kPdfBenchPages;

const std::string& documentPath() { return pdfBenchDocumentPath(); }
const std::string& resourcesDocumentPath() { return pdfBenchResourcesDocumentPath(); }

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

// The document rewritten by libqpdf, with object streams or without.
const std::string& rewrittenPath(bool objectStreams) {
  static const auto write = [](bool streams) {
    const std::string path =
        (catalogBenchFolder() / (streams ? "pdf_reader_bench_streams.pdf" : "pdf_reader_bench_classic.pdf")).string();
    QPDF source;
    source.processFile(documentPath().c_str());
    QPDFWriter writer(source, path.c_str());
    writer.setCompressStreams(false);
    writer.setObjectStreamMode(streams ? qpdf_o_generate : qpdf_o_disable);
    writer.write();
    return path;
  };
  static const std::string classic = write(false), streams = write(true);
  return objectStreams ? streams : classic;
}

int ignoreKey(const CPDFText&, CPDFDoc*, void*, bool*) { return 1; }

// Every object's dictionary and every stream's bytes; the objects read.
unsigned readEveryObject(CPDFDoc* doc) {
  u32 count = 0, read = 0;
  doc->m_xrefList.countEntries(&count);
  for (u32 number = 1; number < count; ++number) {
    const CXRefEntry& entry = doc->m_xrefList[number];
    if (entry.m_type == 'f') continue;
    const tPDFObjID id = pdfMakeObjID(number, entry.m_type == 'n' ? entry.m_generation : 0);
    {
      CPDFDocLock lock(doc->getLock());
      int dictionary = 0;
      if (!doc->gotoObject(id) || !doc->startsWith("<<", 0, &dictionary)) continue;
      if (dictionary && !doc->parseDictionary(ignoreKey, nullptr)) continue;
    }
    CPDFStream stream;
    doc->readStream(id, &stream);
    ++read;
  }
  return read;
}

u32 objectCount(bool objectStreams) {
  QPDF pdf;
  pdf.processFile(rewrittenPath(objectStreams).c_str());
  return u32(pdf.getAllObjects().size());
}

void BM_ReaderEveryObject(benchmark::State& state) {
  if (!benchComponentsStarted(PDF_READER_BENCH_COMPONENTS_MODULE)) {
    state.SkipWithError("the component framework did not start");
    return;
  }
  const bool streams = state.range(0) != 0;
  CTestFileAsset asset(rewrittenPath(streams));
  unsigned read = 0;
  for (auto _ : state) {
    CPDFDoc* doc = new CPDFDoc;
    read = doc->initialize(&asset, 0) ? readEveryObject(doc) : 0;
    doc->ExternalRelease();
  }
  if (read < objectCount(streams)) state.SkipWithError("the reader did not read every object");
  state.counters["objects/s"] = benchmark::Counter(double(read), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_QpdfEveryObject(benchmark::State& state) {
  const std::string& path = rewrittenPath(state.range(0) != 0);
  size_t read = 0;
  for (auto _ : state) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    read = 0;
    for (QPDFObjectHandle& object : pdf.getAllObjects()) {
      if (object.isStream()) {
        benchmark::DoNotOptimize(object.getStreamData(qpdf_dl_generalized));
        benchmark::DoNotOptimize(object.getDict().getKeys());
      } else if (object.isDictionary()) {
        benchmark::DoNotOptimize(object.getKeys());
      }
      ++read;
    }
  }
  state.counters["objects/s"] = benchmark::Counter(double(read), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReaderOpening(benchmark::State& state) {
  if (!benchComponentsStarted(PDF_READER_BENCH_COMPONENTS_MODULE)) {
    state.SkipWithError("the component framework did not start");
    return;
  }
  CTestFileAsset asset(rewrittenPath(state.range(0) != 0));
  for (auto _ : state) {
    CPDFDoc* doc = new CPDFDoc;
    const int opened = doc->initialize(&asset, 0);
    doc->ExternalRelease();
    if (!opened) {
      state.SkipWithError("the reader did not open the file");
      return;
    }
  }
}

// The opening's first step alone: the header, the cross-reference sections
// and the trailers, which is what QPDF::processFile reads.
class CSectionsReader : public CPDFDoc {
 public:
  using CPDFDoc::readSections;
};

void BM_ReaderSections(benchmark::State& state) {
  if (!benchComponentsStarted(PDF_READER_BENCH_COMPONENTS_MODULE)) {
    state.SkipWithError("the component framework did not start");
    return;
  }
  CTestFileAsset asset(rewrittenPath(state.range(0) != 0));
  for (auto _ : state) {
    CSectionsReader* doc = new CSectionsReader;
    const int read = doc->readSections(&asset, 0);
    u32 entries = 0;
    doc->m_xrefList.countEntries(&entries);
    doc->ExternalRelease();
    if (!read || entries <= u32(2 * kPages)) {
      state.SkipWithError("the reader did not read the sections");
      return;
    }
  }
}

// Argument 2 and 3: the sections and the page list, as the reader's
// opening builds it.
void BM_QpdfOpening(benchmark::State& state) {
  const std::string& path = rewrittenPath(state.range(0) % 2 != 0);
  const bool pages = state.range(0) >= 2;
  for (auto _ : state) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    benchmark::DoNotOptimize(pdf.getRoot());
    if (pages && pdf.getAllPages().size() != size_t(kPages)) {
      state.SkipWithError("libqpdf did not list every page");
      return;
    }
  }
}

// Opening and the page walk of every page: document information, the
// distinct fonts and the images each page places.
void BM_ReaderInfoWithImagesAndFonts(benchmark::State& state) {
  if (!benchComponentsStarted(PDF_READER_BENCH_COMPONENTS_MODULE)) {
    state.SkipWithError("the component framework did not start");
    return;
  }
  CTestFileAsset asset(resourcesDocumentPath());
  for (auto _ : state) {
    CPDFReader* reader = new CPDFReader;
    CTypeSpecificRec record;
    CPDFImageList images;
    const int read = reader->initialize(&asset, 0) && reader->getInfo(0, &record, &images);
    reader->ExternalRelease();
    if (!read || images.count != kPages || record.m_fontCount != kPdfBenchMiddleNodes) {
      state.SkipWithError("the reader did not list every page's image and the fonts");
      return;
    }
  }
  state.counters["pages/s"] = benchmark::Counter(double(kPages), benchmark::Counter::kIsIterationInvariantRate);
}

// "pdfimages -list" and "pdffonts" of poppler-utils on the same file, one
// process after the other, each from its start to its exit.
void BM_PdfimagesListAndPdffonts(benchmark::State& state) {
  const std::string file = "'" + resourcesDocumentPath() + "'";
  const std::string commands[] = {std::string("'") + PDFIMAGES_PROGRAM + "' -list " + file + " > /dev/null 2>&1",
                                  std::string("'") + PDFFONTS_PROGRAM + "' " + file + " > /dev/null 2>&1"};
  for (auto _ : state) {
    for (const std::string& command : commands) {
      if (std::system(command.c_str()) != 0) {
        state.SkipWithError("a poppler tool failed");
        return;
      }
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
// Argument 0: the classic table; 1: object and cross-reference streams.
BENCHMARK(BM_ReaderEveryObject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QpdfEveryObject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderSections)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderOpening)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QpdfOpening)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
// Wall time: the tools are processes of their own.
BENCHMARK(BM_ReaderInfoWithImagesAndFonts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PdfimagesListAndPdffonts)->Unit(benchmark::kMillisecond)->UseRealTime();

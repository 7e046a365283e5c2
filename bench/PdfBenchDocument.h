// The 2,000-page documents of about 100 MB that the PDF benchmarks read and
// write, made once per run by the tests' PDF writer in the benchmark
// folder: a root with the media box, 20 middle nodes with crop boxes, 100
// pages under each with a rotation on every third, and a content stream of
// 50 KB per page, so that every reader finds the pages across the whole
// file. In the second form every page also places an image of its own with
// "/Im1 Do" at the head of its content and uses the font of its middle node
// (20 fonts, their names with subset tags).

#ifndef BENCH_PDF_BENCH_DOCUMENT_H
#define BENCH_PDF_BENCH_DOCUMENT_H

#include <fstream>
#include <string>

#include "BenchFolder.h"
#include "PdfFileWriter.h"

constexpr int kPdfBenchMiddleNodes = 20;
constexpr int kPdfBenchPagesPerNode = 100;
constexpr int kPdfBenchPages = kPdfBenchMiddleNodes * kPdfBenchPagesPerNode;
constexpr size_t kPdfBenchContentSize = 50 * 1024;

inline std::string writePdfBenchDocument(bool resources) {
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int node = 0; node < kPdfBenchMiddleNodes; ++node) kids += std::to_string(3 + node) + " 0 R ";
  writer.add("<< /Type /Pages /Count " + std::to_string(kPdfBenchPages) + " /MediaBox [0 0 612 792] /Kids [" + kids +
             "] >>");
  const int firstPage = 3 + kPdfBenchMiddleNodes;
  for (int node = 0; node < kPdfBenchMiddleNodes; ++node) {
    std::string pages;
    for (int i = 0; i < kPdfBenchPagesPerNode; ++i)
      pages += std::to_string(firstPage + 2 * (node * kPdfBenchPagesPerNode + i)) + " 0 R ";
    writer.add("<< /Type /Pages /Parent 2 0 R /Count " + std::to_string(kPdfBenchPagesPerNode) +
               " /CropBox [10 10 600 780] /Kids [" + pages + "] >>");
  }
  // Behind the pages and their contents: each page's image, then the fonts.
  const int firstImage = firstPage + 2 * kPdfBenchPages, firstFont = firstImage + kPdfBenchPages;
  std::string content = resources ? "q 10 0 0 10 0 0 cm /Im1 Do Q BT /F1 12 Tf (text) Tj ET" : "";
  content.resize(kPdfBenchContentSize, ' ');
  for (int page = 0; page < kPdfBenchPages; ++page) {
    const int parent = 3 + page / kPdfBenchPagesPerNode;
    const std::string used = " /Resources << /XObject << /Im1 " + std::to_string(firstImage + page) +
                             " 0 R >> /Font << /F1 " + std::to_string(firstFont + page / kPdfBenchPagesPerNode) +
                             " 0 R >> >>";
    writer.add("<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /Contents " +
               std::to_string(firstPage + 2 * page + 1) + " 0 R" + (page % 3 ? "" : " /Rotate 90") +
               (resources ? used : "") + " >>");
    writer.add(PdfFileWriter::stream("", content));
  }
  if (resources) {
    for (int page = 0; page < kPdfBenchPages; ++page)
      writer.add(PdfFileWriter::stream(
          "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "\x80"));
    for (int node = 0; node < kPdfBenchMiddleNodes; ++node)
      writer.add("<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Font" + std::to_string(node) + " >>");
  }
  const std::string file =
      (catalogBenchFolder() / (resources ? "pdf_reader_bench_resources.pdf" : "pdf_reader_bench.pdf")).string();
  std::ofstream(file, std::ios::binary) << writer.bytes(1);
  return file;
}

// The documents' paths; each written on the first call.
inline const std::string& pdfBenchDocumentPath() {
  static const std::string path = writePdfBenchDocument(false);
  return path;
}

inline const std::string& pdfBenchResourcesDocumentPath() {
  static const std::string path = writePdfBenchDocument(true);
  return path;
}

#endif  // BENCH_PDF_BENCH_DOCUMENT_H

// What the document reader's tests share: a PDF file laid out byte for byte
// by the test (numbered objects, a classic cross-reference section with
// their offsets, a trailer, incremental updates), and a document opened
// over a file of the test's folder.

#ifndef PDF_STORE_TESTS_PDF_FILE_WRITER_H
#define PDF_STORE_TESTS_PDF_FILE_WRITER_H

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PDFDoc.h"
#include "TestFileAsset.h"

class PdfFileWriter {
 public:
  // Adds the next object (numbers count from 1) and returns its number.
  int add(const std::string& body) {
    m_bodies.push_back(body);
    return int(m_bodies.size());
  }
  // Replaces the body of object `number`.
  void set(int number, const std::string& body) { m_bodies.at(number - 1) = body; }
  // Lists object `number` as free in the cross-reference section.
  void makeFree(int number) { m_free.insert(number); }

  // A stream object's body: `dict` (without delimiters) with its Length.
  static std::string stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  }

  // The whole file; the trailer names `root` and holds `trailerExtra`.
  std::string bytes(int root, const std::string& trailerExtra = "") const {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < m_bodies.size(); ++i) {
      offsets.push_back(out.size());
      if (!m_free.count(int(i + 1))) out += std::to_string(i + 1) + " 0 obj\n" + m_bodies[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(m_bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t i = 0; i < offsets.size(); ++i) out += entry(m_free.count(int(i + 1)) ? 0 : offsets[i], m_free.count(int(i + 1)));
    out += "trailer\n<< /Size " + std::to_string(m_bodies.size() + 1) + " /Root " + std::to_string(root) + " 0 R " +
           trailerExtra + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
  }

  // `base` with an incremental update that (re)defines `objects`; the new
  // trailer names `root` and has Size `size`.
  static std::string update(const std::string& base, const std::map<int, std::string>& objects, int size, int root) {
    const size_t marker = base.rfind("startxref");
    const long previous = std::strtol(base.c_str() + marker + 9, nullptr, 10);
    std::string out = base;
    std::string section = "xref\n";
    for (const auto& [number, body] : objects) {
      section += std::to_string(number) + " 1\n" + entry(out.size(), false);
      out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    const size_t xref = out.size();
    return out + section + "trailer\n<< /Size " + std::to_string(size) + " /Root " + std::to_string(root) +
           " 0 R /Prev " + std::to_string(previous) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  }

 private:
  static std::string entry(size_t offset, bool free) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu %05d %c \n", offset, free ? 1 : 0, free ? 'f' : 'n');
    return line;
  }

  std::vector<std::string> m_bodies;
  std::set<int> m_free;
};

// A document over the file `path`, released when the test ends.
class OpenedPdf {
 public:
  explicit OpenedPdf(const std::string& path) : m_asset(path), m_doc(new CPDFDoc) {
    m_opened = m_doc->initialize(&m_asset, 0);
  }
  ~OpenedPdf() { m_doc->ExternalRelease(); }
  OpenedPdf(const OpenedPdf&) = delete;
  OpenedPdf& operator=(const OpenedPdf&) = delete;

  bool opened() const { return m_opened == 1; }
  CPDFDoc* operator->() const { return m_doc; }
  CPDFDoc* get() const { return m_doc; }

 private:
  CTestFileAsset m_asset;
  CPDFDoc* m_doc;
  int m_opened = 0;
};

#endif  // PDF_STORE_TESTS_PDF_FILE_WRITER_H

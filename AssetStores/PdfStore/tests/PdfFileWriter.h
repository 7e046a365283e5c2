// What the document reader's tests share: a PDF file laid out byte for byte
// by the test (numbered objects, a classic cross-reference section with
// their offsets, a trailer, incremental updates), and a document opened
// over a file of the test's folder.

#ifndef PDF_STORE_TESTS_PDF_FILE_WRITER_H
#define PDF_STORE_TESTS_PDF_FILE_WRITER_H

#include <cstdio>
#include <functional>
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

  // An object stream's body holding `objects` (number, value) in order.
  static std::string objectStream(const std::vector<std::pair<int, std::string>>& objects) {
    std::string header, values;
    for (const auto& [number, value] : objects) {
      header += std::to_string(number) + " " + std::to_string(values.size()) + " ";
      values += value + "\n";
    }
    return stream("/Type /ObjStm /N " + std::to_string(objects.size()) + " /First " + std::to_string(header.size()),
                  header + values);
  }

  // One entry of a cross-reference stream: type, second and third field.
  struct tXRefRow {
    unsigned type;
    unsigned second;
    unsigned third;
  };
  // `rows` packed big-endian by `widths` (a width of 0 leaves its field
  // out).
  static std::string xrefRows(const std::vector<tXRefRow>& rows, const std::vector<int>& widths) {
    std::string out;
    for (const tXRefRow& row : rows) {
      const unsigned fields[] = {row.type, row.second, row.third};
      for (size_t f = 0; f < widths.size() && f < 3; ++f)
        for (int b = widths[f] - 1; b >= 0; --b) out += char((fields[f] >> (8 * b)) & 0xFF);
    }
    return out;
  }

  // The file with a cross-reference stream (the next object number, with
  // an "obj" header unless `header` is false) in place of a table: entry 0
  // free, then `rows` for the objects (offsets in the argument; by default
  // each in use where it lies), its dictionary naming `root` and holding
  // `dictExtra`.
  std::string bytesWithXRefStream(
      int root, const std::vector<int>& widths = {1, 4, 2}, const std::string& dictExtra = "", bool header = true,
      const std::function<std::vector<tXRefRow>(const std::vector<size_t>&)>& rows = nullptr) const {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < m_bodies.size(); ++i) {
      offsets.push_back(out.size());
      out += std::to_string(i + 1) + " 0 obj\n" + m_bodies[i] + "\nendobj\n";
    }
    std::vector<tXRefRow> entries{{0, 0, 65535}};
    if (rows) {
      for (const tXRefRow& row : rows(offsets)) entries.push_back(row);
    } else {
      for (size_t offset : offsets) entries.push_back({1, unsigned(offset), 0});
    }
    std::string w;
    for (int width : widths) w += std::to_string(width) + " ";
    const size_t xref = out.size();
    const std::string number = std::to_string(m_bodies.size() + 1);
    if (header) out += number + " 0 obj\n";
    out += stream("/Type /XRef /Size " + number + " /W [" + w + "] /Root " + std::to_string(root) + " 0 R " + dictExtra,
                  xrefRows(entries, widths));
    if (header) out += "\nendobj\n";
    return out + "\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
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
  explicit OpenedPdf(const std::string& path, int mode = 0) : m_asset(path), m_doc(new CPDFDoc) {
    m_opened = m_doc->initialize(&m_asset, mode);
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

// What the image reader's tests share: a reader opened over a file of the
// test's folder, a one-page document laid out around a page body, and the
// UTF-8 form of the reader's texts.

#ifndef PDF_STORE_TESTS_PDF_READER_FIXTURE_H
#define PDF_STORE_TESTS_PDF_READER_FIXTURE_H

#include <string>
#include <vector>

#include "PDFReader.h"
#include "PdfFileWriter.h"
#include "TestFileAsset.h"
#include "TestFolder.h"

// A reader over the file `path` (mode 1 opens it for writing too),
// released when the test ends.
class OpenedReader {
 public:
  explicit OpenedReader(const std::string& path, int mode = 0) : m_asset(path), m_reader(new CPDFReader) {
    m_opened = m_reader->initialize(&m_asset, mode);
  }
  ~OpenedReader() { m_reader->ExternalRelease(); }
  OpenedReader(const OpenedReader&) = delete;
  OpenedReader& operator=(const OpenedReader&) = delete;

  bool opened() const { return m_opened == 1; }
  CPDFReader* operator->() const { return m_reader; }
  CPDFReader* get() const { return m_reader; }

 private:
  CTestFileAsset m_asset;
  CPDFReader* m_reader;
  int m_opened = 0;
};

// A reader over `bytes`, written into a file of a folder of its own.
class ReaderOfBytes {
 public:
  explicit ReaderOfBytes(const std::string& bytes) : m_reader(m_folder.writeFile("document.pdf", bytes)) {}

  bool opened() const { return m_reader.opened(); }
  CPDFReader* operator->() const { return m_reader.get(); }
  CPDFReader* get() const { return m_reader.get(); }

 private:
  TestFolder m_folder;
  OpenedReader m_reader;
};

// A document whose catalog is object 1, its page tree 2 and its one page
// 3 with `page` inside its dictionary; `objects` are 4 and up.
inline PdfFileWriter onePageDocument(const std::string& page, const std::vector<std::string>& objects = {}) {
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  writer.add("<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
  writer.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] " + page + " >>");
  for (const std::string& object : objects) writer.add(object);
  return writer;
}

// A one-by-one gray image.
inline std::string grayImage(const std::string& extra = "") {
  return PdfFileWriter::stream(
      "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray " + extra, "\x80");
}

// `text` in single quotes, for a shell command line.
inline std::string shellQuoted(const std::string& text) { return "'" + text + "'"; }

inline std::string utf8(const CXString& text) { return text.getUTF8String(); }

// The bytes of a stream.
inline std::string streamText(CPDFStream& stream) {
  const u32 size = stream.getSize();
  if (size == 0) return "";
  const unsigned char* data = stream.getDataPtr();
  std::string text(reinterpret_cast<const char*>(data), size);
  stream.releaseDataPtr();
  return text;
}

#endif  // PDF_STORE_TESTS_PDF_READER_FIXTURE_H

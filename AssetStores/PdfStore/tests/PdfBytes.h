// A PDF file laid out from the bodies of its objects (numbered from 1, the
// first one the catalog) with a classic cross-reference section, and the
// body of a stream object: what the cataloging runs and the seed corpora
// write, without the document reader behind the tests' PdfFileWriter.

#ifndef PDF_STORE_TESTS_PDF_BYTES_H
#define PDF_STORE_TESTS_PDF_BYTES_H

#include <cstdio>
#include <string>
#include <vector>

inline std::string pdfOfObjects(const std::vector<std::string>& objects) {
  std::string text = "%PDF-1.7\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(text.size());
    text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = text.size();
  text += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  char row[32];
  for (const size_t offset : offsets) {
    std::snprintf(row, sizeof row, "%010zu 00000 n \n", offset);
    text += row;
  }
  return text + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

inline std::string pdfStreamObject(const std::string& dictionary, const std::string& data) {
  return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A document of `count` pages, each drawing a square at a place of its own.
inline std::string pdfOfPages(int count) {
  std::string kids;
  for (int page = 0; page < count; ++page) kids += std::to_string(3 + page) + " 0 R ";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Count " + std::to_string(count) + " /Kids [" + kids + "] /MediaBox [0 0 60 40] >>"};
  for (int page = 0; page < count; ++page)
    objects.push_back("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(3 + count + page) + " 0 R >>");
  for (int page = 0; page < count; ++page)
    objects.push_back(pdfStreamObject("", "0 0 1 rg " + std::to_string(5 + 15 * page) + " 10 10 20 re f"));
  return pdfOfObjects(objects);
}

// A document of one page (object 3) placing image 4 (1 by 1 gray, with an
// XMP packet, object 6) as /Im1 and /Im3 and image 5 (2 by 1 RGB) as /Im2.
inline std::string pdfOfPlacedImages() {
  const std::string image = "/Type /XObject /Subtype /Image /BitsPerComponent 8 ";
  return pdfOfObjects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 60 40] >>",
       "<< /Type /Page /Parent 2 0 R /Resources << /XObject << /Im1 4 0 R /Im2 5 0 R /Im3 4 0 R >> >> >>",
       pdfStreamObject(image + "/Width 1 /Height 1 /ColorSpace /DeviceGray /Metadata 6 0 R", "\x80"),
       pdfStreamObject(image + "/Width 2 /Height 1 /ColorSpace /DeviceRGB", std::string("\xFF\x00\x00\x00\xFF\x00", 6)),
       pdfStreamObject("/Type /Metadata /Subtype /XML", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>")});
}

// A collection (a catalog with Collection and EmbeddedFiles) of one page
// embedding `members` (name, bytes) in this order.
inline std::string pdfCollection(const std::vector<std::pair<std::string, std::string>>& members) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /Collection << /Type /Collection >> /Names 4 0 R >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 60 40] >>", "<< /Type /Page /Parent 2 0 R >>",
      "<< /EmbeddedFiles 5 0 R >>", ""};
  std::string names;
  for (const auto& [name, bytes] : members) {
    const size_t fileObject = objects.size() + 1;
    names += "(" + name + ") " + std::to_string(fileObject) + " 0 R ";
    objects.push_back("<< /Type /Filespec /UF (" + name + ") /EF << /F " + std::to_string(fileObject + 1) +
                      " 0 R >> >>");
    objects.push_back(pdfStreamObject("/Type /EmbeddedFile", bytes));
  }
  objects[4] = "<< /Names [" + names + "] >>";
  return pdfOfObjects(objects);
}

#endif  // PDF_STORE_TESTS_PDF_BYTES_H

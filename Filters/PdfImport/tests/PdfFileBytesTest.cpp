// PDF files read whole for poppler: one copy shared while the documents
// of the same unchanged file hold it, a new one for a changed file, and
// no copy of what is too large, empty or no regular file (poppler then
// reads the file itself).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "PdfFileBytes.h"
#include "TestFolder.h"

namespace {

std::string textOf(const tPdfFileBytes& bytes) { return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>"; }

TEST(PdfFileBytes, DocumentsOfOneUnchangedFileShareOneCopy) {
  TestFolder folder;
  const std::string file = folder.writeFile("a.pdf", "%PDF-1.4 first");
  const tPdfFileBytes first = pdfFileBytes(file);
  ASSERT_TRUE(first);
  EXPECT_EQ("%PDF-1.4 first", textOf(first));
  EXPECT_EQ(first, pdfFileBytes(file)) << "the same copy while one is held";
  EXPECT_NE(first, pdfFileBytes(folder.writeFile("b.pdf", "%PDF-1.4 first"))) << "another file, another copy";

  // Another size is another file, even within the same second.
  folder.writeFile("a.pdf", "%PDF-1.4 changed");
  const tPdfFileBytes changed = pdfFileBytes(file);
  EXPECT_EQ("%PDF-1.4 changed", textOf(changed));
  EXPECT_EQ("%PDF-1.4 first", textOf(first)) << "a copy held stays as it was read";
}

TEST(PdfFileBytes, WhatIsNoFileOfAtMostTheBoundIsNotRead) {
  TestFolder folder;
  const std::string largest = folder.writeFile("largest.pdf", "");
  ASSERT_EQ(0, truncate(largest.c_str(), off_t(kPdfMostFileBytes)));
  EXPECT_TRUE(pdfFileBytes(largest)) << "a file of the bound itself is read";
  const std::string larger = folder.writeFile("larger.pdf", "");
  ASSERT_EQ(0, truncate(larger.c_str(), off_t(kPdfMostFileBytes + 1)));
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"larger than the bound", larger},
      {"empty", folder.writeFile("empty.pdf", "")},
      {"missing", folder.path("missing.pdf")},
      {"a folder", folder.path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(pdfFileBytes(c.path));
  }
}

}  // namespace

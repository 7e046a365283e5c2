// PDF files read whole for poppler: one copy shared while the documents
// of the same unchanged file hold it, a new one for a changed file, and
// no copy of what is too large, empty or no regular file (poppler then
// reads the file itself), nor more at once than the copies' bound.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

TEST(PdfFileBytes, CopiesHeldAtOnceStayWithinTheirBound) {
  TestFolder folder;
  std::vector<tPdfFileBytes> held;
  unsigned files = 0;
  const auto largestFile = [&] {
    const std::string file = folder.writeFile("f" + std::to_string(files++) + ".pdf", "");
    EXPECT_EQ(0, truncate(file.c_str(), off_t(kPdfMostFileBytes)));
    return file;
  };
  for (u64 taken = 0; taken + kPdfMostFileBytes <= kPdfMostHeldBytes; taken += kPdfMostFileBytes) {
    held.push_back(pdfFileBytes(largestFile()));
    ASSERT_TRUE(held.back());
  }
  const std::string beyond = largestFile();
  EXPECT_FALSE(pdfFileBytes(beyond)) << "a copy beyond the bound is left to poppler";
  EXPECT_EQ(held.front(), pdfFileBytes(folder.path("f0.pdf"))) << "a copy held is still shared";
  held.pop_back();
  EXPECT_TRUE(pdfFileBytes(beyond)) << "read once a copy has gone";
}

// The pages of one file open their documents on many threads at once:
// they share one copy, and threads opening as many files at once hold no
// more copies than the bound allows.
TEST(PdfFileBytes, ThreadsAskingAtOnceShareCopiesWithinTheBound) {
  constexpr unsigned kThreads = 8;
  TestFolder folder;
  std::vector<std::string> files;
  for (unsigned i = 0; i < kThreads; ++i) {
    files.push_back(folder.writeFile("t" + std::to_string(i) + ".pdf", ""));
    ASSERT_EQ(0, truncate(files.back().c_str(), off_t(kPdfMostFileBytes)));
  }
  const struct {
    const char* name;
    bool oneFile;
  } cases[] = {{"one file", true}, {"a file each", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tPdfFileBytes> copies(kThreads);
    std::latch start(kThreads);
    {
      std::vector<std::jthread> threads;
      for (unsigned i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
          start.arrive_and_wait();
          copies[i] = pdfFileBytes(files[c.oneFile ? 0 : i]);
        });
      }
    }
    std::set<const std::vector<char>*> distinct;
    for (const tPdfFileBytes& copy : copies) {
      if (copy) distinct.insert(copy.get());
    }
    if (c.oneFile) {
      EXPECT_EQ(1u, distinct.size());
      EXPECT_EQ(std::count(copies.begin(), copies.end(), copies[0]), long(kThreads));
    } else {
      EXPECT_EQ(kPdfMostHeldBytes / kPdfMostFileBytes, distinct.size());
    }
  }
}

}  // namespace

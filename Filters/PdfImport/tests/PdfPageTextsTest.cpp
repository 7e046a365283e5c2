// The handover of a document's page texts to its pages' records: each page
// taken once, only by the same file unchanged, and the kept texts bounded.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PdfPageTexts.h"
#include "TestFolder.h"
#include "osFileSpec.h"

namespace {

// Identities built here with the same path and size are equal, as the third value is fixed at 7,
// so a test can name its file again instead of keeping the identity.
tPdfFileIdentity fileNamed(const std::string& path, u64 size = 100) { return {path, size, 7}; }

// The damage text is left empty; a test that needs one sets it on the page before handing the
// pages to keep().
std::vector<tPdfPageText> pagesOf(std::vector<std::string> texts) {
  std::vector<tPdfPageText> pages;
  for (const std::string& text : texts) pages.push_back({CXString(text.c_str()), CXString()});
  return pages;
}

std::string textOf(const tPdfPageText& page) { return page.text.getUTF8String(); }

TEST(PdfPageTexts, EachPageIsTakenOnceAndOnlyByTheSameFile) {
  CPdfPageTexts texts;
  const tPdfFileIdentity file = fileNamed("/docs/a.pdf");
  std::vector<tPdfPageText> pages = pagesOf({"first", "second"});
  pages[1].damage = CXString("a damaged stream");
  texts.keep(file, std::move(pages));

  tPdfPageText page;
  // Each refused take changes one part of the identity, or only the page index, and must leave the
  // kept texts alone, since both pages are still taken below.
  EXPECT_FALSE(texts.take(fileNamed("/docs/a.pdf", 101), 0, &page)) << "a file that changed size is another";
  EXPECT_FALSE(texts.take({"/docs/a.pdf", 100, 8}, 0, &page)) << "a file modified since is another";
  EXPECT_FALSE(texts.take(fileNamed("/docs/b.pdf"), 0, &page));
  EXPECT_FALSE(texts.take(file, 2, &page)) << "no such page";

  // Page indexes count from 0, and the later page goes first to show that the order of taking is
  // free.
  ASSERT_TRUE(texts.take(file, 1, &page));
  EXPECT_EQ("second", textOf(page));
  EXPECT_EQ("a damaged stream", page.damage.getUTF8String());
  EXPECT_FALSE(texts.take(file, 1, &page)) << "a page is taken once";
  ASSERT_TRUE(texts.take(file, 0, &page));
  EXPECT_EQ("first", textOf(page));
  // The same variable still held the damage of the other page, so this also shows that take()
  // overwrites an empty damage text.
  EXPECT_TRUE(page.damage.isEmpty());
}

TEST(PdfPageTexts, TheDocumentReadAgainReplacesWhatItKept) {
  CPdfPageTexts texts;
  texts.keep(fileNamed("/docs/a.pdf", 100), pagesOf({"old one", "old two"}));
  texts.keep(fileNamed("/docs/a.pdf", 200), pagesOf({"new one"}));
  tPdfPageText page;
  // Index 1 existed only in the first reading, so a hit here would mean that the older texts
  // outlived the second keep().
  EXPECT_FALSE(texts.take(fileNamed("/docs/a.pdf", 100), 1, &page));
  ASSERT_TRUE(texts.take(fileNamed("/docs/a.pdf", 200), 0, &page));
  EXPECT_EQ("new one", textOf(page));
}

TEST(PdfPageTexts, DocumentsNeverTakenAreDroppedOldestFirst) {
  CPdfPageTexts texts;
  // The <= keeps one document more than the bound, so exactly one, the first, has to go.
  for (size_t index = 0; index <= kPdfMaxKeptDocuments; ++index)
    texts.keep(fileNamed("/docs/" + std::to_string(index) + ".pdf"), pagesOf({"page"}));
  tPdfPageText page;
  EXPECT_FALSE(texts.take(fileNamed("/docs/0.pdf"), 0, &page));
  // Document 1 is the oldest survivor; it would be missing if more than the one surplus document
  // were dropped.
  EXPECT_TRUE(texts.take(fileNamed("/docs/1.pdf"), 0, &page));
  EXPECT_TRUE(texts.take(fileNamed("/docs/" + std::to_string(kPdfMaxKeptDocuments) + ".pdf"), 0, &page));
}

TEST(PdfPageTexts, TextIsBoundedInUnits) {
  CPdfPageTexts texts;
  const std::string half(kPdfMaxKeptTextUnits / 2, 'x');
  // The two halves come to the bound at most, and the 8 units of the last page push the document
  // over it.
  texts.keep(fileNamed("/docs/huge.pdf"), pagesOf({half, half, "one more"}));
  tPdfPageText page;
  EXPECT_FALSE(texts.take(fileNamed("/docs/huge.pdf"), 2, &page)) << "larger than the bound alone: not kept";

  texts.keep(fileNamed("/docs/a.pdf"), pagesOf({half}));
  texts.keep(fileNamed("/docs/b.pdf"), pagesOf({half}));
  // The halves of a.pdf and b.pdf fit together, but 5 more units do not; dropping a.pdf alone
  // makes enough room, so b.pdf must stay.
  texts.keep(fileNamed("/docs/c.pdf"), pagesOf({"short"}));
  EXPECT_FALSE(texts.take(fileNamed("/docs/a.pdf"), 0, &page)) << "the oldest made room";
  EXPECT_TRUE(texts.take(fileNamed("/docs/b.pdf"), 0, &page));
  EXPECT_TRUE(texts.take(fileNamed("/docs/c.pdf"), 0, &page));
}

TEST(PdfPageTexts, FileIdentityFollowsTheFileOnDisk) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string path = folder.writeFile("a.pdf", "%PDF-1.4\n");
  tPdfFileIdentity before, after;
  ASSERT_TRUE(pdfFileIdentity(osFileSpec(path.c_str()), &before));
  EXPECT_EQ(path, before.path);
  EXPECT_EQ(9u, before.size);
  // The new content has 16 bytes instead of 9, so the identities differ by size even if both
  // writes get the same modification time.
  folder.writeFile("a.pdf", "%PDF-1.5\n% more\n");
  ASSERT_TRUE(pdfFileIdentity(osFileSpec(path.c_str()), &after));
  EXPECT_NE(before, after);
  EXPECT_FALSE(pdfFileIdentity(osFileSpec(folder.path("missing.pdf").c_str()), &after));
  EXPECT_FALSE(pdfFileIdentity(osFileSpec(folder.path().c_str()), &after)) << "a folder is no file";
}

}  // namespace

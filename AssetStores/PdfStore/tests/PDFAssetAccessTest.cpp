// The page access over real files: its label, type and extension, its
// one-page document (made once, in one temporary file, also for eight
// threads at once; checked by qpdf and rendered like the source page), its
// first bytes for the format tests (the signature without the document), the
// host's dates and services, sameness, the page key and identity, and a
// document whose last buffered bytes cannot be written.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <thread>

#include "AssetLeadingBytes.h"
#include "PDFAssetAccess.h"
#include "PDFWriter.h"
#include "PdfPageTestSupport.h"

namespace pdf_asset_access_test {

// Drives page accesses, taken from the fixture's page() or made by
// CPDFAssetAccess::createInstance, through their interfaces and compares what they hand out with
// the host file. Whether a one-page document exists is seen from outside, by comparing the set of
// open temporary files before and after a call, so that set has to be taken ahead of the first
// call that can make the document. Reading a page's stream makes its document on demand, and later
// reads of the same access reuse it. The last test lowers a limit of the whole process for one
// call and then expects the same access to recover.
constexpr tResultCode kFailed = tResultCode(0x80000008);

class PDFPageAccess : public PdfPageTest {};

TEST_F(PDFPageAccess, ItsLabelIsThePageOfTheHostsNameAndItIsAPdfFile) {
  const tAccessRef second = page(2);
  ASSERT_TRUE(second);
  EXPECT_EQ("Page 2 of three.pdf", nameOf(second));
  unsigned short* type = nullptr;
  unsigned short* creator = nullptr;
  ASSERT_EQ(kcomSuccess, second->getMacFileInfo(&type, &creator));
  // The type has four characters, so the trailing space belongs to it.
  EXPECT_EQ("PDF ", takeText(type));
  EXPECT_EQ("CARO", takeText(creator));
  unsigned short* extension = nullptr;
  ASSERT_EQ(kcomSuccess, second->getFileNameExtension(&extension));
  EXPECT_EQ("pdf", takeText(extension));
  EXPECT_EQ(0, second->hasDataStream());
}

TEST_F(PDFPageAccess, WhatAPageCannotOfferIsNotImplemented) {
  const tAccessRef first = page(1);
  ASSERT_TRUE(first);
  // The receivers are only there to be passed; the test checks the result codes, not what the
  // receivers hold afterwards.
  tAccessRef none;
  CInterfacePtr<IAssetParser> parser;
  EXPECT_EQ(kcomNotImplemented, first->deleteAsset());
  EXPECT_EQ(kcomNotImplemented, first->getContainer(&none));
  EXPECT_EQ(kcomNotImplemented, first->openAssetParser(&parser));
  EXPECT_EQ(kcomNotImplemented, first->createRelatedAsset(ID_AssetRelationContains, 0, nullptr, &none));
  // With null arguments the answer still has to be kcomNotImplemented, so a version that checked
  // its arguments first and refused them with another code would fail here.
  EXPECT_EQ(kcomNotImplemented, first->copyFrom(nullptr));
  EXPECT_EQ(kcomNotImplemented, first->findRelatedAssetByName(ID_AssetRelationContains, nullptr, nullptr, &none));
}

TEST_F(PDFPageAccess, TwoReadsShareOneTemporaryOnePageDocument) {
  const tAccessRef second = page(2);
  ASSERT_TRUE(second);
  CInterfacePtr<IDataStream> refused;
  const std::set<std::string> before = openTemporaryFiles("Orvan");
  // Index 1 is refused while 0 is served below. The unchanged set of temporary files shows that
  // the refusal leaves no document open.
  EXPECT_EQ(kFailed, second->getDataStream(1, &refused));
  EXPECT_FALSE(refused);
  EXPECT_EQ(before, openTemporaryFiles("Orvan"));

  CInterfacePtr<IDataStream> one, two;
  ASSERT_EQ(kcomSuccess, second->getDataStream(0, &one));
  ASSERT_EQ(kcomSuccess, second->getDataStream(0, &two));
  // Two successful calls add one file: with none open before, one is open now, not two.
  EXPECT_EQ(before.size() + 1, openTemporaryFiles("Orvan").size());
  // `one` is read to its end before `two` is touched. Equal bytes then show that the position the
  // first read left behind does not shift the second.
  const std::string bytes = streamBytes(one);
  EXPECT_EQ(0u, bytes.find("%PDF-"));
  EXPECT_EQ(bytes, streamBytes(two));
  // Placed after the checks that need no tools, so those still run where qpdf or pdftoppm is
  // absent.
  if (!havePageTools()) GTEST_SKIP() << "qpdf or pdftoppm is not installed";
  const std::string written = folder.writeFile("page2.pdf", bytes);
  int status = -1;
  const std::string output = tool(QPDF_PROGRAM, "--check '" + written + "'", &status);
  EXPECT_EQ(0, status) << output;
  // Page 2 of the source is compared with page 1 of the written file, because the document made
  // for a page holds that page alone. The comparison is of the rendered pages, as the bytes of the
  // two files differ.
  EXPECT_EQ(rendered(folder, folder.path("three.pdf"), 2), rendered(folder, written, 1));
}

TEST_F(PDFPageAccess, FormatTestsReadItsSignatureWithoutTheDocumentAndMoreFromTheDocument) {
  // Taken once for all five cases, so the count in each round holds only if the temporary file of
  // the round before went away with its access.
  const std::set<std::string> before = openTemporaryFiles("Orvan");
  // The signature \"%PDF-\" has five bytes, which sets the boundary: up to 5 bytes are answered
  // without a document, while 6 already need the sixth byte of the real one.
  const struct {
    u64 asked;
    bool written;
  } cases[] = {{0, false}, {4, false}, {5, false}, {6, true}, {4096, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    // A fresh access each, whose document nothing has written yet.
    const tAccessRef second = page(2);
    ASSERT_TRUE(second);
    std::string bytes(c.asked, '\0');
    // Starts at a value no case expects, so the count has to be written even when 0 bytes are
    // asked.
    u64 got = 99;
    ASSERT_EQ(1, readAssetLeadingBytes(second, bytes.data(), c.asked, &got));
    // Has to come before dataOf below, which makes the document itself and would raise the count
    // in every case.
    EXPECT_EQ(before.size() + (c.written ? 1 : 0), openTemporaryFiles("Orvan").size());
    const std::string document = dataOf(second);
    // When fewer bytes exist than were asked, as for 4096 with a shorter document, the count is
    // the document's size and only that part of the buffer is compared.
    ASSERT_EQ(std::min<u64>(c.asked, document.size()), got);
    EXPECT_EQ(document.substr(0, got), bytes.substr(0, got));
  }
}

TEST_F(PDFPageAccess, EightThreadsAtOnceMakeOneDocument) {
  const tAccessRef third = page(3);
  ASSERT_TRUE(third);
  const std::set<std::string> before = openTemporaryFiles("Orvan");
  // Each thread writes only its own element of the two arrays, so they need no lock; they are read
  // after the joins. The results are checked on the main thread.
  CInterfacePtr<IDataStream> streams[8];
  tResultCode results[8] = {};
  std::vector<std::thread> threads;
  // `i` is captured by value because the loop goes on changing it while the threads already run;
  // the rest is captured by reference and outlives the joins.
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] { results[i] = third->getDataStream(0, &streams[i]); });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(before.size() + 1, openTemporaryFiles("Orvan").size());
  // The windows share their file's position: they are read one at a time.
  const std::string first = streamBytes(streams[0]);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(kcomSuccess, results[i]) << i;
    EXPECT_EQ(first, streamBytes(streams[i])) << i;
  }
}

TEST_F(PDFPageAccess, DatesResourcesAndShowingAreTheHosts) {
  const tAccessRef first = page(1);
  const tAccessRef file = host("three.pdf");
  ASSERT_TRUE(first && file);
  // The page's values start different from the host's, so two calls that both left their outputs
  // alone could not pass as equal.
  unsigned created = 0, modified = 0, hostCreated = 1, hostModified = 1;
  ASSERT_EQ(kcomSuccess, file->getAssetDates(&hostCreated, &hostModified));
  ASSERT_EQ(kcomSuccess, first->getAssetDates(&created, &modified));
  EXPECT_EQ(hostCreated, created);
  EXPECT_EQ(hostModified, modified);
  CInterfacePtr<IDataStream> fork, hostFork;
  // The expected result is whatever the host answers, so the test holds whether or not the host
  // has a resource stream. The next check demands a stream from both or from neither.
  EXPECT_EQ(file->getRsrcStream(0, &hostFork), first->getRsrcStream(0, &fork));
  EXPECT_EQ(bool(hostFork), bool(fork));
  // Either call may have failed and left an error on the thread, which is cleared before the next
  // pair of calls.
  uerResetError();
  EXPECT_EQ(file->showInContainer(), first->showInContainer());
  uerResetError();
}

TEST_F(PDFPageAccess, TheHostIsTheFileItsDocumentWasOpenedOn) {
  const tAccessRef first = page(1);
  ASSERT_TRUE(first);
  // The host can be reached through two interfaces of the page, and both have to lead to the same
  // file.
  tAccessRef viaPage, viaInAsset;
  ASSERT_EQ(kcomSuccess, part<IPDFAssetAccess>(first, IID_IPDFAssetAccess)->getHostAsset(&viaPage));
  ASSERT_EQ(kcomSuccess,
            part<IAssetAccessInAsset>(first, IID_IAssetAccessInAsset)->getHostAssetAccess(&viaInAsset));
  for (IAssetAccess* found : {static_cast<IAssetAccess*>(viaPage), static_cast<IAssetAccess*>(viaInAsset)}) {
    int same = 0;
    // Asked of a newly made access to the file, so sameness is decided by the file and not by
    // comparing pointers.
    ASSERT_EQ(kcomSuccess, host("three.pdf")->isSameAsset(found, &same));
    EXPECT_EQ(1, same);
  }
}

TEST_F(PDFPageAccess, SamenessIsThePageOfTheSameFile) {
  // The copy has the same bytes and so the same page objects; only the file differs, which is what
  // the third case depends on.
  folder.writeFile("copy.pdf", threePages().bytes(1));
  const tAccessRef second = page(2);
  ASSERT_TRUE(second);
  const struct {
    const char* name;
    tAccessRef other;
    int same;
  } cases[] = {
      {"the same page of another enumeration", page(2), 1},
      {"another page", page(3), 0},
      {"the same page of a copy elsewhere", page(2, "copy.pdf"), 0},
      {"the host file, an access of another store", host("three.pdf"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.other);
    // Neither answer of isSameAsset is -1, so the call has to write one. It also has to succeed
    // when the other asset is of another store.
    int same = -1;
    EXPECT_EQ(kcomSuccess, second->isSameAsset(c.other, &same));
    EXPECT_EQ(c.same, same);
  }
}

TEST_F(PDFPageAccess, AGivenPageKeyIsExpandedAndTheKeyIsCutToThirtyTwoBits) {
  const tAccessRef file = host("three.pdf");
  // A counted object held by a plain pointer: the test gives its own reference back with
  // ExternalRelease once the loop is done.
  CPDFWriter* const document = new CPDFWriter;
  ASSERT_EQ(1, document->initialize(file, 0));
  // An identity is the object number in the upper 32 bits and the generation in the lower; a key
  // packs both into 16 bits each. So (7 << 16) | 1 expands to object 7, generation 1. 0x80000000
  // is object 32768, generation 0, and would come out wrong if its top bit were taken for a sign.
  const struct {
    unsigned long long given;
    unsigned long long identity;
    unsigned key;
  } cases[] = {
      {(7u << 16) | 1, (7ull << 32) | 1, (7u << 16) | 1},
      {0x80000000u, 32768ull << 32, 0x80000000u},
      {(4ull << 32) | 2, (4ull << 32) | 2, (4u << 16) | 2},
      // Object numbers above 0xFFFF lose their upper bits in the key.
      {(0x12345ull << 32) | 3, (0x12345ull << 32) | 3, (0x2345u << 16) | 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    tAccessRef access;
    ASSERT_EQ(kcomSuccess, CPDFAssetAccess::createInstance(document, 1, c.given, &access));
    EXPECT_EQ(c.identity, pageIdentity(access));
    unsigned key = 0;
    ASSERT_EQ(kcomSuccess, part<IPDFAssetAccess>(access, IID_IPDFAssetAccess)->getPageObjID(&key));
    EXPECT_EQ(c.key, key);
  }
  document->ExternalRelease();
  tAccessRef none;
  EXPECT_EQ(kFailed, CPDFAssetAccess::createInstance(nullptr, 1, 1, &none));
}

TEST_F(PDFPageAccess, TheNameOfAnAssetIsItsOriginalNameWhenItOffersOne) {
  CXString name;
  ASSERT_EQ(kcomSuccess, CPDFAssetAccess::getAssetName(host("three.pdf"), &name));
  EXPECT_EQ("three.pdf", name.getUTF8String());
  unsigned short* units = nullptr;
  EXPECT_EQ(kFailed, CPDFAssetAccess::getAssetName(nullptr, &units));
  EXPECT_EQ(nullptr, units);
}

// Files of this process may grow to `limit` bytes; writes beyond fail
// (with the signal ignored) instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    // Comes before the limit is lowered, since the signal's default action ends the process at the
    // first write beyond the limit.
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_saved);
    rlimit lowered = m_saved;
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without privileges.
    lowered.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    // The limit goes back before the signal does, so there is no moment with the low limit and the
    // deadly default action together.
    setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, SIG_DFL);
  }
  // A copy would restore the limit a second time, at a moment of its own.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_saved{};
};

TEST_F(PDFPageAccess, ADocumentWhoseLastBytesCannotBeWrittenIsNeverServed) {
  const tAccessRef first = page(1);
  ASSERT_TRUE(first);
  const std::set<std::string> before = openTemporaryFiles("Orvan");
  {
    // The small document stays in the buffer until it is flushed at its
    // end, which the full file refuses.
    FileSizeLimit full(64);
    CInterfacePtr<IDataStream> stream;
    EXPECT_EQ(kFailed, first->getDataStream(0, &stream));
    EXPECT_FALSE(stream);
  }
  uerResetError();
  EXPECT_EQ(before, openTemporaryFiles("Orvan"));
  // The next call tries again and gets the whole document.
  const std::string bytes = dataOf(first);
  EXPECT_EQ(0u, bytes.find("%PDF-"));
  EXPECT_NE(std::string::npos, bytes.find("%%EOF"));
  // Larger than the limit of 64 above, so the document could not have fitted then and this one is
  // not the piece that did.
  EXPECT_GT(bytes.size(), 64u);
}

}  // namespace pdf_asset_access_test

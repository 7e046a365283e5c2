// The presentation document over presentations of the test presentation
// builder: as files of the built POSIX file store, and as entries of a
// test container whose data has no path, with or without a manager whose
// temporary copies the POSIX store makes. The slide access that hosts a
// slide in a document comes with the slide store; a double of it stands in
// for it where two documents copy slides into each other.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "IPowerPointAssetAccess.h"
#include "InstalledLocales.h"
#include "ModuleIdentity.h"
#include "PowerPointDocument.h"
#include "PptStoreTestAssets.h"
#include "TestFolder.h"
#include "TestPaths.h"

namespace {

// A document of `asset`, released at the end of its scope.
class Document {
 public:
  Document(IAssetAccess* asset, IAssetStoreMgr* manager) {
    EXPECT_EQ(1, CPowerPointDocument::newObject(asset, nullptr, manager, &m_document));
  }
  ~Document() { release(); }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  CPowerPointDocument* operator->() const { return m_document; }
  CPowerPointDocument* get() const { return m_document; }
  void release() {
    if (m_document) m_document->Release();
    m_document = nullptr;
  }

 private:
  CPowerPointDocument* m_document = nullptr;
};

std::string filePathOf(CPowerPointDocument* document) {
  unsigned short* units = nullptr;
  return document->getFilePath(&units) ? takeText(units) : "";
}

// A slide access of the slide store: slide 256 of `host`. A copy asks for
// the slide once; with `meeting` the asking threads meet there, so that
// each has gone as far as the other before either goes on.
class CSlideAccess final : public CTestCounted<CAssetAccessStub>, public IPowerPointAssetAccess {
 public:
  CSlideAccess(CPowerPointDocument* host, std::barrier<>* meeting)
      : CTestCounted(IID_IAssetAccess), m_host(host), m_meeting(meeting) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IPowerPointAssetAccess) return CTestCounted::QueryInterface(iid, out);
    *out = static_cast<IPowerPointAssetAccess*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return CTestCounted::AddRef(); }
  u32 Release() override { return CTestCounted::Release(); }
  int hasDataStream() override { return 0; }
  tResultCode getSlide(CSlide* slide) override {
    if (m_meeting) m_meeting->arrive_and_wait();
    *slide = CSlide(256, 2);
    return kcomSuccess;
  }
  tResultCode getHostDocument(CObjectHeap** document) override {
    m_host->AddRef();
    *document = m_host;
    return kcomSuccess;
  }
  tResultCode getSlidePath(unsigned short**) override { return kcomNotImplemented; }

 private:
  void released(u32) override {}
  CPowerPointDocument* m_host;
  std::barrier<>* m_meeting;
};

class PowerPointDocumentTest : public PptFilesTest {};

TEST_F(PowerPointDocumentTest, APlainFileIsItsOwnFileAndIsNeverWrittenBack) {
  tAssetRef asset = file("deck.ppt", presentation);
  struct stat before;
  ASSERT_EQ(0, stat(folder.path("deck.ppt").c_str(), &before));
  Document document(asset, nullptr);
  EXPECT_EQ(folder.path("deck.ppt"), filePathOf(document.get()));
  EXPECT_EQ(0, document->deleteSlide(256));
  CSlide copied(7, 7);
  EXPECT_EQ(0, document->copyFrom(asset, &copied));
  EXPECT_EQ(CSlide(7, 7), copied);
  tAssetRef handed;
  ASSERT_EQ(1, document->getAssetAccess(&handed));
  int same = 0;
  ASSERT_EQ(kcomSuccess, handed->isSameAsset(asset, &same));
  EXPECT_NE(0, same);
  document.release();
  struct stat after;
  ASSERT_EQ(0, stat(folder.path("deck.ppt").c_str(), &after));
  EXPECT_EQ(presentation, TestFolder::read(folder.path("deck.ppt")));
  EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

TEST_F(PowerPointDocumentTest, AnEntryWithoutAPathGetsATemporaryCopyThatGoesWithTheDocument) {
  CContainerAsset entry("deck.ppt", presentation);
  CCopyingManager manager;
  Document document(&entry, &manager);
  const std::string copy = filePathOf(document.get());
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(presentation, TestFolder::read(copy));
  // The copy is made once and kept while the document holds it.
  EXPECT_EQ(copy, filePathOf(document.get()));
  EXPECT_EQ(1, manager.copies);
  // The slide list is then read from the copy, through the wrapper's stream.
  CListOf<CSlide> slides;
  ASSERT_EQ(1, document->getSlideIDs(&slides));
  EXPECT_EQ(3u, slides.count);
  IAssetStoreMgr* held = nullptr;
  ASSERT_EQ(1, document->getAssetStoreMgr(&held));
  EXPECT_EQ(static_cast<IAssetStoreMgr*>(&manager), held);
  document.release();
  EXPECT_NE(0, access(copy.c_str(), F_OK));
  EXPECT_EQ(0, entry.copiedInto);
}

TEST_F(PowerPointDocumentTest, WithoutAPathOrAManagerEveryPathOperationFails) {
  CContainerAsset entry("deck.ppt", presentation);
  Document document(&entry, nullptr);
  unsigned short* path = nullptr;
  EXPECT_EQ(0, document->getFilePath(&path));
  EXPECT_EQ(nullptr, path);
  EXPECT_EQ(0, document->showSlide(256));
  IAssetStoreMgr* manager = nullptr;
  EXPECT_EQ(0, document->getAssetStoreMgr(&manager));
  EXPECT_EQ(nullptr, manager);
  CXString text("kept");
  EXPECT_EQ(0, document->getLinks(256, &text));
  EXPECT_EQ("kept", text.getUTF8String());
  // The slide list needs no path: the reader reads the entry's data.
  CListOf<CSlide> slides;
  EXPECT_EQ(1, document->getSlideIDs(&slides));
  EXPECT_EQ(3u, slides.count);
}

TEST_F(PowerPointDocumentTest, TheSlideListIsTheReadersAndTheLabelsCountFromOne) {
  tAssetRef asset = file("deck.ppt", presentation);
  Document document(asset, nullptr);
  CListOf<CSlide> expected;
  ASSERT_EQ(1, openPresentation(presentation).reader->getSlideList(&expected));

  CListOf<CSlide> slides;
  ASSERT_EQ(1, slides.append(CSlide(9, 9)));
  CListOf<CXString> labels;
  ASSERT_EQ(1, labels.append(CXString("before")));
  ASSERT_EQ(1, document->getSlideLists(&slides, &labels));
  ASSERT_EQ(3u, slides.count);
  for (u32 i = 0; i < slides.count; ++i) EXPECT_EQ(expected.elements[i], slides.elements[i]);
  EXPECT_EQ(CSlide(300, 1), slides.elements[0]);
  EXPECT_EQ((std::vector<std::string>{"before", "1. Slide 1", "2. Slide 2", "3. Slide 3"}), textsOf(labels));
}

TEST_F(PowerPointDocumentTest, AFileTheReaderCannotReadHasNoSlideList) {
  std::string damaged = presentation;
  damaged.resize(600);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"plain text", "not a presentation at all"}, {"a cut compound file", damaged}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tAssetRef asset = file("other.ppt", c.bytes);
    Document document(asset, nullptr);
    CListOf<CSlide> slides;
    ASSERT_EQ(1, slides.append(CSlide(9, 9)));
    CListOf<CXString> labels;
    EXPECT_EQ(0, document->getSlideLists(&slides, &labels));
    EXPECT_EQ(0u, slides.count);
    EXPECT_EQ(0u, labels.count);
    EXPECT_EQ(c.bytes, TestFolder::read(folder.path("other.ppt")));
  }
}

TEST_F(PowerPointDocumentTest, WhatNeedsTheApplicationFailsAndLeavesTheDocumentClosed) {
  tAssetRef asset = file("deck.ppt", presentation);
  const unsigned short target[] = {'/', 'x', '.', 'j', 'p', 'g', 0};
  CXString text("kept"), notes("kept");
  double height = 1, width = 2, version = 3;
  const struct {
    const char* name;
    std::function<int(CPowerPointDocument*)> call;
  } cases[] = {
      {"getPowerPointVersion", [&](CPowerPointDocument* d) { return d->getPowerPointVersion(&version); }},
      {"showSlide", [&](CPowerPointDocument* d) { return d->showSlide(256); }},
      {"getJPEG", [&](CPowerPointDocument* d) { return d->getJPEG(target, 256); }},
      {"getLinks", [&](CPowerPointDocument* d) { return d->getLinks(256, &text); }},
      {"getFontNames", [&](CPowerPointDocument* d) { return d->getFontNames(256, &text); }},
      {"getSize", [&](CPowerPointDocument* d) { return d->getSize(256, &height, &width); }},
      {"getSlideTextInfo", [&](CPowerPointDocument* d) { return d->getSlideTextInfo(256, &text, &notes); }},
      {"deleteSlide", [&](CPowerPointDocument* d) { return d->deleteSlide(256); }},
      {"createSlideAsFile", [&](CPowerPointDocument* d) { return d->createSlideAsFile(256, target); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document document(asset, nullptr);
    EXPECT_EQ(0, c.call(document.get()));
    // Twice: a failed start leaves the wrapper for the next try.
    EXPECT_EQ(0, c.call(document.get()));
    // Going, the document neither closes a file nor quits an application:
    // it opened none and started none, so it never enters the application
    // lock that another thread holds.
    EXPECT_TRUE(runsWhileTheLockIsHeld([&] { document.release(); }));
  }
  EXPECT_EQ("kept", text.getUTF8String());
  EXPECT_EQ("kept", notes.getUTF8String());
  EXPECT_EQ(1, height);
  EXPECT_EQ(2, width);
  EXPECT_EQ(3, version);
  EXPECT_EQ(presentation, TestFolder::read(folder.path("deck.ppt")));
}

TEST_F(PowerPointDocumentTest, CopiesOnlySlidesAndPresentations) {
  tAssetRef target = file("target.ppt", presentation);
  Document document(target, nullptr);
  CContainerAsset text("notes.txt", "no presentation");
  tAssetRef source = file("source.ppt", presentationFile(threeSlides()));
  CContainerAsset entry("entry.ppt", presentation);
  CSlide slide(7, 7);
  // Neither a slide nor a presentation; a presentation file, and one without
  // a path (a new document of the target's manager, which has none): all
  // fail without an application, and the target stays as it was.
  for (IAssetAccess* from : {static_cast<IAssetAccess*>(&text), static_cast<IAssetAccess*>(source),
                             static_cast<IAssetAccess*>(&entry), static_cast<IAssetAccess*>(nullptr)}) {
    EXPECT_EQ(0, document->copyFrom(from, &slide));
  }
  EXPECT_EQ(CSlide(7, 7), slide);
  EXPECT_EQ(presentation, TestFolder::read(folder.path("target.ppt")));
}

TEST_F(PowerPointDocumentTest, TwoDocumentsCopyIntoEachOtherWithoutDeadlock) {
  tAssetRef first = file("first.ppt", presentation);
  tAssetRef second = file("second.ppt", presentation);
  Document a(first, nullptr), b(second, nullptr);
  // Both copies ask for their source slide at the same moment: a copy that
  // held its own document's lock by then would wait for the other's for
  // ever.
  std::barrier<> meeting(2);
  CSlideAccess slideOfA(a.get(), &meeting), slideOfB(b.get(), &meeting);
  auto copying = [](CPowerPointDocument* into, IAssetAccess* from) {
    return [into, from] {
      for (int i = 0; i < 50; ++i) EXPECT_EQ(0, into->copyFrom(from, nullptr));
    };
  };
  std::packaged_task<void()> intoA(copying(a.get(), &slideOfB)), intoB(copying(b.get(), &slideOfA));
  std::future<void> doneA = intoA.get_future(), doneB = intoB.get_future();
  std::thread firstThread(std::move(intoA)), secondThread(std::move(intoB));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  if (doneA.wait_until(deadline) != std::future_status::ready ||
      doneB.wait_until(deadline) != std::future_status::ready) {
    // Each thread holds one document's lock and waits for the other's: the
    // threads can neither finish nor be joined, so the program ends here.
    ADD_FAILURE() << "the two copies deadlocked";
    std::fflush(stdout);
    std::_Exit(1);
  }
  firstThread.join();
  secondThread.join();
}

}  // namespace

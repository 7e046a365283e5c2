// The slide access over presentations of the test builder as files of the
// built POSIX store. Without an application binding every path that needs
// the application is tested on its failure.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "MovieTestSupport.h"
#include "PowerPointAssetAccess.h"
#include "PptStoreTestAssets.h"
#include "TestErrors.h"

namespace {

// An uploaded asset: its original name differs from its name in the store.
class CUploadedAsset final : public CTestCounted<CAssetAccessStub>, public IAssetAccess2 {
 public:
  CUploadedAsset() : CTestCounted(IID_IAssetAccess) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    // Only IAssetAccess2 is answered here and the rest goes to the base. The cast matters:
    // IAssetAccess2 is the second base, so its pointer need not equal `this`.
    if (iid != IID_IAssetAccess2) return CTestCounted::QueryInterface(iid, out);
    *out = static_cast<IAssetAccess2*>(this);
    AddRef();
    return kcomSuccess;
  }
  // Both bases bring their own AddRef and Release. Overriding them here sends calls through either
  // interface to one count.
  u32 AddRef() override { return CTestCounted::AddRef(); }
  u32 Release() override { return CTestCounted::Release(); }
  int hasDataStream() override { return 0; }
  tResultCode getNameInContainer(unsigned short** name) override {
    return comResultOf(CXString("x1f3.bin").getNewUString(name));
  }
  tResultCode getAssetOriginalName(unsigned short** name) override {
    return comResultOf(CXString("deck.ppt").getNewUString(name));
  }
  tResultCode moveFrom(IAssetAccess*) override { return kcomNotImplemented; }

 private:
  // The object lives on the test's stack, so the last release must not delete it.
  void released(u32) override {}
};

// The slide values used throughout: (-1, -1) stands for the whole presentation, (0, 0) for a slide
// that does not exist yet, and others pair a slide's id with its position, so (257, 3) is the
// third slide with id 257.
class PowerPointAssetAccessTest : public PptFilesTest {
 protected:
  // An access of `slide` of a new document over `asset`.
  tAssetRef accessOf(IAssetAccess* asset, const CSlide& slide) {
    CPowerPointDocument* document = nullptr;
    EXPECT_EQ(1, CPowerPointDocument::newObject(asset, nullptr, nullptr, &document));
    tAssetRef access;
    EXPECT_EQ(kcomSuccess,
              CPowerPointAssetAccess::createAssetAccessFromSlide(nullptr, nullptr, slide, document, &access));
    // Gives up the test's own reference. The access goes on using the document, so it must hold
    // one itself.
    document->Release();
    return access;
  }

  // The members are initialised in this order, after the base class: the file has to exist before
  // the two accesses are made over it. `whole` and `third` each get a document of their own.
  tAssetRef deck = file("deck.ppt", presentation);
  tAssetRef whole = accessOf(deck, CSlide(-1, -1));
  tAssetRef third = accessOf(deck, CSlide(257, 3));
};

std::string nameOf(IAssetAccess* access) {
  unsigned short* name = nullptr;
  // A failure becomes a text that matches no expected name, so the comparison in the test reports
  // it.
  return access->getNameInContainer(&name) == kcomSuccess ? takeText(name) : "(failed)";
}

TEST_F(PowerPointAssetAccessTest, SlidesAreNamedByPositionAndPresentation) {
  // The 3 is the slide's position; its id 257 does not appear in the name.
  EXPECT_EQ("Slide 3 of deck.ppt", nameOf(third));
  EXPECT_EQ("deck.ppt", nameOf(whole));
  unsigned short* type = nullptr;
  unsigned short* creator = nullptr;
  ASSERT_EQ(kcomSuccess, third->getMacFileInfo(&type, &creator));
  EXPECT_EQ("SLD3", takeText(type));
  EXPECT_EQ("PPT3", takeText(creator));
  unsigned short* extension = nullptr;
  ASSERT_EQ(kcomSuccess, third->getFileNameExtension(&extension));
  EXPECT_EQ("ppt", takeText(extension));

  CUploadedAsset uploaded;
  unsigned short* name = nullptr;
  // For the upload the original name is chosen over the store's x1f3.bin.
  ASSERT_EQ(kcomSuccess, getAssetName(&uploaded, &name));
  EXPECT_EQ("deck.ppt", takeText(name));
  ASSERT_EQ(kcomSuccess, getAssetName(deck, &name));
  EXPECT_EQ("deck.ppt", takeText(name));
}

TEST_F(PowerPointAssetAccessTest, KindsContainerDatesAndHost) {
  // A slide still to be made answers hasDataStream like the whole presentation, and unlike an
  // existing slide.
  tAssetRef fresh = accessOf(deck, CSlide(0, 0));
  EXPECT_EQ(1, whole->hasDataStream());
  EXPECT_EQ(1, fresh->hasDataStream());
  EXPECT_EQ(0, third->hasDataStream());

  tAssetRef container;
  ASSERT_EQ(kcomSuccess, third->getContainer(&container));
  // The container of a slide is an access of the whole presentation, which in turn has no
  // container.
  EXPECT_EQ(CSlide(-1, -1), slideOf(container));
  CInterfacePtr<IPowerPointAssetAccess> own, theirs;
  ASSERT_EQ(kcomSuccess, third->QueryInterface(IID_IPowerPointAssetAccess, reinterpret_cast<void**>(&own)));
  ASSERT_EQ(kcomSuccess, container->QueryInterface(IID_IPowerPointAssetAccess, reinterpret_cast<void**>(&theirs)));
  CObjectHeap* ownDocument = nullptr;
  CObjectHeap* theirDocument = nullptr;
  ASSERT_EQ(kcomSuccess, own->getHostDocument(&ownDocument));
  ASSERT_EQ(kcomSuccess, theirs->getHostDocument(&theirDocument));
  // Compares the pointers themselves: slide and container must share one document object, not hold
  // two over the same file. Each getHostDocument call hands out a reference, hence the two
  // releases.
  EXPECT_EQ(ownDocument, theirDocument);
  ownDocument->Release();
  theirDocument->Release();
  tAssetRef none;
  EXPECT_EQ(kcomFailure, whole->getContainer(&none));

  // The two pairs start from different values, so calls that wrote nothing could not make them
  // equal.
  unsigned created = 0, modified = 0, fileCreated = 1, fileModified = 1;
  ASSERT_EQ(kcomSuccess, third->getAssetDates(&created, &modified));
  ASSERT_EQ(kcomSuccess, deck->getAssetDates(&fileCreated, &fileModified));
  EXPECT_EQ(fileCreated, created);
  EXPECT_EQ(fileModified, modified);

  CInterfacePtr<IAssetAccessInAsset> inAsset;
  ASSERT_EQ(kcomSuccess, third->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)));
  tAssetRef host;
  ASSERT_EQ(kcomSuccess, inAsset->getHostAssetAccess(&host));
  int same = 0;
  ASSERT_EQ(kcomSuccess, host->isSameAsset(deck, &same));
  EXPECT_NE(0, same);

  tAssetRef empty;
  // An access without a document can be made, but it fails when asked for dates or to show itself.
  ASSERT_EQ(1, CPowerPointAssetAccess::newObject(nullptr, nullptr, 0, &empty));
  EXPECT_EQ(CSlide(0, 0), slideOf(empty));
  EXPECT_EQ(kcomFailure, empty->getAssetDates(&created, &modified));
  EXPECT_EQ(kcomFailure, empty->showInContainer());
}

TEST_F(PowerPointAssetAccessTest, WithoutABindingNoSlideFileIsKept) {
  CInterfacePtr<IDataStream> stream;
  // An argument of 1 gets a different answer from the 0 used below: it is not supported, whereas 0
  // is tried and fails for want of the application.
  EXPECT_EQ(kcomNotImplemented, third->getDataStream(1, &stream));
  // Each failed call lets go of its temporary file: no path is kept that
  // a later call or the final release would reuse.
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(kcomFailure, third->getDataStream(0, &stream));
    EXPECT_EQ(nullptr, static_cast<IDataStream*>(stream));
  }
  CInterfacePtr<IPowerPointAssetAccess> slide;
  ASSERT_EQ(kcomSuccess, third->QueryInterface(IID_IPowerPointAssetAccess, reinterpret_cast<void**>(&slide)));
  unsigned short* path = nullptr;
  EXPECT_EQ(kcomFailure, slide->getSlidePath(&path));
  EXPECT_EQ(nullptr, path);
}

TEST_F(PowerPointAssetAccessTest, SlidesAreAddedOnlyToAWritablePresentationFromAPresentationSource) {
  tAssetRef added;
  const tAssetRef text = file("notes.txt", "plain words, no presentation");
  const tAssetRef other = file("other.ppt", presentation);
  struct Case {
    const char* name;
    IAssetAccess* target;
    _GUID relation;
    // Every row differs from a working request in one respect, and all are refused with the same
    // error 7.
    IAssetAccess* source;
  } cases[] = {
      {"a slide, even for contains", third, ID_AssetRelationContains, other},
      {"another relation", whole, _GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}, other},
      {"a source that is no presentation", whole, ID_AssetRelationContains, text},
      {"no source", whole, ID_AssetRelationContains, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears an error left from earlier, so that the one read after the call belongs to this row.
    takeError();
    EXPECT_EQ(kcomFailure, c.target->createRelatedAsset(c.relation, 0, c.source, &added));
    EXPECT_EQ(7u, takeError());
    EXPECT_EQ(nullptr, static_cast<IAssetAccess*>(added));
  }

  // A file made read-only, and an entry whose data cannot be written.
  tAssetRef lockedFile = file("locked.ppt", presentation);
  ASSERT_EQ(0, chmod(folder.path("locked.ppt").c_str(), 0444));
  CContainerAsset entry("entry.ppt", presentation);
  // The casts give both elements one type, which the braced list needs. Each target is refused
  // with 28 instead of 7, although relation and source are fine.
  for (IAssetAccess* readOnly : {static_cast<IAssetAccess*>(lockedFile), static_cast<IAssetAccess*>(&entry)}) {
    tAssetRef lockedWhole = accessOf(readOnly, CSlide(-1, -1));
    takeError();
    EXPECT_EQ(kcomFailure, lockedWhole->createRelatedAsset(ID_AssetRelationContains, 0, other, &added));
    EXPECT_EQ(28u, takeError());
  }

  // From a slide of another presentation, and from a whole presentation.
  for (IAssetAccess* source : {static_cast<IAssetAccess*>(third), static_cast<IAssetAccess*>(other)}) {
    // This succeeds without the application because it only returns an access of a slide yet to be
    // made. The application is needed at copyFrom, which fails and leaves the access at (0, 0);
    // deleting it then succeeds.
    ASSERT_EQ(kcomSuccess, whole->createRelatedAsset(ID_AssetRelationContains, 0, source, &added));
    EXPECT_EQ(CSlide(0, 0), slideOf(added));
    EXPECT_EQ(kcomFailure, added->copyFrom(other));
    EXPECT_EQ(CSlide(0, 0), slideOf(added));
    EXPECT_EQ(kcomSuccess, added->deleteAsset());
    // Lets go of this round's access before the next round writes to the same variable.
    added = nullptr;
  }
  takeError();
  EXPECT_EQ(kcomFailure, third->copyFrom(other));
  EXPECT_EQ(7u, takeError());
  // After all the refused and failed attempts the presentation's bytes are as they were.
  EXPECT_EQ(presentation, TestFolder::read(folder.path("deck.ppt")));
}

TEST_F(PowerPointAssetAccessTest, DeletingShowingAndSameness) {
  // Deleting the whole presentation answers success yet leaves the file in place, as the
  // comparison below shows. Deleting a slide needs the application and fails.
  EXPECT_EQ(kcomSuccess, whole->deleteAsset());
  EXPECT_EQ(kcomFailure, third->deleteAsset());
  EXPECT_EQ(kcomFailure, third->showInContainer());
  EXPECT_EQ(kcomFailure, whole->showInContainer());
  EXPECT_EQ(presentation, TestFolder::read(folder.path("deck.ppt")));

  const tAssetRef copy = file("copy.ppt", presentation);
  // Sameness means the same file and the same slide. The first row reaches deck.ppt through a new
  // asset and a new document and still matches; the copy has equal bytes but another path and does
  // not. A plain file is compared without an error and is simply not the same.
  struct Case {
    const char* name;
    tAssetRef other;
    tResultCode result;
    int same;
  } cases[] = {
      {"the same slide of the same file", accessOf(fileAsset(folder.path("deck.ppt")), CSlide(257, 3)), kcomSuccess,
       1},
      {"another slide of the same file", accessOf(deck, CSlide(256, 2)), kcomSuccess, 0},
      {"the same slide of a copy", accessOf(copy, CSlide(257, 3)), kcomSuccess, 0},
      {"the file itself", deck, kcomSuccess, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 7 is neither answer, so `same` has to be written in every row.
    int same = 7;
    EXPECT_EQ(c.result, third->isSameAsset(c.other, &same));
    EXPECT_EQ(c.same, same);
  }
}

TEST_F(PowerPointAssetAccessTest, RecognisingPresentations) {
  FakeMovieAsset movie;
  // The shot refers to the movie, which is declared first and therefore destroyed last.
  auto shot = FakeMovieAsset::shot(&movie, 0, 10, 25);
  const tAssetRef word = file("letter.doc", compoundFileOfClass(kWordClass));
  // Six of the compound signature's eight bytes, too short to be recognised.
  const tAssetRef tiny = file("tiny.ppt", "\xD0\xCF\x11\xE0\xA1\xB1");
  const tAssetRef text = file("notes.txt", "plain words, no presentation");
  // Slide, presentation and shot accesses answer 1, files that qualify kcomSuccess. The Word
  // document qualifies here although CPowerPoint::isPowerPoint turns it down, so kcomSuccess does
  // not prove that a file is a presentation.
  struct Case {
    const char* name;
    IAssetAccess* asset;
    tResultCode answer;
  } cases[] = {
      {"a slide access", third, 1},
      {"the presentation access", whole, 1},
      {"a video shot", shot.get(), 1},
      {"a presentation file", deck, kcomSuccess},
      {"a Word document", word, kcomSuccess},
      {"a 6-byte file", tiny, kcomFailure},
      {"a text file", text, kcomFailure},
      {"nothing", nullptr, kcomFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.answer, isPowerPointAsset(c.asset));
  }
}

}  // namespace

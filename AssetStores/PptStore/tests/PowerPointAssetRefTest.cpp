// The slide reference: its pack through memory streams of the built
// components, resolved against presentations of the test builder as files
// of the built POSIX store.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPackUtils.h"
#include "FourCharCode.h"
#include "PowerPointAssetRef.h"
#include "PptStoreTestAssets.h"
#include "SlideReferences.h"
#include "TestErrors.h"
#include "upkPack.h"

namespace {

// Exercises a stored slide reference from end to end: it is packed into a stream, loaded back,
// resolved against a host presentation and turned into display strings. Resolving goes through the
// fixture's helper, which leaves the result code and the error number in two members for the test
// to check. The slide ID decides which slide is found, while the stored position serves only the
// display string and the whole presentation, whose ID is -1. Error numbers are taken after a call,
// so several tests first take any pending one and drop it.
class PowerPointAssetRefTest : public PptFilesTest {
 protected:
  // Each call overwrites result and error, so check them before resolving again.
  tAssetRef resolve(IAssetRef* ref, IAssetAccess* host) {
    tAssetRef access;
    result = ref->getAccess(0, host, &access);
    error = takeError();
    return access;
  }

  tResultCode result = 0;
  unsigned error = 0;
};

TEST_F(PowerPointAssetRefTest, SavingAndLoadingKeepTheSlideAndTheStreamHoldsOnlyThePack) {
  // An ordinary slide, the whole presentation, and the largest positive 32-bit ID.
  for (const CSlide& slide : {CSlide(260, 2), CSlide(-1, -1), CSlide(0x7FFFFFFF, 1)}) {
    SCOPED_TRACE(slide.slideID);
    CInterfacePtr<IAssetRef> saved = slideReference(slide);
    // The stream starts with 4096 bytes of filler, more than a pack needs. A save that only wrote
    // over the beginning would leave the size at 4096 and fail the check below.
    CInterfacePtr<IDataStream> stream = memoryStreamOf(std::string(4096, 'x'));
    ASSERT_EQ(kcomSuccess, saved->saveToStream(stream));
    u64 size = 0;
    ASSERT_EQ(kcomSuccess, stream->getSize(&size));
    const std::string bytes = streamBytes(stream);
    EXPECT_EQ(size, bytes.size());
    EXPECT_LT(size, 4096u);
    CInterfacePtr<IAssetRef> loaded = emptyReference();
    ASSERT_EQ(kcomSuccess, loaded->loadFromStream(memoryStreamOf(bytes)));
    EXPECT_EQ(slide, referencedSlide(loaded));
  }
  _GUID store = {};
  CInterfacePtr<IAssetRef> ref = slideReference(CSlide(256, 2));
  ASSERT_EQ(kcomSuccess, ref->getAssetStoreCLSID(&store));
  EXPECT_EQ(CLSID_PptStore, store);
  int same = 0;
  // Even a reference compared with itself gets no answer.
  EXPECT_EQ(kcomNotImplemented, ref->isSameAsset(ref, tAssetResolvingMode{}, &same));
}

TEST_F(PowerPointAssetRefTest, AFailedLoadKeepsThePreviousSlide) {
  const std::string pack = streamBytes(savedStream(CSlide(256, 2)));
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"text", "not a pack at all"},
      {"a cut pack", pack.substr(0, pack.size() - 3)},
      {"a list pack", packBytes(recordOf({}, "list"_4cc))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Slide 300 differs from the 256 in the cut pack, so a load that stored part of its input
    // before failing would show.
    CInterfacePtr<IAssetRef> ref = slideReference(CSlide(300, 1));
    takeError();
    EXPECT_EQ(kcomFailure, ref->loadFromStream(memoryStreamOf(c.bytes)));
    EXPECT_EQ(20u, takeError());
    EXPECT_EQ(CSlide(300, 1), referencedSlide(ref));
  }
  CInterfacePtr<IAssetRef> empty = emptyReference();
  takeError();
  EXPECT_EQ(kcomFailure, empty->saveToStream(memoryStreamOf("")));
  EXPECT_EQ(19u, takeError());
}

TEST_F(PowerPointAssetRefTest, ResolvingFindsTheSlideByIdWhereverItMoved) {
  tAssetRef before = file("deck.ppt", presentationFile(slidesWithIds({256, 260, 257})));
  CInterfacePtr<IAssetRef> ref = slideReference(CSlide(260, 2));
  EXPECT_EQ(CSlide(260, 2), slideOf(resolve(ref, before)));
  // Slide 260 is now fifth, and the stored position 2 belongs to 257. Going by position would
  // therefore return the wrong slide.
  tAssetRef after = file("moved.ppt", presentationFile(slidesWithIds({256, 257, 258, 259, 260})));
  const tAssetRef moved = resolve(ref, after);
  EXPECT_EQ(kcomSuccess, result);
  EXPECT_EQ(CSlide(260, 5), slideOf(moved));
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, moved->getNameInContainer(&name));
  // The name carries the position found in the host, 5, not the stored 2.
  EXPECT_EQ("Slide 5 of moved.ppt", takeText(name));

  // The whole presentation needs no reading: a file that is none resolves.
  tAssetRef text = file("notes.txt", "plain words");
  EXPECT_EQ(CSlide(-1, -1), slideOf(resolve(slideReference(CSlide(-1, -1)), text)));
  EXPECT_EQ(kcomSuccess, result);
  // Its position is kept as stored.
  EXPECT_EQ(CSlide(-1, 4), slideOf(resolve(slideReference(CSlide(-1, 4)), before)));
}

TEST_F(PowerPointAssetRefTest, UnusableReferencesFailWithBadUse) {
  // The deck has a second slide, 257, so the reference (260, 2) below also proves that a missing
  // ID does not fall back to the position.
  tAssetRef deck = file("deck.ppt", presentationFile(slidesWithIds({256, 257})));
  tAssetRef text = file("notes.txt", "plain words");
  tAssetRef cut = file("cut.ppt", presentationFile(slidesWithIds({256, 260})).substr(0, 700));
  struct Case {
    const char* name;
    CInterfacePtr<IAssetRef> ref;
    IAssetAccess* host;
  } cases[] = {
      {"a deleted slide", slideReference(CSlide(260, 2)), deck},
      {"slide ID 0", slideReference(CSlide(0, 1)), deck},
      {"a slide still to be added", slideReference(CSlide(-5, 1)), deck},
      {"a host that is no presentation", slideReference(CSlide(256, 1)), text},
      {"a presentation the reader cannot read", slideReference(CSlide(256, 1)), cut},
      {"no host", slideReference(CSlide(-1, -1)), nullptr},
      {"no pack", emptyReference(), deck},
      {"no 'SlID'", loadedReference(recordOf({{"SlIX"_4cc, 1}})), deck},
      {"no 'SlIX'", loadedReference(recordOf({{"SlID"_4cc, 256}})), deck},
      {"a 'SlID' that is no long", loadedReference(recordWithFlagId()), deck},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tells a reference that could not be built from one that fails to resolve.
    ASSERT_TRUE(c.ref);
    EXPECT_EQ(nullptr, static_cast<IAssetAccess*>(resolve(c.ref, c.host)));
    EXPECT_EQ(kcomFailure, result);
    EXPECT_EQ(7u, error);
  }
}

TEST_F(PowerPointAssetRefTest, DisplayStringsNameThePresentationsAndTheSlidePosition) {
  unsigned short* first = nullptr;
  unsigned short* second = nullptr;
  ASSERT_EQ(kcomSuccess, slideReference(CSlide(256, 4))->getDisplayString(&first, &second));
  EXPECT_EQ("Presentations", takeText(first));
  EXPECT_EQ("Slide 4", takeText(second));

  takeError();
  EXPECT_EQ(kcomFailure, emptyReference()->getDisplayString(&first, &second));
  EXPECT_EQ(51012u, takeError());
  EXPECT_EQ(nullptr, first);
  EXPECT_EQ(nullptr, second);
  // The position is missing here, so the first string is withheld too, although its text does not
  // depend on the slide.
  EXPECT_EQ(kcomFailure,
            loadedReference(recordOf({{"SlID"_4cc, 256}}))->getDisplayString(&first, &second));
  EXPECT_EQ(nullptr, first);
  EXPECT_EQ(nullptr, second);
}

}  // namespace

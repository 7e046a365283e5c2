// The page reference of the asset-store base classes (CBaseAssetRef.h): the
// base reference pack made from a page, its stream form, references loaded
// from streams that hold no usable pack, and the display text of string
// 508.

#include "CBaseAssetRef.h"

#include <gtest/gtest.h>

#include "ByteTestSupport.h"
#include "PackTestSupport.h"
#include "PageStoreTestSupport.h"
#include "TestStreams.h"
#include "comsComponentsFactory.h"

namespace {

// The page index the reference holds, or -1.
long long indexOf(CBaseAssetRef* ref) {
  unsigned value = 0;
  // The wider type keeps -1 apart from every 32-bit index, including 0xFFFFFFFF.
  return ref->getPageIndex(&value) == kcomSuccess ? (long long)value : -1;
}

std::string hostNameOf(const CTestPageRef* ref) {
  unsigned short* name = nullptr;
  // The pack is tested first, because a reference that was never initialised or loaded holds none.
  return ref->heldPack() && upkRecGetUString(ref->heldPack(), CBaseAssetRef::kHostNameKey, &name) ? takeText(name)
                                                                                                 : "<none>";
}

// The pack's bytes in stream order, the pack left as it was.
std::string streamFormOf(unsigned char** pack) {
  // Swapping works in place, so it is done on a copy. The reference's own pack must stay in host
  // order, or its later lookups would go wrong.
  Pack copy(std::string(reinterpret_cast<char*>(*pack), ommGetHdlSize(pack)));
  EXPECT_EQ(1, upkSwap(copy.get(), 0));
  return copy.bytes();
}

// A stream that claims a size no pack may have and counts its reads.
class OversizedStream : public MemoryStream {
 public:
  int32 getSize(u64* size) override {
    *size = claimed;
    return 0;
  }
  int32 read(void* buffer, u64 count) override {
    // Counted before the read is passed on, so that even a read that fails would show.
    ++reads;
    return MemoryStream::read(buffer, count);
  }
  u64 claimed = 0xFFFFFFFFull;
  int reads = 0;
};

}  // namespace

TEST_F(PageStoreTest, AReferenceMadeFromAPageHoldsItsHostsNameAndIndex) {
  const tAccessRef host = file("book.indd");
  Held<CTestPageRef> holder;
  ASSERT_EQ(kcomSuccess, holder->initialize(page(host, 5)));
  EXPECT_EQ(5, indexOf(holder.object));
  EXPECT_EQ("book.indd", hostNameOf(holder.object));

  unsigned short* first = nullptr;
  unsigned short* second = nullptr;
  ASSERT_EQ(kcomSuccess, holder->getDisplayString(&first, &second));
  // The reference's text carries the index alone; the host's name comes as the second string.
  EXPECT_EQ("Page 5", takeText(first));
  EXPECT_EQ("book.indd", takeText(second));
}

TEST_F(PageStoreTest, ASourceThatIsNoPageLeavesTheReferenceAsItWas) {
  const tAccessRef host = file("book.indd");
  CNamedDatedAsset nameless("");
  Held<CTestPageRef> holder;
  // The good initialisation comes first so that each refusal below can be checked for leaving
  // index 5 in place.
  ASSERT_EQ(kcomSuccess, holder->initialize(page(host, 5)));
  struct tCase {
    const char* what;
    tAccessRef source;
  } const cases[] = {
      {"an ordinary file", host},
      {"a page never initialised", page(nullptr, 0)},
      {"a page whose host has no name", page(&nameless, 2)},
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(kcomFailure, holder->initialize(c.source)) << c.what;
    EXPECT_EQ(5, indexOf(holder.object)) << c.what;
  }
  EXPECT_EQ(kcomFailure, holder->initialize(nullptr));
}

TEST_F(PageStoreTest, AReferenceNeverInitialisedHasNothingToSaveOrShow) {
  Held<CTestPageRef> holder;
  MemoryStream stream;
  // Content to lose: a save with no pack to write must return before it empties or overwrites the
  // stream.
  stream.bytes = "kept";
  EXPECT_EQ(kcomNotImplemented, holder->saveToStream(&stream));
  EXPECT_EQ("kept", stream.bytes);
  unsigned index = 0;
  unsigned short* text = nullptr;
  EXPECT_EQ(kcomFailure, holder->getPageIndex(&index));
  EXPECT_EQ(kcomFailure, holder->getBaseDisplayString(&text));
  EXPECT_EQ(nullptr, text);
}

TEST_F(PageStoreTest, ASavedReferenceIsExactlyItsPackInStreamOrderAndLoadsBack) {
  const tAccessRef host = file("book.indd");
  Held<CTestPageRef> saved;
  ASSERT_EQ(kcomSuccess, saved->initialize(page(host, 7)));
  // Worked out from the held pack and not from a saved stream, so the comparison below does not
  // test saving against itself.
  const std::string expected = streamFormOf(saved->heldPack());
  // An empty stream and one with 4096 old bytes must end up the same, so saving has to cut off
  // whatever lies behind the pack.
  for (const std::string& before : {std::string(), std::string(4096, 'x')}) {
    MemoryStream stream;
    stream.bytes = before;
    ASSERT_EQ(kcomSuccess, saved->saveToStream(&stream));
    EXPECT_EQ(expected, stream.bytes) << "previous content of " << before.size() << " bytes";
  }
  // The leading four-character code reads forwards in stream order, whereas a little-endian host's
  // own order would give "ocer".
  EXPECT_EQ("reco", expected.substr(0, 4));
  EXPECT_NE(std::string::npos, expected.find(std::string("\0b\0o\0o\0k", 8))) << "UTF-16 in big-endian order";

  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  ASSERT_EQ(kcomSuccess, saved->saveToStream(stream));
  Held<CTestPageRef> loaded;
  // The same initialize that takes a page recognises a stream as its source and loads the pack
  // from it.
  ASSERT_EQ(kcomSuccess, loaded->initialize(stream)) << "a stream source is loaded";
  EXPECT_EQ(7, indexOf(loaded.object));
  EXPECT_EQ("book.indd", hostNameOf(loaded.object));

  MemoryStream failing;
  failing.failAt = 7;
  EXPECT_EQ(kcomFailure, saved->saveToStream(&failing));
  // A pack left in stream order after the failed write would no longer give 7, so the order must
  // be restored on the error path too.
  EXPECT_EQ(7, indexOf(saved.object)) << "the pack is back in host order";
}

TEST_F(PageStoreTest, AStreamWithoutAUsablePackIsRefusedOrGivesNoIndex) {
  const tAccessRef host = file("book.indd");
  Held<CTestPageRef> source;
  ASSERT_EQ(kcomSuccess, source->initialize(page(host, 3)));
  // Each is a well-formed record that lacks a usable index: one has none under the key, one holds
  // the text "3", and one holds four raw bytes. The last two contain a 3 that must not be
  // converted, because the item's type does not fit.
  Pack withoutIndex = Pack::record(), textIndex = Pack::record(), byteIndex = Pack::record();
  ASSERT_EQ(1, upkRecPutCXString(withoutIndex.get(), CBaseAssetRef::kHostNameKey, CXString("book.indd")));
  ASSERT_EQ(1, upkRecPutCXString(textIndex.get(), CBaseAssetRef::kPageIndexKey, CXString("3")));
  ASSERT_EQ(1, upkRecPutPtr(byteIndex.get(), CBaseAssetRef::kPageIndexKey, "Byte"_4cc, "\0\0\0\3", 4));
  struct tCase {
    const char* what;
    std::string bytes;
    tResultCode loaded;
  } const cases[] = {
      {"no bytes", "", kcomFailure},
      {"text", "not a pack at all", kcomFailure},
      {"a cut pack", streamFormOf(withoutIndex.get()).substr(0, 10), kcomFailure},
      {"no page index", streamFormOf(withoutIndex.get()), kcomSuccess},
      {"a text page index", streamFormOf(textIndex.get()), kcomSuccess},
      {"a page index of bytes", streamFormOf(byteIndex.get()), kcomSuccess},
  };
  for (const tCase& c : cases) {
    Held<CTestPageRef> holder;
    // The index 9 marks the old pack, so each case shows whether loading replaced it.
    ASSERT_EQ(kcomSuccess, holder->initialize(page(host, 9)));
    MemoryStream stream;
    stream.bytes = c.bytes;
    EXPECT_EQ(c.loaded, holder->loadFromStream(&stream)) << c.what;
    // Loading asks only for a valid pack, not for an index. A refused stream leaves the old 9,
    // while a pack without a usable index is accepted, replaces the old one and makes the index
    // fail.
    EXPECT_EQ(c.loaded == kcomSuccess ? -1 : 9, indexOf(holder.object)) << c.what;
    unsigned short* text = nullptr;
    // The display text needs the index, so it fails just where loading succeeded and still works
    // where the old pack was kept.
    EXPECT_EQ(c.loaded == kcomSuccess ? kcomFailure : kcomSuccess, holder->getBaseDisplayString(&text))
        << c.what;
    // After a refused load the old pack has produced a text, which belongs to the caller and is
    // released here.
    uStringDispose(text);
  }
}

TEST_F(PageStoreTest, AStreamTooLargeForAPackIsRefusedBeforeItIsRead) {
  Held<CTestPageRef> holder;
  // The largest 32-bit size, the first one beyond it and the largest 64-bit one. Cut to 32 bits,
  // 0x100000000 would become 0 and look like an empty stream, so the check has to be made on the
  // full width.
  for (u64 size : {0xFFFFFFFFull, 0x100000000ull, ~0ull}) {
    OversizedStream stream;
    stream.claimed = size;
    unsigned char** pack = nullptr;
    EXPECT_EQ(0, CBaseAssetRef::streamToPack(&stream, &pack)) << size;
    EXPECT_EQ(nullptr, pack);
    EXPECT_EQ(kcomFailure, holder->loadFromStream(&stream)) << size;
    // Covers both calls above: the size alone must lead to the refusal, before any allocation is
    // filled from the stream.
    EXPECT_EQ(0, stream.reads) << size;
  }
}

TEST_F(PageStoreTest, TheDisplayTextIsString508WithThePageIndex) {
  const tAccessRef host = file("book.indd");
  struct tCase {
    const char* module;
    const char* display;
    const char* expected;
  } const cases[] = {
      {"DisplayNumberStrings", "Seite %d", "Seite 12"},
      {"DisplayTextStrings", "Seite %s", "Seite 12"},
      {"DisplayPlainStrings", "Seite", "Seite"},
  };
  for (const tCase& c : cases) {
    // The strings are switched before the reference is made, and "-" fills the place of the page
    // name, which this test does not use.
    useStrings(c.module, "-", c.display);
    Held<CTestPageRef> holder;
    ASSERT_EQ(kcomSuccess, holder->initialize(page(host, 12)));
    unsigned short* text = nullptr;
    // Index 12 is given as a number to %d and as text to %s, and a template without a placeholder
    // is returned as it stands.
    EXPECT_EQ(kcomSuccess, holder->getBaseDisplayString(&text)) << c.display;
    EXPECT_EQ(c.expected, takeText(text));
  }
}

TEST_F(PageStoreTest, TheStoreMakesReferencesThatFindThePageAgain) {
  const tAccessRef host = file("book.indd");
  const auto inAsset = Held<CTestPageStore>().as<IAssetStoreInAsset>(IID_IAssetStoreInAsset);
  CInterfacePtr<IAssetRef> ref;
  tAccessRef referencedHost;
  ASSERT_EQ(kcomSuccess, inAsset->createAssetRef(page(host, 4), &ref, &referencedHost));
  // Besides the reference, the store hands out the page's host, which a caller needs again to get
  // from the reference back to the page.
  EXPECT_EQ(static_cast<IAssetAccess*>(host), static_cast<IAssetAccess*>(referencedHost));
  // Zeroed first, so the equality below can only come from the call.
  _GUID store_id{};
  EXPECT_EQ(kcomSuccess, ref->getAssetStoreCLSID(&store_id));
  EXPECT_EQ(CLSID_TestPageStore, store_id);
  tAccessRef found;
  // The reference itself holds just a name and an index, so the host has to be supplied. The page
  // found is a new access, which is why it is compared with isSameAsset and not by pointer.
  ASSERT_EQ(kcomSuccess, ref->getAccess(0, host, &found));
  int same = 0;
  EXPECT_EQ(kcomSuccess, found->isSameAsset(page(host, 4), &same));
  EXPECT_EQ(1, same);
  EXPECT_EQ("Page 4 of book.indd", nameOf(found));
}

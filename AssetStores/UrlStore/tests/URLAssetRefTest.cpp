// References of URL assets: what they save (never a password the store was
// not asked to keep), loading, comparison, display, and resolving through
// the connector's login completion.

#include "PrefsTestSupport.h"
#include "URLAssetRef.h"
#include "UrlStoreTestSupport.h"

namespace {

class URLAssetRefTest : public UrlStoreTest {
 protected:
  CInterfacePtr<IAssetRef> refOf(IAssetAccess* access) {
    CInterfacePtr<IAssetRef> ref;
    EXPECT_EQ(kcomSuccess, store->createAssetRef(access, &ref));
    return ref;
  }
  static std::string saved(IAssetRef* ref) {
    CInterfacePtr<IDataStream> stream;
    EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
    EXPECT_EQ(kcomSuccess, ref->saveToStream(stream));
    return streamBytes(stream);
  }
  CInterfacePtr<IAssetRef> loaded(const std::string& bytes) {
    CInterfacePtr<IAssetStore> asStore;
    EXPECT_EQ(kcomSuccess, store->ExternalQueryInterface(IID_IAssetStore, reinterpret_cast<void**>(&asStore)));
    return loadedReference(asStore, bytes);
  }
  static std::string record(const char* text, int encoding) { return referenceRecord(text, encoding); }
  static std::string storedURL(IAssetRef* ref) {
    CInterfacePtr<IURLAssetRef> url;
    CURL out;
    if (ref->QueryInterface(IID_IURLAssetRef, reinterpret_cast<void**>(&url)) != kcomSuccess ||
        url->getURL(&out) != kcomSuccess) {
      return "<none>";
    }
    return out.getURL(0, 0, 1).getUTF8String() + " " + std::to_string(out.getEncoding());
  }
};

TEST_F(URLAssetRefTest, SavesTheMaskedURLAndNoPassword) {
  server.file("/a/b.jpg", "b");
  const std::string bytes = saved(refOf(access("http://me:secret@h/a/b.jpg?x=1")));
  EXPECT_EQ(std::string::npos, bytes.find("secret"));
  unsigned char** pack = nullptr;
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  ASSERT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  ASSERT_TRUE(CBaseAssetRef::streamToPack(stream, &pack));
  CXString text;
  EXPECT_TRUE(upkRecGetCXString(pack, CURLAssetRef::kURLKey, &text));
  EXPECT_EQ("http://me:*****@h:80/a/b.jpg?x=1", text.getUTF8String());
  unsigned char has = 1;
  EXPECT_TRUE(upkRecHasKey(pack, CURLAssetRef::kPasswordKey, &has));
  EXPECT_EQ(0, has);
  upkDispose(pack);

  // Resolving leaves the password to the connector's login completion.
  server.requests.clear();
  tAccessRef resolved;
  ASSERT_EQ(kcomSuccess, loaded(bytes)->getAccess(0, nullptr, &resolved));
  EXPECT_EQ("login *****", server.requests.front());
  EXPECT_EQ("b", data(resolved));
}

TEST_F(URLAssetRefTest, SaveAndLoadRoundTripByteForByte) {
  server.file("/a/b.jpg");
  const std::string bytes = saved(refOf(access("ftp://h/a/b.jpg")));
  EXPECT_EQ(bytes, saved(loaded(bytes)));
}

TEST_F(URLAssetRefTest, AKeptPasswordIsProtectedAndRestored) {
  // The installation's key is made in the test's own folder.
  PrefsRegistry registry;
  setProduct("Velmora Test");
  server.file("/a/b.jpg", "b");
  CURLAssetRef* ref = CURLAssetRef::create(store, &options, connector);
  ASSERT_TRUE(ref);
  CURL url(&options, CXString("http://me:secret@h/a/b.jpg"));
  ASSERT_EQ(kcomSuccess, ref->setURL(&url, 1));
  CInterfacePtr<IAssetRef> asRef;
  ASSERT_EQ(kcomSuccess, ref->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(&asRef)));
  ref->ExternalRelease();
  const std::string bytes = saved(asRef);
  EXPECT_EQ(std::string::npos, bytes.find("secret"));
  server.requests.clear();
  tAccessRef resolved;
  ASSERT_EQ(kcomSuccess, loaded(bytes)->getAccess(0, nullptr, &resolved));
  EXPECT_EQ("login secret", server.requests.front());
  EXPECT_EQ("http://me:secret@h:80/a/b.jpg", urlOf(resolved));
  EXPECT_FALSE(TestFolder::read(registry.folder.path("installation.key")).empty());
}

TEST_F(URLAssetRefTest, SamePathHostPortAndUserAreTheSameAsset) {
  const struct {
    const char* other;
    int same;
  } cases[] = {
      {"http://u@h/a/b.jpg?other", 1}, {"http://u@h:80/a/b.jpg", 1}, {"http://v@h/a/b.jpg", 0},
      {"http://u@h:81/a/b.jpg", 0},    {"http://u@g/a/b.jpg", 0},    {"http://u@h/a/c.jpg", 0},
  };
  const CInterfacePtr<IAssetRef> ours = loaded(record("http://u@h/a/b.jpg?q", 20200));
  for (const auto& c : cases) {
    int same = -1;
    ASSERT_EQ(kcomSuccess, ours->isSameAsset(loaded(record(c.other, 20200)), tAssetResolvingMode(0), &same));
    EXPECT_EQ(c.same, same) << c.other;
  }
}

TEST_F(URLAssetRefTest, EncodingDefaultsAndBadRecordsFail) {
  EXPECT_EQ("http://h:80/a.jpg 20200", storedURL(loaded(record("http://h/a.jpg", -1))));
  EXPECT_EQ("http://h:80/a.jpg 11252", storedURL(loaded(record("http://h/a.jpg", 11252))));

  // A record without the URL item.
  unsigned char** pack = nullptr;
  ASSERT_TRUE(upkNewRec(&pack));
  ASSERT_TRUE(upkRecPutLong(pack, CURLAssetRef::kEncodingKey, 20200));
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  ASSERT_TRUE(CBaseAssetRef::packToStream(pack, stream));
  upkDispose(pack);
  const CInterfacePtr<IAssetRef> empty = loaded(streamBytes(stream));
  tAccessRef resolved;
  uerResetError();
  EXPECT_EQ(kcomFailure, empty->getAccess(0, nullptr, &resolved));
  EXPECT_EQ(51012u, takeError());

  // Bytes that hold no pack are refused with error 4; the reference is
  // still handed out.
  CInterfacePtr<IDataStream> junk;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&junk));
  ASSERT_EQ(kcomSuccess, junk->write("no pack", 7));
  CInterfacePtr<IAssetRef> ref;
  EXPECT_EQ(kcomFailure, store->createAssetRefFromStream(junk, &ref));
  EXPECT_EQ(4u, takeError());
  EXPECT_TRUE(ref);
}

TEST_F(URLAssetRefTest, ResolvingAMissingResourceFails) {
  tAccessRef resolved;
  EXPECT_EQ(kcomFailure, loaded(record("http://h/gone.jpg", 20200))->getAccess(0, nullptr, &resolved));
  EXPECT_FALSE(resolved);
  EXPECT_EQ(1, server.count("exists /gone.jpg"));
}

}  // namespace

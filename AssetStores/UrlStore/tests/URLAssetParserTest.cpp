// Folder parsers and access collections over the scripted server: entries
// in listing order, links by the resolve-links option, entries that cannot
// be opened dropped, and collections that ask the server or not.

#include "URLAssetCollection.h"
#include "URLAssetParser.h"
#include "UrlStoreTestSupport.h"

namespace {

class URLAssetParserTest : public UrlStoreTest {
 protected:
  void SetUp() override {
    UrlStoreTest::SetUp();
    server.folder("/f/");
    server.file("/f/a.txt", "a");
    server.folder("/f/b/");
    server.link("/f/c");
    server.file("/f/d.txt", "d");
  }
  // The URLs the parser of `folder` hands out, in order.
  std::vector<std::string> listed(IAssetAccess* folder) {
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(kcomSuccess, folder->openAssetParser(&parser));
    std::vector<std::string> urls;
    tAccessRef entry;
    _GUID relation = {};
    tResultCode result;
    while ((result = parser->getNextRelatedAsset(&entry, &relation)) == kcomSuccess) {
      EXPECT_EQ(ID_AssetRelationContains, relation);
      urls.push_back(urlOf(entry));
      entry = nullptr;
    }
    EXPECT_EQ(1, result);
    return urls;
  }
  static u32 entriesOf(IAssetAccess* folder) {
    CInterfacePtr<IURLAssetFileInfo> url;
    PtrReference<CFileInfo> info;
    EXPECT_EQ(kcomSuccess, folder->QueryInterface(IID_IURLAssetFileInfo, reinterpret_cast<void**>(&url)));
    url->getFileInfo(info);
    u32 count = 0;
    info->getNbRelatedAssets(&count);
    return count;
  }
};

TEST_F(URLAssetParserTest, LinksFollowTheResolveLinksOption) {
  tAccessRef folder = access("http://h/f/");
  EXPECT_EQ((std::vector<std::string>{"http://h:80/f/a.txt", "http://h:80/f/b/", "http://h:80/f/d.txt"}),
            listed(folder));
  // Passed over, the link stays in the listing; the second walk lists
  // nothing anew.
  EXPECT_EQ(4u, entriesOf(folder));
  EXPECT_EQ(1, server.count("open /f/"));
  EXPECT_EQ(3u, listed(folder).size());
  EXPECT_EQ(1, server.count("open /f/"));

  options.setInteger(kurlOptionResolveLinks, 1);
  EXPECT_EQ(
      (std::vector<std::string>{"http://h:80/f/a.txt", "http://h:80/f/b/", "http://h:80/f/c", "http://h:80/f/d.txt"}),
      listed(folder));
  EXPECT_EQ(1, server.count("open /f/c"));
}

TEST_F(URLAssetParserTest, AnEntryThatCannotBeOpenedIsDropped) {
  tAccessRef folder = access("http://h/f/");
  server.refuseOpen = "/f/b/";
  EXPECT_EQ((std::vector<std::string>{"http://h:80/f/a.txt", "http://h:80/f/d.txt"}), listed(folder));
  EXPECT_EQ(3u, entriesOf(folder));
}

TEST_F(URLAssetParserTest, AFileHasNoEntries) {
  EXPECT_TRUE(listed(access("http://h/f/a.txt")).empty());
  EXPECT_EQ(0, server.count("open /f/a.txt"));
}

TEST_F(URLAssetParserTest, CollectionsOpenByIndex) {
  for (const int skip : {0, 1}) {
    CURLAssetCollection* collection = CURLAssetCollection::create(store, skip, &options, connector);
    ASSERT_TRUE(collection);
    for (const char* text : {"http://h/f/a.txt", "http://h/f/d.txt"}) {
      PtrReference<CURL> url(new CURL(&options, CXString(text)));
      PtrReference<CFileInfo> info(new CFileInfo(url));
      ASSERT_EQ(kcomSuccess, collection->addURL(info));
    }
    CInterfacePtr<IAssetAccessCollection> list;
    ASSERT_EQ(kcomSuccess,
              collection->ExternalQueryInterface(IID_IAssetAccessCollection, reinterpret_cast<void**>(&list)));
    collection->ExternalRelease();
    unsigned count = 0;
    ASSERT_EQ(kcomSuccess, list->getCount(&count));
    EXPECT_EQ(2u, count);
    server.requests.clear();
    tAccessRef entry;
    ASSERT_EQ(kcomSuccess, list->get(1, &entry));
    EXPECT_EQ("d", data(entry));
    EXPECT_EQ(skip ? 0 : 1, server.count("exists /f/d.txt")) << skip;
    tAccessRef past;
    EXPECT_EQ(kcomFailure, list->get(2, &past));
  }
}

}  // namespace

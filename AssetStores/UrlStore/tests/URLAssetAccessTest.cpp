// The asset access of remote files and folders over the scripted server:
// names, the downloaded data and its write-back, new entries of folders,
// containers, look-ups by name, and WebDAV check-out and check-in.

#include "IAssetAccessVersions.h"
#include "UrlStoreTestSupport.h"

namespace {

TEST_F(UrlStoreTest, NamesInContainer) {
  server.folder("/a/");
  server.file("/a/x?y.jpg");
  server.file("/a/b.jpg");
  const struct {
    const char* url;
    const char* name;
  } cases[] = {
      {"http://h/a/b.jpg", "b.jpg"},
      {"ftp://h/a/b.jpg", "b.jpg"},
      // The query-like part of a file name is no part of its name.
      {"http://h/a/x%3Fy.jpg", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.name, nameOf(access(c.url))) << c.url;

  // A page whose path ends in "/" and that the server calls a file.
  tAccessRef page = access("http://h/a/");
  PtrReference<CFileInfo> info;
  CInterfacePtr<IURLAssetFileInfo> fileInfo;
  ASSERT_EQ(kcomSuccess, page->QueryInterface(IID_IURLAssetFileInfo, reinterpret_cast<void**>(&fileInfo)));
  fileInfo->getFileInfo(info);
  info->getURL()->setFileType(kFileTypeFile);
  EXPECT_EQ("Default.html", nameOf(page));
}

TEST_F(UrlStoreTest, SetURLRefusesWhatDoesNotParseOrExist) {
  tAccessRef made;
  ASSERT_EQ(kcomSuccess, store->createAssetAccess(IID_IURLAssetAccess, 0, &made));
  EXPECT_EQ("", urlOf(made));
  EXPECT_EQ(1, made->hasDataStream());
  CInterfacePtr<IURLAssetAccess2> settable;
  ASSERT_EQ(kcomSuccess, made->QueryInterface(IID_IURLAssetAccess2, reinterpret_cast<void**>(&settable)));
  const struct {
    const char* url;
    unsigned error;
  } cases[] = {
      {"h/a.jpg", 17},
      {"gopher://h/a.jpg", 18},
      {"http:///a.jpg", 16},
  };
  for (const auto& c : cases) {
    uerResetError();
    EXPECT_EQ(kcomFailure, settable->setURL(CXString(c.url))) << c.url;
    EXPECT_EQ(c.error, takeError()) << c.url;
  }
  EXPECT_TRUE(server.requests.empty());
  EXPECT_EQ(kcomFailure, settable->setURL(CXString("http://h/missing.jpg")));
  EXPECT_EQ(1, server.count("exists /missing.jpg"));
}

TEST_F(UrlStoreTest, DataIsDownloadedOnceAndWrittenBackOnlyAfterAWrite) {
  server.file("/d/read.txt", "remote bytes");
  server.file("/d/written.txt", "old");
  {
    tAccessRef file = access("ftp://h/d/read.txt");
    EXPECT_EQ(0, file->hasDataStream());
    EXPECT_EQ("remote bytes", data(file));
    EXPECT_EQ("remote bytes", data(file));
  }
  EXPECT_EQ(1, server.count("get /d/read.txt"));
  EXPECT_EQ(0, server.count("put-renamed /d/read.txt"));
  {
    tAccessRef file = access("ftp://h/d/written.txt");
    CInterfacePtr<IDataStream> stream;
    ASSERT_EQ(kcomSuccess, file->getDataStream(0, &stream));
    ASSERT_EQ(kcomSuccess, stream->setSize(0));
    ASSERT_EQ(kcomSuccess, stream->write("new text", 8));
  }
  // Uploaded once, under a temporary name renamed at the end.
  EXPECT_EQ(1, server.count("put-renamed /d/written.txt"));
  EXPECT_EQ("new text", server.entries["/d/written.txt"].data);
}

TEST_F(UrlStoreTest, FoldersAndIncompleteDataHaveNoData) {
  server.folder("/f/");
  server.file("/f/part.bin", "x");
  EXPECT_EQ(1, access("http://h/f/")->hasDataStream());
  tAccessRef part = access("http://h/f/part.bin");
  CInterfacePtr<IURLAssetFileInfo> fileInfo;
  ASSERT_EQ(kcomSuccess, part->QueryInterface(IID_IURLAssetFileInfo, reinterpret_cast<void**>(&fileInfo)));
  PtrReference<CFileInfo> info;
  fileInfo->getFileInfo(info);
  info->setDataComplete(0);
  EXPECT_EQ(1, part->hasDataStream());
}

TEST_F(UrlStoreTest, NewEntriesTakeTheFirstFreeName) {
  server.folder("/up/");
  server.file("/up/x.jpg");
  server.file("/up/x1.jpg");
  server.file("/up/notes");
  server.file("/src/x.jpg", "jpeg");
  server.file("/src/notes", "text");
  tAccessRef folder = access("http://h/up/");
  const struct {
    const char* source;
    const char* made;
  } cases[] = {
      {"http://h/src/x.jpg", "/up/x2.jpg"},
      // Without ".", the counter follows the whole name.
      {"http://h/src/notes", "/up/notes1"},
  };
  for (const auto& c : cases) {
    tAccessRef made;
    ASSERT_EQ(kcomSuccess, folder->createRelatedAsset(ID_AssetRelationContains, 0, access(c.source), &made))
        << c.source;
    EXPECT_EQ(std::string("http://h:80") + c.made, urlOf(made));
    ASSERT_TRUE(server.entries.count(c.made)) << c.made;
    EXPECT_EQ("", server.entries[c.made].data);
  }
  EXPECT_EQ("jpeg", server.entries["/src/x.jpg"].data);
}

TEST_F(UrlStoreTest, NewEntriesOnlyInFoldersAndByContainment) {
  server.folder("/up/");
  server.file("/up/a.jpg");
  tAccessRef made;
  uerResetError();
  EXPECT_EQ(
      kcomFailure,
      access("http://h/up/")->createRelatedAsset(ID_AssetRelationReferences, 0, access("http://h/up/a.jpg"), &made));
  EXPECT_EQ(6u, takeError());
  EXPECT_EQ(
      kcomFailure,
      access("http://h/up/a.jpg")->createRelatedAsset(ID_AssetRelationContains, 0, access("http://h/up/a.jpg"), &made));
  EXPECT_EQ("http://h:80/up/a.jpg", pendingErrorParam());
  EXPECT_EQ(10u, takeError());
}

TEST_F(UrlStoreTest, ContainerIsTheFolderAbove) {
  server.folder("/a/");
  server.file("/a/b.jpg");
  tAccessRef container;
  ASSERT_EQ(kcomSuccess, access("http://h/a/b.jpg")->getContainer(&container));
  EXPECT_EQ("http://h:80/a/", urlOf(container));
  tAccessRef same;
  ASSERT_EQ(kcomSuccess, container->getContainer(&same));
  EXPECT_EQ("http://h:80/a/", urlOf(same));
}

TEST_F(UrlStoreTest, SameAssetComparesURLs) {
  server.file("/a/b.jpg");
  server.file("/a/c.jpg");
  int same = -1;
  ASSERT_EQ(kcomSuccess, access("http://h/a/b.jpg")->isSameAsset(access("http://h:80/a/b.jpg?q=1"), &same));
  EXPECT_EQ(1, same);
  ASSERT_EQ(kcomSuccess, access("http://h/a/b.jpg")->isSameAsset(access("http://h/a/c.jpg"), &same));
  EXPECT_EQ(0, same);
}

TEST_F(UrlStoreTest, FindByNameServesContainmentOnly) {
  server.folder("/a/");
  server.file("/a/b.jpg", "b");
  tAccessRef folder = access("http://h/a/");
  tAccessRef found;
  unsigned short name[] = {'b', '.', 'j', 'p', 'g', 0};
  unsigned short other[] = {'B', '.', 'j', 'p', 'g', 0};
  EXPECT_EQ(kcomNotImplemented, folder->findRelatedAssetByName(ID_AssetRelationReferences, name, nullptr, &found));
  EXPECT_EQ(kcomFailure, folder->findRelatedAssetByName(ID_AssetRelationContains, other, nullptr, &found));
  ASSERT_EQ(kcomSuccess, folder->findRelatedAssetByName(ID_AssetRelationContains, name, nullptr, &found));
  EXPECT_EQ("b", data(found));
}

TEST_F(UrlStoreTest, VersionsOnlyForWebDAVResources) {
  server.file("/v.txt");
  const struct {
    const char* url;
    bool webDAV;
    tResultCode answer;
  } cases[] = {
      {"ftp://h/v.txt", true, kcomNoInterface},
      {"http://h/v.txt", false, kcomNoInterface},
      {"http://h/v.txt", true, kcomSuccess},
  };
  for (const auto& c : cases) {
    server.webDAV = c.webDAV;
    CInterfacePtr<IAssetAccessVersions> versions;
    EXPECT_EQ(c.answer, access(c.url)->QueryInterface(IID_IAssetAccessVersions, reinterpret_cast<void**>(&versions)))
        << c.url << " " << c.webDAV;
  }
}

TEST_F(UrlStoreTest, CheckOutLocksThenCopies) {
  server.file("/w/doc.txt", "version one");
  server.file("/local/copy.txt");
  tAccessRef file = access("http://h/w/doc.txt");
  CInterfacePtr<IAssetAccessVersions> versions;
  ASSERT_EQ(kcomSuccess, file->QueryInterface(IID_IAssetAccessVersions, reinterpret_cast<void**>(&versions)));
  tAccessRef copy = access("ftp://h/local/copy.txt");
  server.requests.clear();
  ASSERT_EQ(kcomSuccess, versions->checkOut(copy));
  EXPECT_EQ(
      (std::vector<std::string>{"lock /w/doc.txt", "delete /local/copy.txt", "get /w/doc.txt", "put /local/copy.txt"}),
      server.requests);
  EXPECT_EQ("version one", server.entries["/local/copy.txt"].data);

  server.lockWorks = false;
  server.requests.clear();
  EXPECT_EQ(kcomFailure, versions->checkOut(copy));
  EXPECT_EQ((std::vector<std::string>{"lock /w/doc.txt"}), server.requests);
}

TEST_F(UrlStoreTest, CheckInUnlocksBeforeTheUpload) {
  server.file("/w/doc.txt", "version one");
  server.file("/local/copy.txt", "version two");
  tAccessRef file = access("http://h/w/doc.txt");
  CInterfacePtr<IAssetAccessVersions> versions;
  ASSERT_EQ(kcomSuccess, file->QueryInterface(IID_IAssetAccessVersions, reinterpret_cast<void**>(&versions)));
  tAccessRef copy = access("http://h/local/copy.txt");

  server.unlockWorks = false;
  server.requests.clear();
  EXPECT_EQ(kcomFailure, versions->checkIn(copy, 0, nullptr, nullptr));
  EXPECT_EQ((std::vector<std::string>{"unlock /w/doc.txt"}), server.requests);
  // Undoing answers 0 whatever the server says.
  EXPECT_EQ(kcomSuccess, versions->undoCheckOut());

  server.unlockWorks = true;
  server.requests.clear();
  ASSERT_EQ(kcomSuccess, versions->checkIn(copy, 0, nullptr, nullptr));
  EXPECT_EQ(
      (std::vector<std::string>{"unlock /w/doc.txt", "delete /w/doc.txt", "get /local/copy.txt", "put /w/doc.txt"}),
      server.requests);
  EXPECT_EQ("version two", server.entries["/w/doc.txt"].data);
}

TEST_F(UrlStoreTest, VersionInformationIsTheFileInformations) {
  server.file("/w/doc.txt");
  CInterfacePtr<IAssetAccessVersions> versions;
  ASSERT_EQ(
      kcomSuccess,
      access("http://h/w/doc.txt")->QueryInterface(IID_IAssetAccessVersions, reinterpret_cast<void**>(&versions)));
  unsigned short user[] = {'a', 'n', 'n', 0};
  unsigned short comment[] = {'f', 'i', 'x', 0};
  ASSERT_EQ(kcomSuccess, versions->setVersionInfo(7, user, comment));
  unsigned short* readUser = nullptr;
  unsigned short* readComment = nullptr;
  u32 count = 0;
  ASSERT_EQ(kcomSuccess, versions->countVersions(&count));
  EXPECT_EQ(1u, count);
  ASSERT_EQ(kcomSuccess, versions->getVersionInfo(nullptr, &readUser, &readComment));
  EXPECT_EQ("ann", takeText(readUser));
  EXPECT_EQ("fix", takeText(readComment));
}

}  // namespace

// The asset access of remote files and folders over the scripted server:
// names, the downloaded data and its write-back, copies, deletes, new
// entries of folders, containers, look-ups by name, and WebDAV check-out
// and check-in, with the refusals of each.

#include <fcntl.h>

#include "CutShortAsset.h"
#include "FakeAssetAccess.h"
#include "IAssetAccessVersions.h"
#include "TestFolder.h"
#include "TestStreams.h"
#include "UrlStoreTestSupport.h"
#include "oslSystemLog.h"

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

// The versions of a WebDAV resource of the server, which holds "version
// one" at /w/doc.txt.
class UrlVersionsTest : public UrlStoreTest {
 protected:
  void SetUp() override {
    UrlStoreTest::SetUp();
    server.file("/w/doc.txt", "version one");
    server.file("/local/copy.txt");
    file = access("http://h/w/doc.txt");
    ASSERT_EQ(kcomSuccess, file->QueryInterface(IID_IAssetAccessVersions, reinterpret_cast<void**>(&versions)));
    copy = access("ftp://h/local/copy.txt");
  }
  void TearDown() override {
    versions = nullptr;
    file = nullptr;
    copy = nullptr;
    UrlStoreTest::TearDown();
  }
  // Checked out into the copy, then the requests forgotten.
  void checkedOut() {
    ASSERT_EQ(kcomSuccess, versions->checkOut(copy));
    server.requests.clear();
  }

  tAccessRef file;
  tAccessRef copy;
  CInterfacePtr<IAssetAccessVersions> versions;
};

// A local file of `text` (a stream the test holds).
struct LocalFile {
  explicit LocalFile(const std::string& text) : asset(&stream) { stream.bytes = text; }
  MemoryStream stream;
  StreamAsset asset;
};

// A copy replaces the remote file in one upload, over FTP under a
// temporary name; a refused upload or a source that fails part way leaves
// the remote file as it was.
TEST_F(UrlStoreTest, ACopyReplacesTheRemoteFileOrLeavesItAsItWas) {
  LocalFile good("new content");
  LocalFile big(std::string(40000, 'n'));
  CCutShortAsset cutShort(&big.asset, 16384);
  const struct {
    const char* what;
    const char* url;
    IAssetAccess* source;
    bool refuse;
    tResultCode result;
    const char* request;
    const char* content;
  } cases[] = {
      {"http", "http://h/w/doc.txt", &good.asset, false, kcomSuccess, "put /w/doc.txt", "new content"},
      {"http, the PUT refused", "http://h/w/doc.txt", &good.asset, true, kcomFailure, "put /w/doc.txt", "old"},
      {"http, the source failing after its first block", "http://h/w/doc.txt", &cutShort, false, kcomFailure,
       "put /w/doc.txt", "old"},
      {"ftp", "ftp://h/w/doc.txt", &good.asset, false, kcomSuccess, "put-renamed /w/doc.txt", "new content"},
      {"ftp, the STOR refused", "ftp://h/w/doc.txt", &good.asset, true, kcomFailure, "put-renamed /w/doc.txt", "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.file("/w/doc.txt", "old");
    server.refuseUpload = c.refuse ? "/w/doc.txt" : "";
    tAccessRef target = access(c.url);
    server.requests.clear();
    uerResetError();
    EXPECT_EQ(c.result, target->copyFrom(c.source));
    EXPECT_EQ((std::vector<std::string>{c.request}), server.requests);
    EXPECT_EQ(c.content, server.entries["/w/doc.txt"].data);
    EXPECT_EQ(c.result == kcomSuccess ? 0u : (c.url[0] == 'h' ? unsigned(kHTTPErrUpload) : kFTPErrUpload),
              takeError());
  }
}

TEST_F(UrlVersionsTest, ACheckInUploadsUnderTheLockThenUnlocks) {
  LocalFile good("version two");
  LocalFile big(std::string(40000, 'n'));
  CCutShortAsset cutShort(&big.asset, 16384);
  const struct {
    const char* what;
    IAssetAccess* source;
    bool refuseUpload;
    const char* unlockRefusal;
    tResultCode result;
    std::vector<std::string> requests;
    const char* content;
    bool stillLocked;
  } cases[] = {
      {"a good check-in", &good.asset, false, "", kcomSuccess, {"put /w/doc.txt", "unlock /w/doc.txt"},
       "version two", false},
      {"the PUT refused", &good.asset, true, "", kcomFailure, {"put /w/doc.txt"}, "version one", true},
      {"the source failing after its first block", &cutShort, false, "", kcomFailure, {"put /w/doc.txt"},
       "version one", true},
      {"the UNLOCK refused after a good PUT", &good.asset, false, "HTTP/1.1 500 Internal Server Error", kcomFailure,
       {"put /w/doc.txt", "unlock /w/doc.txt"}, "version two", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.file("/w/doc.txt", "version one");
    server.refuseUpload = "";
    server.unlockRefusal = "";
    checkedOut();
    server.refuseUpload = c.refuseUpload ? "/w/doc.txt" : "";
    server.unlockRefusal = c.unlockRefusal;
    uerResetError();
    EXPECT_EQ(c.result, versions->checkIn(c.source, 0, nullptr, nullptr));
    EXPECT_EQ(c.requests, server.requests);
    EXPECT_EQ(c.content, server.entries["/w/doc.txt"].data);
    EXPECT_EQ(c.stillLocked, server.locked.count("/w/doc.txt") == 1);
    EXPECT_EQ(c.result == kcomSuccess ? 0u : c.unlockRefusal[0] ? unsigned(kHTTPErrLock) : unsigned(kHTTPErrUpload),
              takeError());
    server.unlockRefusal = "";
    versions->undoCheckOut();
  }
}

// A check-out locks, then copies; a copy that fails releases the lock.
TEST_F(UrlVersionsTest, ACheckOutWhoseCopyFailsReleasesItsLock) {
  server.requests.clear();
  ASSERT_EQ(kcomSuccess, versions->checkOut(copy));
  EXPECT_EQ((std::vector<std::string>{"lock /w/doc.txt", "get /w/doc.txt", "put-renamed /local/copy.txt"}),
            server.requests);
  EXPECT_EQ("version one", server.entries["/local/copy.txt"].data);
  ASSERT_EQ(kcomSuccess, versions->undoCheckOut());

  server.refuseUpload = "/local/copy.txt";
  server.requests.clear();
  uerResetError();
  EXPECT_EQ(kcomFailure, versions->checkOut(copy));
  EXPECT_EQ((std::vector<std::string>{"lock /w/doc.txt", "put-renamed /local/copy.txt", "unlock /w/doc.txt"}),
            server.requests)
      << "the data downloaded before is used again";
  EXPECT_EQ(0u, server.locked.size());
  EXPECT_EQ(kFTPErrUpload, takeError()) << "the copy's failure";

  server.lockWorks = false;
  server.requests.clear();
  EXPECT_EQ(kcomFailure, versions->checkOut(copy));
  EXPECT_EQ((std::vector<std::string>{"lock /w/doc.txt"}), server.requests);
}

// An undo answers what the server did; a lock it no longer knows is
// released all the same.
TEST_F(UrlVersionsTest, AnUndoOfACheckOutReportsARefusedUnlock) {
  const struct {
    const char* refusal;
    tResultCode result;
    unsigned error;
  } cases[] = {
      {"", kcomSuccess, 0},
      {"HTTP/1.1 500 Internal Server Error", kcomFailure, kHTTPErrLock},
      {"HTTP/1.1 409 Conflict", kcomSuccess, 0},
      {"HTTP/1.1 412 Precondition Failed", kcomSuccess, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    server.unlockRefusal = "";
    checkedOut();
    server.unlockRefusal = c.refusal;
    uerResetError();
    EXPECT_EQ(c.result, versions->undoCheckOut());
    EXPECT_EQ((std::vector<std::string>{"unlock /w/doc.txt"}), server.requests);
    EXPECT_EQ(c.error, takeError());
  }
}

// A delete answers what the server did; a file already gone counts as
// deleted.
TEST_F(UrlStoreTest, ADeleteReportsARefusal) {
  const struct {
    const char* what;
    bool refuse;
    bool goneBefore;
    tResultCode result;
    std::vector<std::string> requests;
    bool there;
  } cases[] = {
      {"deleted", false, false, kcomSuccess, {"delete /w/doc.txt"}, false},
      {"refused", true, false, kcomFailure, {"delete /w/doc.txt", "exists /w/doc.txt"}, true},
      {"already gone", false, true, kcomSuccess, {"delete /w/doc.txt", "exists /w/doc.txt"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.file("/w/doc.txt", "content");
    server.refuseDelete = c.refuse ? "/w/doc.txt" : "";
    tAccessRef file = access("http://h/w/doc.txt");
    if (c.goneBefore) server.entries.erase("/w/doc.txt");
    server.requests.clear();
    uerResetError();
    EXPECT_EQ(c.result, file->deleteAsset());
    EXPECT_EQ(c.requests, server.requests);
    EXPECT_EQ(c.there, server.entries.count("/w/doc.txt") == 1);
    if (c.refuse) {
      EXPECT_EQ("HTTP/1.1 423 Locked", pendingErrorParam());
    }
    EXPECT_EQ(c.refuse ? unsigned(kHTTPErrDelete) : 0u, takeError());
  }
}

// Edits whose write-back fails at the final release are written to the
// system log, with the URL's password masked.
TEST_F(UrlStoreTest, AFailedWriteBackIsLogged) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  server.file("/w/doc.txt", "old");
  server.refuseUpload = "/w/doc.txt";
  const std::string logFile = folder.path("events.log");
  const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(1, oslLogToFileDes(unsigned(fd)));
  {
    tAccessRef edited = access("http://me:secret@h/w/doc.txt");
    CInterfacePtr<IDataStream> stream;
    ASSERT_EQ(kcomSuccess, edited->getDataStream(0, &stream));
    ASSERT_EQ(kcomSuccess, stream->write("edited", 6));
  }
  oslLogToFileDes(0xFFFF);  // not a descriptor: back to the system log
  EXPECT_EQ("Warning: The changes to http://me:*****@h:80/w/doc.txt could not be written back (error 10024)\n",
            TestFolder::read(logFile));
  EXPECT_EQ("old", server.entries["/w/doc.txt"].data);
  EXPECT_EQ(0u, takeError()) << "the releasing thread keeps no error of it";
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

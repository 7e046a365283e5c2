// The built plug-in's accesses against real servers of Debian's, run by the
// tests (PeerServers.h): copies, check-ins and deletes over WebDAV on
// apache2 and over FTP on vsftpd, each checked in the files the server
// keeps on disk. A copy or check-in that fails leaves the server's file as
// it was (and a check-in's lock held); nothing is deleted before its
// replacement is there. Skipped where a server cannot start.

#include <filesystem>
#include <string>

#include "CutShortAsset.h"
#include "FakeAssetAccess.h"
#include "IAssetAccessVersions.h"
#include "PeerServers.h"
#include "TestStreams.h"
#include "UrlStoreConnectorsTest.h"

namespace {

// A source file of `text`, held by the test.
struct LocalFile {
  explicit LocalFile(const std::string& text) : asset(&stream) { stream.bytes = text; }
  MemoryStream stream;
  StreamAsset asset;
};

class UrlStorePeersTest : public UrlStoreConnectorsTest {
 protected:
  // Skips the test when the server does not run.
  static bool running(const PeerServer& server) {
    if (server.problem().empty()) return true;
    // Where the tests are meant to run, the servers are installed.
    if (std::getenv("CI") && server.problem().find("not installed") != std::string::npos) {
      ADD_FAILURE() << server.problem();
    }
    return false;
  }
  // The access of a resource found again through its reference, which
  // reads it with a PROPFIND and so offers versions.
  CInterfacePtr<IAssetAccessVersions> versionsOf(const std::string& url) {
    tAccessRef file;
    EXPECT_EQ(kcomSuccess, loadedReference(store, referenceRecord(url.c_str(), 20200))->getAccess(0, nullptr, &file));
    CInterfacePtr<IAssetAccessVersions> versions;
    if (file) {
      EXPECT_EQ(kcomSuccess, file->QueryInterface(IID_IAssetAccessVersions, reinterpret_cast<void**>(&versions)));
    }
    return versions;
  }

  TestFolder folder;
};

// A source whose data fails after its first block.
struct CutShortFile {
  CutShortFile() : data(std::string(40000, 'n')), source(&data.asset, 16384) {}
  LocalFile data;
  CCutShortAsset source;
};

TEST_F(UrlStorePeersTest, CopiesReplaceTheFileOrLeaveItAsItWas) {
  WebDAVPeer http(folder);
  AnonymousFTPPeer ftp(folder);
  if (!running(http) || !running(ftp)) GTEST_SKIP() << http.problem() << ftp.problem();
  http.writableFolder("/w");
  ftp.writableFolder("/w");
  LocalFile good("new content");
  CutShortFile cutShort;
  const struct {
    const char* what;
    PeerServer* server;
    std::string url;
    IAssetAccess* source;
    tResultCode result;
    const char* content;
  } cases[] = {
      {"WebDAV", &http, http.url("/w/doc.txt"), &good.asset, kcomSuccess, "new content"},
      {"WebDAV, the source failing after its first block", &http, http.url("/w/doc.txt"), &cutShort.source,
       kcomFailure, "old"},
      {"FTP", &ftp, ftp.url("/w/doc.txt"), &good.asset, kcomSuccess, "new content"},
      {"FTP, the source failing after its first block", &ftp, ftp.url("/w/doc.txt"), &cutShort.source, kcomFailure,
       "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    folder.writeFile(c.server->file("/w/doc.txt").substr(folder.root().size() + 1), "old", 0666);
    tAccessRef target = access(c.url);
    uerResetError();
    EXPECT_EQ(c.result, target->copyFrom(c.source));
    EXPECT_EQ(c.content, TestFolder::read(c.server->file("/w/doc.txt")));
  }
}

TEST_F(UrlStorePeersTest, ACheckInUploadsUnderTheLockAndThenReleasesIt) {
  WebDAVPeer http(folder);
  if (!running(http)) GTEST_SKIP() << http.problem();
  const std::string w = http.writableFolder("/w");
  LocalFile good("version two");
  CutShortFile cutShort;
  const struct {
    const char* what;
    IAssetAccess* source;
    tResultCode result;
    const char* content;
    bool stillLocked;
  } cases[] = {
      {"a good check-in", &good.asset, kcomSuccess, "version two", false},
      {"the source failing after its first block", &cutShort.source, kcomFailure, "version one", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    folder.writeFile("www/w/doc.txt", "version one", 0666);
    folder.writeFile("www/w/copy.txt", "", 0666);
    folder.writeFile("www/w/probe.txt", "", 0666);
    CInterfacePtr<IAssetAccessVersions> versions = versionsOf(http.url("/w/doc.txt"));
    ASSERT_TRUE(versions);
    ASSERT_EQ(kcomSuccess, versions->checkOut(access(http.url("/w/copy.txt"))));
    EXPECT_EQ("version one", TestFolder::read(w + "/copy.txt"));
    uerResetError();
    EXPECT_EQ(c.result, versions->checkIn(c.source, 0, nullptr, nullptr));
    EXPECT_EQ(c.content, TestFolder::read(w + "/doc.txt"));
    // Another check-out finds the resource locked exactly when the first
    // one still stands.
    CInterfacePtr<IAssetAccessVersions> other = versionsOf(http.url("/w/doc.txt"));
    ASSERT_TRUE(other);
    uerResetError();
    EXPECT_EQ(c.stillLocked ? kcomFailure : kcomSuccess, other->checkOut(access(http.url("/w/probe.txt"))));
    EXPECT_EQ(kcomSuccess, (c.stillLocked ? versions : other)->undoCheckOut());
    uerResetError();
  }
}

TEST_F(UrlStorePeersTest, DeletesAnswerWhatTheServerDid) {
  WebDAVPeer http(folder);
  AnonymousFTPPeer ftp(folder);
  if (!running(http) || !running(ftp)) GTEST_SKIP() << http.problem() << ftp.problem();
  http.writableFolder("/w");
  ftp.writableFolder("/w");
  const struct {
    const char* what;
    PeerServer* server;
    std::string url;
    bool goneBefore;
    bool locked;
    tResultCode result;
    bool there;
  } cases[] = {
      {"WebDAV", &http, http.url("/w/doc.txt"), false, false, kcomSuccess, false},
      {"WebDAV, already gone", &http, http.url("/w/doc.txt"), true, false, kcomSuccess, false},
      {"WebDAV, locked by another", &http, http.url("/w/doc.txt"), false, true, kcomFailure, true},
      {"FTP", &ftp, ftp.url("/w/doc.txt"), false, false, kcomSuccess, false},
      {"FTP, already gone", &ftp, ftp.url("/w/doc.txt"), true, false, kcomSuccess, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string onDisk = c.server->file("/w/doc.txt");
    folder.writeFile(onDisk.substr(folder.root().size() + 1), "content", 0666);
    folder.writeFile("www/w/copy.txt", "", 0666);
    CInterfacePtr<IAssetAccessVersions> holder;
    if (c.locked) {
      holder = versionsOf(c.url);
      ASSERT_TRUE(holder);
      ASSERT_EQ(kcomSuccess, holder->checkOut(access(http.url("/w/copy.txt"))));
    }
    tAccessRef file = access(c.url);
    if (c.goneBefore) std::filesystem::remove(onDisk);
    uerResetError();
    EXPECT_EQ(c.result, file->deleteAsset());
    EXPECT_EQ(c.result == kcomSuccess ? 0u : unsigned(kHTTPErrDelete), takeError());
    EXPECT_EQ(c.there, std::filesystem::exists(onDisk));
    if (holder) {
      EXPECT_EQ(kcomSuccess, holder->undoCheckOut());
    }
  }
}

}  // namespace

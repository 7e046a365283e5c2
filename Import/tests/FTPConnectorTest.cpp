// The FTP connector and its session pool against the test's own server on
// 127.0.0.1: reuse of sessions per server and login (and none of a session
// that refused a reply), the idle limit, the probing CWDs that tell files
// from folders, the fallback listing, the home folder, and the logins it
// caches.

#include "CFTPConnector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "FTPTestSupport.h"
#include "FakeFTPServer.h"
#include "TestErrors.h"
#include "URLProgressDoubles.h"
#include "URLTestSupport.h"
#include "comsComponentsFactory.h"
#include "updProductInfo.h"

namespace {

using Commands = std::vector<std::string>;

long countOf(const Commands& commands, const std::string& command) {
  return std::count(commands.begin(), commands.end(), command);
}

class FTPConnectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uerResetError();
    server.folders.insert("/pub");
    server.files["/pub/a.txt"] = "hello";
  }
  void TearDown() override { connector->exit(); }

  PtrReference<CURL> urlOf(const std::string& path, const char* login = "me:secret") {
    return heldURL(server.url(login, path).c_str());
  }
  PtrReference<CFileInfo> infoOf(const std::string& path, tFileType type, const char* login = "me:secret") {
    PtrReference<CURL> url = urlOf(path, login);
    url->setFileType(type);
    return PtrReference<CFileInfo>(new CFileInfo(url));
  }

  FakeFTPServer server;
  PtrReference<CFTPConnector> connector{new CFTPConnector(testClock, noProgressDisplay)};
};

TEST_F(FTPConnectorTest, RequestsOfOneServerAndUserReuseOneSession) {
  PtrReference<CFileInfo> first = infoOf("/pub/", kFileTypeFolder);
  PtrReference<CFileInfo> second = infoOf("/pub/", kFileTypeFolder);
  EXPECT_EQ(1, connector->list(first));
  server.clearCommands();
  EXPECT_EQ(1, connector->list(second));
  // The pooled session is checked with TYPE I before its command.
  EXPECT_EQ((Commands{"TYPE I", "PASV", "LIST /pub/"}), server.commands());
  EXPECT_EQ(1u, connector->getSessionCount());
  u32 count = 0;
  second->getNbRelatedAssets(&count);
  EXPECT_EQ(1u, count);
}

TEST_F(FTPConnectorTest, SessionsIdleForTwoMinutesAreClosed) {
  PtrReference<CFileInfo> info = infoOf("/pub/", kFileTypeFolder);
  EXPECT_EQ(1, connector->list(info));
  g_now += 119;
  EXPECT_EQ(1, connector->list(info));
  EXPECT_EQ(1, countOf(server.commands(), "CONNECT"));
  g_now += 120;
  EXPECT_EQ(1, connector->list(info));
  server.waitForClosedConnections(1);
  EXPECT_EQ(2, countOf(server.commands(), "CONNECT"));
  EXPECT_EQ(1u, connector->getSessionCount());
}

TEST_F(FTPConnectorTest, ADeadPooledSessionIsReplaced) {
  PtrReference<CFileInfo> info = infoOf("/pub/", kFileTypeFolder);
  EXPECT_EQ(1, connector->list(info));
  server.replies["TYPE"] = "421 Going away\r\n";
  server.clearCommands();
  // The check fails, the session is dropped, and a new one's TYPE fails
  // too: the request fails with the opening's error.
  EXPECT_EQ(0, connector->list(info));
  EXPECT_EQ(unsigned(kFTPErrType), takeError());
  EXPECT_EQ(0u, connector->getSessionCount());
}

// A session left in the middle of a reply past its limit is never handed
// out again: the next request connects anew.
TEST_F(FTPConnectorTest, ASessionThatRefusedAReplyIsNotReused) {
  std::string reply;
  for (int i = 0; i < 2000; ++i) reply += "150-" + std::string(1018, 'r') + "\r\n";
  server.replies["LIST"] = reply + "150 Here it comes\r\n";
  PtrReference<CFileInfo> info = infoOf("/pub/", kFileTypeFolder);
  EXPECT_EQ(0, connector->list(info));
  EXPECT_EQ(kReplyTooLongText, pendingErrorParam());
  EXPECT_EQ(unsigned(kFTPErrCommand), takeError());
  server.replies.clear();
  server.clearCommands();
  PtrReference<CFileInfo> again = infoOf("/pub/", kFileTypeFolder);
  EXPECT_EQ(1, connector->list(again));
  EXPECT_EQ(1, countOf(server.commands(), "CONNECT"));
  EXPECT_EQ(1u, connector->getSessionCount());
}

TEST_F(FTPConnectorTest, ThreadsRequestingAtOnceEachGetASessionOfTheirOwn) {
  constexpr int kThreads = 4;
  constexpr int kRequests = 5;
  std::vector<int> listed(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRequests; ++r) {
        PtrReference<CFileInfo> folder = infoOf("/pub/", kFileTypeFolder);
        u32 count = 0;
        if (connector->list(folder) && folder->getNbRelatedAssets(&count) && count == 1) ++listed[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(std::vector<int>(kThreads, kRequests), listed);
  // A session serves one request at a time, so no more sessions were made
  // than requests ran at once.
  EXPECT_LE(countOf(server.commands(), "CONNECT"), kThreads);
  EXPECT_LE(connector->getSessionCount(), u32(kThreads));
}

TEST_F(FTPConnectorTest, SessionsMatchByHostPortUserAndPasswordExceptAnonymous) {
  PtrReference<CURL> pooled = urlOf("/", "me:secret");
  PtrReference<CFTPSession> session(new CFTPSession(pooled, nullptr));
  PtrReference<CURL> anonymous = urlOf("/", "anonymous:a@x");
  PtrReference<CFTPSession> anonymousSession(new CFTPSession(anonymous, nullptr));
  const struct {
    const char* what;
    const PtrReference<CFTPSession>& session;
    std::string url;
    int same;
  } cases[] = {
      {"same login, other path", session, server.url("me:secret", "/pub/"), 1},
      {"other password", session, server.url("me:other", "/"), 0},
      {"other user", session, server.url("you:secret", "/"), 0},
      {"user in other case", session, server.url("Me:secret", "/"), 0},
      {"other port", session, "ftp://me:secret@127.0.0.1:1/", 0},
      {"other host", session, "ftp://me:secret@localhost:" + std::to_string(server.port()) + "/", 0},
      {"anonymous with another password", anonymousSession, server.url("anonymous:b@y", "/"), 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.same, CFTPSessionPool::hasSameURL(c.session, heldURL(c.url.c_str()))) << c.what;
  }
}

TEST_F(FTPConnectorTest, FileTypesAreFoundWithACWDThatLeavesTheURLAlone) {
  const struct {
    const char* path;
    tFileType stored;
    tFileType expected;
    bool asksServer;
  } cases[] = {
      {"/pub", kFileTypeUnknown, kFileTypeFolder, true},
      {"/pub/a.txt", kFileTypeUnknown, kFileTypeFile, true},
      {"/pub/", kFileTypeFolder, kFileTypeFolder, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    PtrReference<CURL> url = urlOf(c.path);
    url->setFileType(c.stored);
    server.clearCommands();
    tFileType type = kFileTypeLink;
    EXPECT_EQ(1, connector->getFileType(url, &type));
    EXPECT_EQ(c.expected, type);
    EXPECT_EQ(c.stored, url->getFileType());
    EXPECT_EQ(c.asksServer, countOf(server.commands(), "CWD " + std::string(c.path)) == 1);
  }
  EXPECT_EQ(0u, takeError());
}

TEST_F(FTPConnectorTest, ExistenceOfFoldersAndFiles) {
  PtrReference<CFileInfo> unknown = infoOf("/pub", kFileTypeUnknown);
  EXPECT_EQ(1, connector->existsURL(unknown));
  EXPECT_EQ(kFileTypeFolder, unknown->getURL()->getFileType());

  PtrReference<CFileInfo> file = infoOf("/pub/a.txt", kFileTypeUnknown);
  EXPECT_EQ(1, connector->existsURL(file));
  EXPECT_EQ(kFileTypeFile, file->getURL()->getFileType());
  EXPECT_EQ(5u, file->getDataSize());

  for (const auto& [path, type] : {std::pair{"/nothing/", kFileTypeFolder}, std::pair{"/pub/none", kFileTypeFile}}) {
    SCOPED_TRACE(path);
    uerResetError();
    PtrReference<CFileInfo> missing = infoOf(path, type);
    EXPECT_EQ(0, connector->existsURL(missing));
    EXPECT_EQ(unsigned(kFTPErrEmptyListing), takeError());
  }
}

TEST_F(FTPConnectorTest, APathUnderTheHomeFolderIsFound) {
  server.home = "/home/me";
  server.folders.insert("/home");
  server.folders.insert("/home/me");
  server.folders.insert("/home/me/docs");
  PtrReference<CFileInfo> info = infoOf("/docs/", kFileTypeFolder);
  EXPECT_EQ(1, connector->existsURL(info));
  EXPECT_EQ("/home/me/docs/", utf8(info->getURL()->getPath()));
}

TEST_F(FTPConnectorTest, AServerThatRefusesLISTWithAPathIsListedByTheFallback) {
  server.listTakesNoPath = true;
  PtrReference<CFileInfo> folder = infoOf("/pub/", kFileTypeFolder);
  EXPECT_EQ(1, connector->open(folder));
  u32 count = 0;
  folder->getNbRelatedAssets(&count);
  EXPECT_EQ(1u, count);
  const Commands sent = server.commands();
  EXPECT_EQ(1, countOf(sent, "CWD pub"));
  EXPECT_EQ(1, countOf(sent, "LIST"));
  EXPECT_EQ("CWD /", sent.back());

  PtrReference<CFileInfo> file = infoOf("/pub/a.txt", kFileTypeFile);
  EXPECT_EQ(1, connector->open(file));
  EXPECT_EQ(5u, file->getDataSize());
  PtrReference<CFileInfo> unknown = infoOf("/pub/x", kFileTypeUnknown);
  EXPECT_EQ(0, connector->open(unknown));
}

TEST_F(FTPConnectorTest, LinksResolveToTheirFolderOrFile) {
  server.folders.insert("/pub/real");
  server.listings["/pub/"] = "lrwxrwxrwx 1 o g 4 Jan 5 2009 latest -> real\r\n"
                             "lrwxrwxrwx 1 o g 5 Jan 5 2009 current -> a.txt\r\n"
                             "lrwxrwxrwx 1 o g 5 Jan 5 2009 top -> /pub/a.txt\r\n";
  PtrReference<CFileInfo> folder = infoOf("/pub/", kFileTypeFolder);
  ASSERT_EQ(1, connector->list(folder));
  u32 count = 0;
  folder->getNbRelatedAssets(&count);
  ASSERT_EQ(3u, count);
  const struct {
    u32 index;
    const char* path;
    tFileType type;
  } cases[] = {{0, "/pub/real/", kFileTypeFolder}, {1, "/pub/a.txt", kFileTypeFile}, {2, "/pub/a.txt", kFileTypeFile}};
  for (const auto& c : cases) {
    PtrReference<CFileInfo> link;
    folder->getIndFileInfo(c.index, link);
    ASSERT_EQ(kFileTypeLink, link->getURL()->getFileType());
    EXPECT_EQ(1, connector->open(link)) << c.index;
    EXPECT_EQ(c.path, utf8(link->getURL()->getPath())) << c.index;
    EXPECT_EQ(c.type, link->getURL()->getFileType());
  }
  // A link without a known target is probed by its own path.
  PtrReference<CFileInfo> toFolder = infoOf("/pub/real", kFileTypeLink);
  EXPECT_EQ(1, connector->resolveLink(toFolder));
  EXPECT_EQ("/pub/real/", utf8(toFolder->getURL()->getPath()));
  EXPECT_EQ(kFileTypeFolder, toFolder->getURL()->getFileType());
}

TEST_F(FTPConnectorTest, TransfersAndDeletionRunOnPooledSessions) {
  PtrReference<CFileInfo> file = infoOf("/pub/a.txt", kFileTypeFile);
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  EXPECT_EQ(1, connector->downloadFile(file, stream));
  u64 size = 0;
  stream->getSize(&size);
  EXPECT_EQ(5u, size);
  PtrReference<CFileInfo> copy = infoOf("/pub/b.txt", kFileTypeFile);
  EXPECT_EQ(1, connector->uploadFile(stream, copy, 1));
  EXPECT_EQ("hello", server.storedFiles()["/pub/b.txt"]);
  PtrReference<CURL> b = copy->getURL();
  EXPECT_EQ(1, connector->deleteFile(b));
  EXPECT_EQ(0u, server.storedFiles().count("/pub/b.txt"));
  EXPECT_EQ(1u, connector->getSessionCount());

  connector->exit();
  EXPECT_EQ(0u, connector->getSessionCount());
  server.waitForClosedConnections(1);
}

TEST_F(FTPConnectorTest, NoSessionNoRequest) {
  server.users.erase("me");
  PtrReference<CFileInfo> file = infoOf("/pub/a.txt", kFileTypeFile);
  EXPECT_EQ(0, connector->list(file));
  EXPECT_NE(0u, takeError());
  EXPECT_EQ(0u, connector->getSessionCount());
}

// The process's product information for the scope, then the one before.
class ProductScope {
 public:
  ProductScope(u8 hasUI, u8 isServer) {
    tProductInfo* current = nullptr;
    updGetInfo(&current, nullptr);
    if (current) m_previous = *current;
    tProductInfo changed = m_previous;
    changed.hasUI = hasUI;
    changed.isServer = isServer;
    updSetInfo(&changed);
  }
  ~ProductScope() { updSetInfo(&m_previous); }
  ProductScope(const ProductScope&) = delete;
  ProductScope& operator=(const ProductScope&) = delete;

 private:
  tProductInfo m_previous{};
};

TEST_F(FTPConnectorTest, ReferencesTakeCachedLoginsInProcessesThatMayAskTheUser) {
  PtrReference<CURL> cachedURL = urlOf("/", "me:cached");
  connector->cacheAuthentication(PtrReference<CAuthInfo>(new CAuthInfo(kAuthNone, cachedURL)));
  const struct {
    const char* what;
    u8 hasUI, isServer;
    const char* login;
    const char* password;  // of the information's login afterwards
  } cases[] = {
      {"client with UI: the cached login", 1, 0, "me:own", "cached"},
      {"server: nothing changes", 1, 1, "me:own", "own"},
      {"no UI: nothing changes", 0, 0, "me:own", "own"},
      {"anonymous: nothing changes", 1, 0, "anonymous:a@x", "a@x"},
      {"another user: the URL's own login", 1, 0, "you:yours", "yours"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ProductScope product(c.hasUI, c.isServer);
    PtrReference<CFileInfo> info = infoOf("/pub/a.txt", kFileTypeFile, c.login);
    PtrReference<CAuthInfo> auth;
    EXPECT_EQ(1, connector->authenticateURLAssetRef(info, auth));
    ASSERT_TRUE(info->getAuthInfo());
    EXPECT_EQ(c.password, utf8(info->getAuthInfo()->getPassword()));
  }
}

TEST_F(FTPConnectorTest, OnlyNamedLoginsNotCachedYetAreStored) {
  PtrReference<CURL> url = urlOf("/", "me:secret");
  PtrReference<CAuthInfo> login(new CAuthInfo(kAuthNone, url));
  EXPECT_EQ(1, connector->cacheAuthentication(login));
  PtrReference<CAuthInfo> found;
  EXPECT_EQ(1, connector->getUserEntry(login, found));
  EXPECT_EQ("secret", utf8(found->getPassword()));

  PtrReference<CURL> anonymousURL = urlOf("/", "anonymous:a@x");
  PtrReference<CAuthInfo> anonymous(new CAuthInfo(kAuthNone, anonymousURL));
  EXPECT_EQ(1, connector->cacheAuthentication(anonymous));
  PtrReference<CAuthInfo> none;
  EXPECT_EQ(0, connector->getUserEntry(anonymous, none));
}

}  // namespace

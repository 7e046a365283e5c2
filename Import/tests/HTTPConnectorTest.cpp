// The HTTP connector's request loop against a scripted server of the
// test's own on 127.0.0.1: redirects followed up to their limit, the
// information request and its fall-back, 401 answered from the URL, the
// cache and the user, rejected credentials never sent again, and the pool
// of sessions.

#include "CHTTPConnector.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "CInterfacePtr.h"
#include "ScriptedHTTPServer.h"
#include "TestErrors.h"
#include "URLTestSupport.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"

namespace {

const std::string kDigestChallenge =
    "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"vault\", nonce=\"n1\"\r\n"
    "Content-Length: 0\r\n\r\n";

std::string redirectTo(const std::string& location) {
  return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n";
}

// The request's Authorization value, empty without one.
std::string authorization(const std::string& request) {
  const size_t at = request.find("\r\nAuthorization: ");
  if (at == std::string::npos) return "";
  const size_t from = at + 17;
  return request.substr(from, request.find("\r\n", from) - from);
}

std::string requestLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

class HTTPConnectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_show = uerSetShow(kuerShowNever);
    uerResetError();
  }
  void TearDown() override {
    uerResetError();
    uerSetShow(m_show);
  }

  static PtrReference<CFileInfo> infoFor(const std::string& url) {
    return PtrReference<CFileInfo>(new CFileInfo(heldURL(url.c_str())));
  }

  static CInterfacePtr<IDataStream> memoryStream() {
    CInterfacePtr<IDataStream> stream;
    EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
    return stream;
  }

  PtrReference<CHTTPConnector> connector{new CHTTPConnector};

 private:
  int m_show = 0;
};

TEST_F(HTTPConnectorTest, FollowsFiveRedirectsAndNoMore) {
  for (const unsigned redirects : {5u, 6u}) {
    SCOPED_TRACE(redirects);
    std::vector<std::string> replies;
    for (unsigned i = 1; i <= redirects; ++i) replies.push_back(redirectTo("/r" + std::to_string(i)));
    replies.push_back("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody");
    ScriptedHTTPServer server(replies);
    PtrReference<CFileInfo> info = infoFor(server.url("/start"));
    CInterfacePtr<IDataStream> out = memoryStream();
    const int result = connector->downloadFile(info, out);
    if (redirects == 5) {
      EXPECT_EQ(1, result);
      EXPECT_EQ(0u, takeError());
      EXPECT_EQ("/r5", utf8(info->getURL()->getPath()));
      EXPECT_EQ(4u, info->getDataSize());
      EXPECT_EQ("GET /r5 HTTP/1.0", requestLine(server.requests().back()));
    } else {
      EXPECT_EQ(0, result);
      EXPECT_EQ("HTTP/1.1 302 Found", pendingErrorParam());
      EXPECT_EQ(unsigned(kHTTPErrDownload), takeError());
      EXPECT_EQ(6u, server.requests().size()) << "the sixth redirect is not followed";
    }
  }
}

TEST_F(HTTPConnectorTest, TheInformationRequestFallsBackToAHeaderOnlyGet) {
  const std::string multistatus =
      "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/f.txt</D:href>"
      "<D:propstat><D:prop><D:getcontentlength>42</D:getcontentlength></D:prop>"
      "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>";
  const std::string allowsPropFind = "HTTP/1.1 200 OK\r\nAllow: GET, PROPFIND\r\nContent-Length: 0\r\n\r\n";
  const std::string headReply = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> replies;
    std::vector<std::string> requestLines;
    int versioning;
    u64 size;
  } cases[] = {
      {"a WebDAV server", {allowsPropFind, "HTTP/1.1 207 Multi-Status\r\n\r\n" + multistatus},
       {"OPTIONS /f.txt HTTP/1.1", "PROPFIND /f.txt HTTP/1.1"}, 1, 42},
      {"no PROPFIND in Allow", {"HTTP/1.1 200 OK\r\nAllow: GET, HEAD\r\n\r\n", headReply},
       {"OPTIONS /f.txt HTTP/1.1", "GET /f.txt HTTP/1.0"}, 0, 7},
      {"a PROPFIND refused",
       {allowsPropFind, "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n", headReply},
       {"OPTIONS /f.txt HTTP/1.1", "PROPFIND /f.txt HTTP/1.1", "GET /f.txt HTTP/1.0"}, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedHTTPServer server(c.replies);
    PtrReference<CFileInfo> info = infoFor(server.url("/f.txt"));
    ASSERT_EQ(1, connector->open(info));
    EXPECT_EQ(0u, takeError()) << "nothing left behind by the fall-back";
    std::vector<std::string> lines;
    for (const std::string& request : server.requests()) lines.push_back(requestLine(request));
    EXPECT_EQ(c.requestLines, lines);
    EXPECT_EQ(c.versioning, info->hasVersioning());
    EXPECT_EQ(c.size, info->getDataSize());
    EXPECT_EQ(kFileTypeFile, info->getURL()->getFileType()) << "an unknown type is read as a file";
  }
}

TEST_F(HTTPConnectorTest, ChallengesAreAnsweredFromTheURLThenFromTheCache) {
  ScriptedHTTPServer server({kDigestChallenge, ScriptedHTTPServer::kEmptyOK, kDigestChallenge, ScriptedHTTPServer::kEmptyOK});
  PtrReference<CFileInfo> first = infoFor("http://me:pw@127.0.0.1:" + std::to_string(server.port()) + "/d/a.txt");
  ASSERT_EQ(1, connector->existsURL(first));
  // A second file in the folder, without a login of its own.
  PtrReference<CFileInfo> second = infoFor(server.url("/d/b.txt"));
  ASSERT_EQ(1, connector->existsURL(second));
  EXPECT_EQ(0u, takeError());
  const std::vector<std::string> requests = server.requests();
  ASSERT_EQ(4u, requests.size());
  EXPECT_EQ(0u, authorization(requests[0]).find("Basic ")) << "the URL's login goes with the first request";
  EXPECT_EQ(0u, authorization(requests[1]).find("Digest username=\"me\", realm=\"vault\", nonce=\"n1\", "
                                                "uri=\"/d/a.txt\""));
  EXPECT_EQ("", authorization(requests[2]));
  EXPECT_EQ(0u, authorization(requests[3]).find("Digest username=\"me\", realm=\"vault\", nonce=\"n1\", "
                                                "uri=\"/d/b.txt\""))
      << "the cached login answers the same realm without asking";
  EXPECT_EQ("me", utf8(second->getURL()->getUsername()));
}

TEST_F(HTTPConnectorTest, RefusedCredentialsAreNotSentAgain) {
  // The URL's own login, refused: the operation ends with the refusal.
  {
    ScriptedHTTPServer server({kDigestChallenge, kDigestChallenge, kDigestChallenge});
    PtrReference<CFileInfo> info = infoFor("http://me:bad@127.0.0.1:" + std::to_string(server.port()) + "/a.txt");
    EXPECT_EQ(0, connector->downloadFile(info, memoryStream()));
    EXPECT_EQ("HTTP/1.1 401 Unauthorized", pendingErrorParam());
    EXPECT_EQ(unsigned(kHTTPErrDownload), takeError());
    EXPECT_EQ(2u, server.requests().size());
  }
  // A cached login, refused: it leaves the cache and the user is asked
  // (which no user interface can answer here).
  {
    ScriptedHTTPServer server({kDigestChallenge, kDigestChallenge});
    PtrReference<CAuthInfo> stale(new CAuthInfo(kAuthDigest, heldURL(server.url("/").c_str())));
    stale->setUsername(CXString("old"));
    stale->setPassword(CXString("expired"));
    stale->setRealm(CXString("vault"));
    ASSERT_EQ(1, connector->cacheAuthentication(stale));
    PtrReference<CFileInfo> info = infoFor(server.url("/a.txt"));
    EXPECT_EQ(0, connector->downloadFile(info, memoryStream()));
    EXPECT_EQ(3006u, takeError());
    EXPECT_EQ(0u, authorization(server.requests().at(1)).find("Digest username=\"old\""));
    PtrReference<CAuthInfo> found;
    EXPECT_EQ(0, connector->getAuthCache().getRealmPathEntry(stale, found)) << "the refused login left the cache";
  }
}

TEST_F(HTTPConnectorTest, AChallengeWithoutALoginAsksTheUser) {
  ScriptedHTTPServer server({kDigestChallenge});
  PtrReference<CFileInfo> info = infoFor(server.url("/a.txt"));
  EXPECT_EQ(0, connector->lock(info));
  EXPECT_EQ(3006u, takeError());
}

TEST_F(HTTPConnectorTest, DeletesByURLAloneAndReportsMissingFiles) {
  ScriptedHTTPServer server({"HTTP/1.1 204 No Content\r\n\r\n", "HTTP/1.1 404 Not Found\r\n\r\n"});
  PtrReference<CURL> url = heldURL(server.url("/x/gone.txt").c_str());
  ASSERT_EQ(1, connector->deleteFile(url));
  EXPECT_EQ("DELETE /x/gone.txt HTTP/1.0", requestLine(server.requests().at(0)));
  PtrReference<CFileInfo> info = infoFor(server.url("/x/gone.txt"));
  EXPECT_EQ(0, connector->existsURL(info));
  EXPECT_EQ("/x/gone.txt", pendingErrorParam());
  EXPECT_EQ(unsigned(CHTTPConnector::kErrorNoSuchURL), takeError());
}

TEST_F(HTTPConnectorTest, OpenRefusesLinks) {
  PtrReference<CFileInfo> info = infoFor("http://127.0.0.1:1/link");
  ASSERT_EQ(1, info->getURL()->setFileType(kFileTypeLink));
  EXPECT_EQ(0, connector->open(info));
  EXPECT_EQ(unsigned(kURLErrBadParameter), takeError());
}

TEST_F(HTTPConnectorTest, EachRequestHasItsOwnSessionAndTheHostsLastOneStaysListed) {
  ScriptedHTTPServer server({ScriptedHTTPServer::kEmptyOK, ScriptedHTTPServer::kEmptyOK});
  ScriptedHTTPServer other({ScriptedHTTPServer::kEmptyOK});
  PtrReference<CFileInfo> a = infoFor(server.url("/a"));
  PtrReference<CFileInfo> b = infoFor(server.url("/b"));
  PtrReference<CFileInfo> c = infoFor(other.url("/c"));
  ASSERT_EQ(1, connector->existsURL(a));
  ASSERT_EQ(1, connector->existsURL(b));
  EXPECT_EQ(2u, server.requests().size()) << "two connections";
  EXPECT_EQ(1u, connector->getNbSessions()) << "the first left the pool when the second was taken";
  ASSERT_EQ(1, connector->existsURL(c));
  EXPECT_EQ(2u, connector->getNbSessions());
  EXPECT_EQ(1, connector->purge()) << "nothing idle yet";
  EXPECT_EQ(2u, connector->getNbSessions());
}

TEST_F(HTTPConnectorTest, AnAssetReferenceGetsTheCachedPasswordOfItsUser) {
  PtrReference<CFileInfo> anonymous = infoFor("http://127.0.0.1:1/d/a.txt");
  PtrReference<CAuthInfo> record;
  EXPECT_EQ(1, connector->authenticateURLAssetRef(anonymous, record));
  EXPECT_FALSE(record);

  PtrReference<CAuthInfo> known(new CAuthInfo(kAuthBasic, heldURL("http://me:secret@127.0.0.1:1/d/")));
  ASSERT_EQ(1, connector->cacheAuthentication(known));
  PtrReference<CFileInfo> info = infoFor("http://me@127.0.0.1:1/d/sub/a.txt");
  ASSERT_EQ(1, connector->authenticateURLAssetRef(info, record));
  ASSERT_TRUE(record);
  EXPECT_EQ("secret", utf8(info->getURL()->getPassword()));

  PtrReference<CFileInfo> stranger = infoFor("http://you@127.0.0.1:1/d/a.txt");
  EXPECT_EQ(0, connector->authenticateURLAssetRef(stranger, record));
  EXPECT_EQ(3006u, takeError());
}

TEST_F(HTTPConnectorTest, ThreadsShareOneConnector) {
  constexpr int kThreads = 4;
  constexpr int kRequests = 5;
  ScriptedHTTPServer server(std::vector<std::string>(kThreads * kRequests, ScriptedHTTPServer::kEmptyOK));
  std::vector<int> succeeded(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const int show = uerSetShow(kuerShowNever);
      for (int i = 0; i < kRequests; ++i) {
        PtrReference<CFileInfo> info = infoFor(server.url("/t" + std::to_string(t) + "/" + std::to_string(i)));
        succeeded[t] += connector->existsURL(info);
      }
      uerSetShow(show);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(kRequests, succeeded[t]) << t;
  EXPECT_EQ(unsigned(kThreads * kRequests), server.requests().size());
  EXPECT_GE(unsigned(kThreads), connector->getNbSessions()) << "a host keeps at most one idle session per thread";
}

double g_poolNow = 0.0;
double poolClock() { return g_poolNow; }

TEST_F(HTTPConnectorTest, APurgeClosesOneIdleSessionAndNeverOneInUse) {
  ScriptedHTTPServer first({ScriptedHTTPServer::kWaitForClose});
  ScriptedHTTPServer second({ScriptedHTTPServer::kWaitForClose});
  g_poolNow = oiuCurrentPreciseTime();
  CHTTPSessionPool pool(poolClock);
  PtrReference<CURL> a = heldURL(first.url("/a").c_str());
  PtrReference<CURL> b = heldURL(second.url("/b").c_str());
  PtrReference<CHTTPSession> idle;
  PtrReference<CHTTPSession> busy;
  ASSERT_EQ(1, pool.getSession(a, idle));
  ASSERT_EQ(1, pool.releaseSession(idle));
  ASSERT_EQ(1, pool.getSession(b, busy));
  EXPECT_EQ(1, busy->isInUse());
  EXPECT_EQ(1, pool.purge());
  EXPECT_EQ(2u, pool.getNbSessions()) << "neither has been idle for two minutes";

  g_poolNow += CHTTPSessionPool::kIdleSeconds + 1.0;
  EXPECT_EQ(1, pool.purge());
  EXPECT_EQ(1u, pool.getNbSessions());
  EXPECT_EQ(0, idle->isConnected());
  EXPECT_EQ(1, pool.purge());
  EXPECT_EQ(1u, pool.getNbSessions()) << "a transfer in use keeps its connection";
  EXPECT_EQ(1, busy->isConnected());
  ASSERT_EQ(1, pool.releaseSession(busy));
  EXPECT_EQ(1, pool.purge());
  EXPECT_EQ(0u, pool.getNbSessions());
  EXPECT_EQ(0, busy->isConnected());
}

}  // namespace

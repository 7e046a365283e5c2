// The HTTP session against a scripted server of the test's own on
// 127.0.0.1: the requests it writes byte for byte (request lines, header
// order, Digest answers, Depth, Lock-Token, bodies), each form of reply
// body (content length, chunked, to the end of the stream, cut short),
// the limits of what a reply may make the session hold, redirects and
// challenges left for the connector, status errors and the content
// information copied from a reply.

#include "CHTTPSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "ScriptedHTTPServer.h"
#include "TestErrors.h"
#include "URLCommonUtils.h"
#include "URLProgressDoubles.h"
#include "URLTestSupport.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"
#include "ommMemory.h"

namespace {


// Sessions of these tests run quiet, as a server's would: nothing can
// cancel them and no display is made.
class HTTPSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_show = uerSetShow(kuerShowNever);
    uerResetError();
  }
  void TearDown() override {
    uerResetError();
    uerSetShow(m_show);
  }

  // A file information for `path` on the server, and a session opened for
  // it.
  PtrReference<CFileInfo> infoFor(const ScriptedHTTPServer& server, const std::string& path) {
    PtrReference<CFileInfo> info(new CFileInfo(heldURL(server.url(path).c_str())));
    session = new CHTTPSession(info->getURL());
    EXPECT_EQ(1, session->open());
    return info;
  }

  static CInterfacePtr<IDataStream> memoryStream(const std::string& bytes = "") {
    CInterfacePtr<IDataStream> stream;
    EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
    if (!bytes.empty()) {
      EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
    }
    return stream;
  }

  static std::string contents(IDataStream* stream) {
    u64 size = 0;
    EXPECT_EQ(kcomSuccess, stream->getSize(&size));
    std::string bytes(size, '\0');
    EXPECT_EQ(kcomSuccess, stream->setPos(0));
    if (size) {
      EXPECT_EQ(kcomSuccess, stream->read(bytes.data(), size));
    }
    return bytes;
  }

  PtrReference<CHTTPSession> session;
  int m_show = 0;
};

std::string hostLine(const ScriptedHTTPServer& server) {
  return "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
}

TEST_F(HTTPSessionTest, WritesEachRequestWithItsLinesInOrder) {
  const std::string multistatus =
      "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/a/b.txt</D:href>"
      "<D:propstat><D:prop><D:getcontentlength>42</D:getcontentlength></D:prop>"
      "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>";
  const std::string lockAnswer =
      "<?xml version=\"1.0\"?><D:prop xmlns:D=\"DAV:\"><D:lockdiscovery><D:activelock>"
      "<D:locktype><D:write/></D:locktype><D:lockscope><D:exclusive/></D:lockscope>"
      "<D:locktoken><D:href>opaquelocktoken:e71d4fae</D:href></D:locktoken></D:activelock></D:lockdiscovery></D:prop>";
  const auto xmlReply = [](const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
  };
  const std::string common = "Connection: close\r\nUser-Agent: Velmora\r\n";
  struct Case {
    const char* what;
    std::string reply;
    std::function<int(CHTTPSession&, PtrReference<CFileInfo>&)> run;
    std::string requestLine;
    std::string fields;  // after the common lines, before Host
    std::string afterHost;
    std::string body;
  } cases[] = {
      {"head", ScriptedHTTPServer::kEmptyOK, [](CHTTPSession& s, PtrReference<CFileInfo>& i) { return s.head(i); },
       "GET /a/b.txt HTTP/1.0", common, "", ""},
      {"delete", ScriptedHTTPServer::kEmptyOK, [](CHTTPSession& s, PtrReference<CFileInfo>& i) { return s.remove(i); },
       "DELETE /a/b.txt HTTP/1.0", common, "", ""},
      {"options", "HTTP/1.1 200 OK\r\nAllow: GET, PROPFIND\r\nContent-Length: 0\r\n\r\n",
       [](CHTTPSession& s, PtrReference<CFileInfo>& i) { return s.supportOption(i, kHTTPCommandPropFind); },
       "OPTIONS /a/b.txt HTTP/1.1", common, "", ""},
      {"propfind: a length of 0 and Depth 1, no body", xmlReply("207 Multi-Status", multistatus),
       [](CHTTPSession& s, PtrReference<CFileInfo>& i) { return s.propFind(i); }, "PROPFIND /a/b.txt HTTP/1.1",
       "Connection: close\r\nContent-Type: text/xml\r\nContent-Length: 0\r\nDepth: 1\r\nUser-Agent: Velmora\r\n",
       "", ""},
      {"lock: an exclusive write lock without owner or Depth", xmlReply("200 OK", lockAnswer),
       [](CHTTPSession& s, PtrReference<CFileInfo>& i) { return s.lock(i); }, "LOCK /a/b.txt HTTP/1.1", common,
       "Content-Type: text/html; charset=\"utf-8\"\r\nContent-Length: 160\r\nTimeout: Infinite\r\n",
       CHTTPSession::kLockBody},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedHTTPServer server({c.reply});
    PtrReference<CFileInfo> info = infoFor(server, "/a/b.txt");
    EXPECT_EQ(1, c.run(*session, info));
    EXPECT_EQ(0u, takeError());
    ASSERT_EQ(1u, server.requests().size());
    EXPECT_EQ(c.requestLine + "\r\n" + c.fields + hostLine(server) + c.afterHost + "\r\n" + c.body,
              server.requests()[0]);
    EXPECT_EQ(0, session->isConnected()) << "every request closes its connection";
  }
  EXPECT_EQ(160u, sizeof CHTTPSession::kLockBody - 1);
}

TEST_F(HTTPSessionTest, TheReadersFillTheFileInformationOfWebDAVAnswers) {
  const std::string multistatus =
      "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/a/b.txt</D:href>"
      "<D:propstat><D:prop><D:getcontentlength>42</D:getcontentlength></D:prop>"
      "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>";
  // The multistatus in two chunks.
  const std::string chunked = "HTTP/1.1 207 Multi-Status\r\nTransfer-Encoding: chunked\r\n\r\n" +
                              [&] {
                                char size[16];
                                std::snprintf(size, sizeof size, "%zx", multistatus.size() - 10);
                                return std::string(size);
                              }() +
                              "\r\n" + multistatus.substr(0, multistatus.size() - 10) + "\r\na\r\n" +
                              multistatus.substr(multistatus.size() - 10) + "\r\n0\r\n\r\n";
  ScriptedHTTPServer server({chunked});
  PtrReference<CFileInfo> info = infoFor(server, "/a/b.txt");
  ASSERT_EQ(1, session->propFind(info));
  EXPECT_EQ(42u, info->getDataSize());
}

TEST_F(HTTPSessionTest, UnlockSendsTheTokenInAngleBracketsBeforeTheAuthorization) {
  ScriptedHTTPServer server({"HTTP/1.1 204 No Content\r\n\r\n"});
  PtrReference<CFileInfo> info(new CFileInfo(heldURL(server.url("/a/b.txt").c_str())));
  ASSERT_EQ(1, info->getURL()->setLogin(CXString("Aladdin"), CXString("open sesame")));
  ASSERT_EQ(1, info->setURL(info->getURL()));
  PtrReference<CLockInfo> lock(new CLockInfo);
  lock->setLockToken(CXString("opaquelocktoken:e71d4fae"));
  info->setLockInfo(lock);
  session = new CHTTPSession(info->getURL());
  ASSERT_EQ(1, session->open());
  ASSERT_EQ(1, session->unlock(info));
  ASSERT_EQ(1u, server.requests().size());
  EXPECT_EQ("UNLOCK /a/b.txt HTTP/1.1\r\nConnection: close\r\nUser-Agent: Velmora\r\n" + hostLine(server) +
                "Lock-Token: <opaquelocktoken:e71d4fae>\r\n"
                "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n",
            server.requests()[0]);
}

TEST_F(HTTPSessionTest, UnlockWithoutALockSendsNothing) {
  ScriptedHTTPServer server({});
  PtrReference<CFileInfo> info(new CFileInfo(heldURL(server.url("/a/b.txt").c_str())));
  session = new CHTTPSession(info->getURL());
  EXPECT_EQ(0, session->unlock(info));
  EXPECT_EQ(0u, takeError());
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HTTPSessionTest, ALockTokenWithALineBreakIsNotSent) {
  ScriptedHTTPServer server({});
  PtrReference<CFileInfo> info(new CFileInfo(heldURL(server.url("/a/b.txt").c_str())));
  PtrReference<CLockInfo> lock(new CLockInfo);
  lock->setLockToken(CXString("t>\r\nX-Injected: 1"));
  info->setLockInfo(lock);
  session = new CHTTPSession(info->getURL());
  EXPECT_EQ(0, session->unlock(info));
  EXPECT_EQ(unsigned(kURLErrBadParameter), takeError());
}

TEST_F(HTTPSessionTest, ADigestRecordAnswersForTheMethodAndPathOfTheRequest) {
  ScriptedHTTPServer server({ScriptedHTTPServer::kEmptyOK});
  PtrReference<CFileInfo> info(new CFileInfo(heldURL(server.url("/dir/index.html").c_str())));
  PtrReference<CAuthInfo> digest(new CAuthInfo(kAuthDigest, info->getURL()));
  digest->setUsername(CXString("Mufasa"));
  digest->setPassword(CXString("Circle Of Life"));
  digest->setRealm(CXString("testrealm@host.com"));
  digest->setNonce(CXString("dcd98b7102dd2f0e8b11d0f600bfb0c093"));
  ASSERT_EQ(1, info->setAuthInfo(digest));
  session = new CHTTPSession(info->getURL());
  ASSERT_EQ(1, session->open());
  ASSERT_EQ(1, session->head(info));
  EXPECT_EQ(0u, takeError()) << "answering a challenge leaves no error behind";
  const std::string request = server.requests().at(0);
  // RFC 2617's example inputs in the RFC 2069 form, the Authorization last.
  const std::string expected =
      "Authorization: Digest username=\"Mufasa\", realm=\"testrealm@host.com\", "
      "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", uri=\"/dir/index.html\", "
      "response=\"670fd8c2df070c60b045671b8b24ff02\"\r\n\r\n";
  ASSERT_GE(request.size(), expected.size());
  EXPECT_EQ(expected, request.substr(request.size() - expected.size()));
}

TEST_F(HTTPSessionTest, UploadSendsTheStreamWithItsLength) {
  std::string data(40000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 13 + i / 7);
  ScriptedHTTPServer server({"HTTP/1.1 201 Created\r\nContent-Length: 7\r\n\r\ncreated"});
  PtrReference<CFileInfo> info = infoFor(server, "/up/f.bin");
  CInterfacePtr<IDataStream> in = memoryStream(data);
  ASSERT_EQ(1, session->upload(in, info));
  const std::string request = server.requests().at(0);
  EXPECT_EQ("PUT /up/f.bin HTTP/1.0\r\nConnection: close\r\nUser-Agent: Velmora\r\n" + hostLine(server) +
                "Content-Length: 40000\r\n\r\n",
            request.substr(0, request.find("\r\n\r\n") + 4));
  EXPECT_TRUE(request.substr(request.find("\r\n\r\n") + 4) == data) << "the body is the stream";
  EXPECT_EQ(40000u, info->getDataSize()) << "the size sent, not that of the reply's message";
}

TEST_F(HTTPSessionTest, WritesToALockedResourceCarryTheLockToken) {
  ScriptedHTTPServer server({"HTTP/1.1 204 No Content\r\n\r\n", "HTTP/1.1 204 No Content\r\n\r\n",
                             ScriptedHTTPServer::kEmptyOK});
  PtrReference<CFileInfo> info = infoFor(server, "/locked.txt");
  PtrReference<CLockInfo> lock(new CLockInfo);
  lock->setLockToken(CXString("opaquelocktoken:e71d4fae"));
  info->setLockInfo(lock);
  ASSERT_EQ(1, session->upload(memoryStream("new"), info));
  ASSERT_EQ(1, session->open());
  ASSERT_EQ(1, session->remove(info));
  ASSERT_EQ(1, session->open());
  ASSERT_EQ(1, session->head(info));
  const std::vector<std::string> requests = server.requests();
  ASSERT_EQ(3u, requests.size());
  EXPECT_EQ("PUT /locked.txt HTTP/1.0\r\nConnection: close\r\nUser-Agent: Velmora\r\n" + hostLine(server) +
                "Content-Length: 3\r\nIf: (<opaquelocktoken:e71d4fae>)\r\n\r\nnew",
            requests[0]);
  EXPECT_NE(std::string::npos, requests[1].find("\r\nIf: (<opaquelocktoken:e71d4fae>)\r\n"));
  EXPECT_EQ(std::string::npos, requests[2].find("\r\nIf: ")) << "a read needs no token";
}

TEST_F(HTTPSessionTest, DownloadsEachFormOfReplyBody) {
  std::string big(70000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 31 + i / 511);
  struct Case {
    const char* what;
    std::string reply;
    int result;
    std::string body;
    unsigned error;
  } cases[] = {
      {"content length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 1, "hello", 0},
      {"to the end of the stream", "HTTP/1.0 200 OK\r\n\r\n" + big, 1, big, 0},
      {"one chunk of 5 bytes", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 1,
       "hello", 0},
      {"chunks with an extension",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nhel\r\n2\r\nlo\r\n0\r\n\r\n", 1, "hello", 0},
      {"a size line that is not hexadecimal",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n", 0, "", kHTTPErrDownload},
      {"a chunk cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nhello", 0, "",
       kHTTPErrDownload},
      {"fewer bytes than the length announced", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", 0, "",
       kHTTPErrDownload},
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nnot", 0, "", kHTTPErrDownload},
      {"no reply at all", ScriptedHTTPServer::kSilentClose, 0, "", kHTTPErrDownload},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedHTTPServer server({c.reply});
    PtrReference<CFileInfo> info = infoFor(server, "/f.bin");
    CInterfacePtr<IDataStream> out = memoryStream("left over from before, longer than the body");
    EXPECT_EQ(c.result, session->download(info, out));
    EXPECT_EQ(c.error, takeError());
    if (!c.result) continue;
    EXPECT_TRUE(contents(out) == c.body);
    EXPECT_EQ(c.body.size(), info->getDataSize());
    const int crc = int(CRC32(c.body.data(), unsigned(c.body.size())));
    EXPECT_EQ(std::to_string(crc), utf8(info->getModificationID()));
  }
}

// What the session keeps in memory of a reply is bounded: a header or a
// chunk line of exactly its limit is read; one byte more, a header that
// never ends while the server goes on sending, and a WebDAV answer past its
// limit (plain or chunked) fail the request with its own error and "reply
// too long", and the connection is closed. The servers make the large
// replies as they send them, so that no test holds them.
TEST_F(HTTPSessionTest, RepliesPastTheirLimitsFailTheRequest) {
  using Run = std::function<int(CHTTPSession&, PtrReference<CFileInfo>&)>;
  const Run head = [](CHTTPSession& s, PtrReference<CFileInfo>& i) { return s.head(i); };
  const Run propFind = [](CHTTPSession& s, PtrReference<CFileInfo>& i) { return s.propFind(i); };
  const Run download = [](CHTTPSession& s, PtrReference<CFileInfo>& i) { return s.download(i, memoryStream()); };
  // A reply whose header, up to its empty line, has `size` bytes.
  const auto headerOf = [](size_t size) {
    const std::string start = "HTTP/1.1 200 OK\r\nX-Fill: ";
    return start + std::string(size - start.size() - 4, 'f') + "\r\n\r\n";
  };
  // A chunked body of one chunk whose size line has `size` bytes.
  const auto chunkLineOf = [](size_t size) {
    return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;" + std::string(size - 4, 'e') +
           "\r\nhello\r\n0\r\n\r\n";
  };
  const std::string multistatus = "HTTP/1.1 207 Multi-Status\r\n";
  struct Case {
    const char* what;
    std::string reply;
    Run run;
    unsigned error;  // 0: the request succeeds
  } cases[] = {
      {"a header of the limit", headerOf(kReplyLimitHTTPHeader), head, 0},
      {"a header one byte past it", headerOf(kReplyLimitHTTPHeader + 1), head, kHTTPErrHead},
      {"a header that never ends",
       ScriptedHTTPServer::generated("HTTP/1.1 200 OK\r\nX-Fill: ", 'f', ScriptedHTTPServer::kEndless), head,
       kHTTPErrHead},
      {"a chunk line of the limit", chunkLineOf(kReplyLimitChunkLine), download, 0},
      {"a chunk line one byte past it", chunkLineOf(kReplyLimitChunkLine + 1), download, kHTTPErrDownload},
      {"a chunked WebDAV answer past its limit",
       ScriptedHTTPServer::generated(multistatus + "Transfer-Encoding: chunked\r\n\r\n10000001\r\n", 'x',
                                     kReplyLimitBody + 1ull, "\r\n0\r\n\r\n"),
       propFind, kHTTPErrOptions},
      {"a plain WebDAV answer past its limit",
       ScriptedHTTPServer::generated(multistatus + "\r\n", 'x', kReplyLimitBody + 1ull), propFind, kHTTPErrOptions},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedHTTPServer server({c.reply});
    PtrReference<CFileInfo> info = infoFor(server, "/dav/big");
    EXPECT_EQ(c.error ? 0 : 1, c.run(*session, info));
    EXPECT_EQ(c.error ? kReplyTooLongText : "", pendingErrorParam());
    EXPECT_EQ(c.error, takeError());
    EXPECT_EQ(0, session->isConnected());
    EXPECT_LE(ommGetHdlSize(session->getBuffer()), kReplyLimitBody);
  }
}

// A download keeps nothing in memory: it has no limit.
TEST_F(HTTPSessionTest, ADownloadIntoAFileIsNotLimited) {
  const u64 size = 300ull * 1024 * 1024;
  ScriptedHTTPServer server({ScriptedHTTPServer::generated(
      "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n", 'd', size)});
  PtrReference<CFileInfo> info = infoFor(server, "/big.bin");
  CInterfacePtr<IDataStream> file;
  ASSERT_EQ(kcomSuccess, createTempFileStreamInstance(&file));
  ASSERT_EQ(1, session->download(info, file));
  u64 written = 0;
  EXPECT_EQ(kcomSuccess, file->getSize(&written));
  EXPECT_EQ(size, written);
  EXPECT_EQ(size, info->getDataSize());
}

TEST_F(HTTPSessionTest, AStatusErrorCarriesTheServersStatusLine) {
  ScriptedHTTPServer server({"HTTP/1.1 404 Not Found\r\n\r\n", "HTTP/1.1 500 Server Error\r\n\r\n"});
  PtrReference<CFileInfo> info = infoFor(server, "/gone.txt");
  EXPECT_EQ(0, session->remove(info));
  EXPECT_EQ("HTTP/1.1 404 Not Found", pendingErrorParam());
  EXPECT_EQ(unsigned(kHTTPErrDelete), takeError());
  session = new CHTTPSession(info->getURL());
  ASSERT_EQ(1, session->open());
  EXPECT_EQ(0, session->head(info));
  EXPECT_EQ(unsigned(kHTTPErrHead), takeError());
}

// "{port}" in a case stands for the server's port.
std::string withPort(std::string text, unsigned short port) {
  for (size_t at = text.find("{port}"); at != std::string::npos; at = text.find("{port}")) {
    text.replace(at, 6, std::to_string(port));
  }
  return text;
}

TEST_F(HTTPSessionTest, ARedirectReplacesTheURLAndRaisesTheFlag) {
  struct Case {
    const char* what;
    std::string location;
    std::string url;  // the new URL, masked; empty: the redirect fails
  } cases[] = {
      {"absolute", "http://127.0.0.1:{port}/x/y.txt", "http://me:*****@127.0.0.1:{port}/x/y.txt"},
      {"one slash after the colon", "http:/127.0.0.1:{port}/y.txt", "http://me:*****@127.0.0.1:{port}/y.txt"},
      {"a bare file name replaces the file name", "c%20d.txt", "http://me:*****@127.0.0.1:{port}/a/c%20d.txt"},
      {"relative with a folder", "sub/e.txt", "http://me:*****@127.0.0.1:{port}/a/sub/e.txt"},
      {"an absolute path", "/root/f.txt", "http://me:*****@127.0.0.1:{port}/root/f.txt"},
      {"another server gets no login", "http://other.example/g.txt", "http://other.example:80/g.txt"},
      {"a scheme this client cannot reach", "https://127.0.0.1/h.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedHTTPServer server({});
    ScriptedHTTPServer redirecting({"HTTP/1.1 302 Found\r\nLocation: " + withPort(c.location, server.port()) +
                                    "\r\n\r\n"});
    // The file is on `server`'s port; `redirecting` answers for it.
    PtrReference<CFileInfo> info(
        new CFileInfo(heldURL(withPort("http://me:pw@127.0.0.1:{port}/a/b.txt", server.port()).c_str())));
    session = new CHTTPSession(
        heldURL(("http://127.0.0.1:" + std::to_string(redirecting.port()) + "/a/b.txt").c_str()));
    ASSERT_EQ(1, session->open());
    const std::string before = utf8(info->getURL()->getURL(1, 0, 0));
    const int result = session->head(info);
    if (c.url.empty()) {
      EXPECT_EQ(0, result);
      EXPECT_EQ(unsigned(kHTTPErrHead), takeError());
      EXPECT_EQ(before, utf8(info->getURL()->getURL(1, 0, 0)));
      continue;
    }
    ASSERT_EQ(1, result);
    EXPECT_EQ(1, session->isRedirected());
    EXPECT_EQ(withPort(c.url, server.port()), utf8(info->getURL()->getURL(1, 0, 0)));
  }
}

TEST_F(HTTPSessionTest, AChallengeBecomesTheAuthenticationDataAndASuccessClearsTheFlags) {
  ScriptedHTTPServer server({"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"vault\", nonce=\"n1\", "
                             "qop=\"auth\", opaque=\"op\"\r\nContent-Length: 0\r\n\r\n",
                             ScriptedHTTPServer::kEmptyOK});
  PtrReference<CFileInfo> info = infoFor(server, "/a/b.txt");
  ASSERT_EQ(1, session->head(info));
  EXPECT_EQ(1, session->isAuthenticationRequired());
  EXPECT_EQ(0, session->isRedirected());
  PtrReference<CAuthInfo> challenge = info->getAuthInfo();
  ASSERT_TRUE(challenge);
  EXPECT_EQ(kAuthDigest, challenge->getAuthType());
  EXPECT_EQ("vault", utf8(challenge->getRealm()));
  EXPECT_EQ("n1", utf8(challenge->getNonce()));
  EXPECT_EQ("op", utf8(challenge->getOpaque()));
  ASSERT_EQ(1, session->open());
  ASSERT_EQ(1, session->head(info));
  EXPECT_EQ(0, session->isAuthenticationRequired());
}

TEST_F(HTTPSessionTest, ContentInformationComesFromTheReply) {
  const unsigned before = oiuCurrentTime();
  ScriptedHTTPServer server(
      {"HTTP/1.1 200 OK\r\nContent-Length: 1234\r\nContent-Type: image/jpeg\r\nContent-Language: fr\r\n"
       "Content-Encoding: gzip\r\nContent-MD5: Q2hlY2sgSW50ZWdyaXR5IQ==\r\n"
       "Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\nExpires: Mon, 07 Nov 1994 08:49:37 GMT\r\n\r\n",
       "HTTP/1.1 200 OK\r\nContent-Location: other.txt\r\n\r\n"});
  PtrReference<CFileInfo> info = infoFor(server, "/a/b.txt");
  ASSERT_EQ(1, session->head(info));
  EXPECT_EQ(1234u, info->getDataSize());
  EXPECT_EQ("image/jpeg", utf8(info->getContentType()));
  EXPECT_EQ("fr", utf8(info->getContentLanguage()));
  EXPECT_EQ("gzip", utf8(info->getContentEncoding()));
  EXPECT_EQ("Q2hlY2sgSW50ZWdyaXR5IQ==", utf8(info->getContentMD5()));
  EXPECT_EQ(784111777u, info->getModificationDate());
  EXPECT_EQ(784111777u + 86400u, info->getExpirationDate());

  ASSERT_EQ(1, session->open());
  ASSERT_EQ(1, session->head(info));
  // Without Last-Modified: the time the request began.
  EXPECT_GE(info->getModificationDate(), before);
  EXPECT_LE(info->getModificationDate(), oiuCurrentTime());
  EXPECT_EQ(0u, info->getExpirationDate());
  EXPECT_EQ("/a/other.txt", utf8(info->getURL()->getPath()));
}

TEST_F(HTTPSessionTest, AContentLocationAdjustsTheURL) {
  struct Case {
    const char* location;
    std::string path;
  } cases[] = {
      {"http://127.0.0.1/n/abs.txt", "/n/abs.txt"},
      {"/root/p.txt", "/root/p.txt"},
      {"sub/", "/a/b.txt/sub/"},
      {"c.txt", "/a/c.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    ScriptedHTTPServer server({"HTTP/1.1 200 OK\r\nContent-Location: " + std::string(c.location) + "\r\n\r\n"});
    PtrReference<CFileInfo> info = infoFor(server, "/a/b.txt");
    ASSERT_EQ(1, session->head(info));
    EXPECT_EQ(c.path, utf8(info->getURL()->getPath()));
  }
}

TEST_F(HTTPSessionTest, ConnectingFindsHostsByNameAndReportsRefusals) {
  ScriptedHTTPServer server({ScriptedHTTPServer::kEmptyOK});
  PtrReference<CFileInfo> info(
      new CFileInfo(heldURL(("http://localhost:" + std::to_string(server.port()) + "/a").c_str())));
  session = new CHTTPSession(info->getURL());
  ASSERT_EQ(1, session->open()) << "localhost resolves without a name server";
  EXPECT_EQ(1, session->isConnected());
  ASSERT_EQ(1, session->head(info));

  // A port taken from the system and held, but not listened on, so that
  // no other test can open a server there meanwhile.
  const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in bound = {};
  bound.sin_family = AF_INET;
  bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof bound;
  ASSERT_EQ(0, ::bind(held, reinterpret_cast<sockaddr*>(&bound), length));
  ASSERT_EQ(0, ::getsockname(held, reinterpret_cast<sockaddr*>(&bound), &length));
  session = new CHTTPSession(heldURL(("http://127.0.0.1:" + std::to_string(ntohs(bound.sin_port)) + "/").c_str()));
  EXPECT_EQ(0, session->open());
  ::close(held);
  EXPECT_EQ("127.0.0.1", pendingErrorParam());
  EXPECT_EQ(unsigned(kHTTPErrConnect), takeError());
  EXPECT_EQ(0, session->isConnected());
}

// A clock on which every reading is a second later, so that the second
// wait of a request opens the display.
double g_tick = 0.0;
double advancingClock() { return g_tick += 1.0; }

TEST_F(HTTPSessionTest, ACancelWhileWaitingForTheReplyAbortsTheRequest) {
  uerSetShow(m_show);  // a session that can show a display, and be cancelled
  CTestDisplay display;
  display.cancel = 1;
  g_display = &display;
  g_made = 0;
  ScriptedHTTPServer server({ScriptedHTTPServer::kWaitForClose});
  // The user cancels once the server holds the request.
  display.onPoll = [&] { server.waitForRequests(1); };
  PtrReference<CFileInfo> info(new CFileInfo(heldURL(server.url("/slow.txt").c_str())));
  session = new CHTTPSession(info->getURL(), advancingClock, makeTestDisplay);
  ASSERT_EQ(1, session->open());
  EXPECT_EQ(0, session->head(info));
  EXPECT_EQ(1u, takeError()) << "cancelled by the user";
  EXPECT_EQ(0, session->isConnected());
  EXPECT_LE(1, g_made);
  EXPECT_EQ(1u, server.requests().size());
  g_display = nullptr;
}

}  // namespace

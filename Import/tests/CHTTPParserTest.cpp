// The HTTP response reader over answers written by the test: status lines,
// header names in any case, values cut at their parameters, dates, the
// Allow list, challenges of each scheme and parameter order, chunk sizes,
// and the answers that cannot be read.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CHTTPHeader.h"
#include "CHTTPParser.h"
#include "URLCommonUtils.h"
#include "URLTestSupport.h"
#include "ImageTestSupport.h"
#include "ommMemory.h"

namespace {

PtrReference<CHTTPHeader> newHeader() {
  return PtrReference<CHTTPHeader>(new CHTTPHeader(heldURL("http://joe:pw@dav.example:8080/a/b/file.txt")));
}

// The header of the answer `text`, and the parse's result in *result.
PtrReference<CHTTPHeader> parsed(const std::string& text, int* result) {
  Handle handle(text);
  PtrReference<CHTTPHeader> header = newHeader();
  *result = CHTTPParser::parseHTTPHeader(handle.get(), header);
  // The handle's lock is given back with the parser.
  EXPECT_EQ(0, ommGetHdlLock(handle.get()));
  return header;
}

PtrReference<CHTTPHeader> readable(const std::string& lines) {
  int result = 0;
  PtrReference<CHTTPHeader> header = parsed("HTTP/1.1 200 OK\r\n" + lines + "\r\n", &result);
  EXPECT_EQ(1, result) << lines;
  return header;
}

TEST(HTTPParserTest, StatusLines) {
  const struct {
    const char* line;
    int ok;
    unsigned short status;
    tHTTPVersion version;
  } cases[] = {
      {"HTTP/1.1 207 Multi-Status", 1, 207, kHTTPVersion11},
      {"HTTP/1.0 404 Not Found", 1, 404, kHTTPVersion10},
      {"HTTP/0.9 200", 1, 200, kHTTPVersion09},
      {"HTTP/2.0 200 OK", 0, 0, kHTTPVersion10},
      {"http/1.1 200 OK", 0, 0, kHTTPVersion10},
      {"HTTP/1.1 2O0 OK", 0, 0, kHTTPVersion10},
      {"HTTP/1.1", 0, 0, kHTTPVersion10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    int result = 0;
    PtrReference<CHTTPHeader> header = parsed(std::string(c.line) + "\r\n\r\n", &result);
    ASSERT_EQ(c.ok, result);
    if (!c.ok) continue;
    EXPECT_EQ(c.status, header->getStatusCode());
    EXPECT_EQ(c.version, header->getVersion());
    EXPECT_EQ(c.line, utf8(header->getStatusLine()));
  }
  Handle handle("HTTP/1.1 401 Unauthorized\r\n");
  unsigned short status = 0;
  CXString line;
  ASSERT_EQ(1, CHTTPParser::parseStatusLine(handle.get(), &status, line));
  EXPECT_EQ(401, status);
}

TEST(HTTPParserTest, HeaderLinesFillTheRecord) {
  const WestOfGreenwichScope zone;
  PtrReference<CHTTPHeader> header = readable(
      "content-length: 1234\r\n"
      "Content-Type: text/html; charset=utf-8\r\n"
      "CONTENT-ENCODING:gzip\r\n"
      "Content-Language:   de, en\r\n"
      "Content-Location: /a/b/file.de.txt\r\n"
      "Location: http://other.example/x y\r\n"
      "Content-MD5: Q2hlY2sgSW50ZWdyaXR5IQ==\r\n"
      "Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
      "Expires: Sun Nov  6 08:49:37 1994\r\n"
      "Server: test\r\n"
      "Connection: close\r\n"
      "WWW-Authenticate-Info: not a challenge\r\n"
      "X-Empty:\r\n");
  EXPECT_EQ(1234u, header->getContentLength());
  EXPECT_EQ("text/html", utf8(header->getContentType()));
  EXPECT_EQ("gzip", utf8(header->getContentEncoding()));
  EXPECT_EQ("de, en", utf8(header->getContentLanguage()));
  EXPECT_EQ("/a/b/file.de.txt", utf8(header->getContentLocation()));
  EXPECT_EQ("http://other.example/x y", utf8(header->getLocation()));
  EXPECT_EQ("Q2hlY2sgSW50ZWdyaXR5IQ==", utf8(header->getContentMD5()));
  // Sun, 06 Nov 1994 08:49:37 GMT, whatever the local zone.
  EXPECT_EQ(784111777u, header->getLastModified());
  EXPECT_EQ(784111777u, header->getExpires());
  EXPECT_EQ(kEncodingToTheEnd, header->getTransferEncoding());
  EXPECT_FALSE(header->getChallenge());
  // Sizes beyond 32 bits are kept.
  EXPECT_EQ(6000000000u, readable("Content-Length: 6000000000\r\n")->getContentLength());
}

TEST(HTTPParserTest, ValuesWithoutTheirFormAreIgnored) {
  PtrReference<CHTTPHeader> header = newHeader();
  const u32 created = header->getLastModified();
  header = readable(
      "Content-Length: 1234567890123456\r\n"
      "Last-Modified: yesterday\r\n"
      "Expires: 0\r\n");
  EXPECT_EQ(0u, header->getContentLength());
  EXPECT_GE(header->getLastModified(), created);
  EXPECT_EQ(0u, header->getExpires());
}

TEST(HTTPParserTest, ChunkedTransferEncodingOnly) {
  EXPECT_EQ(kEncodingChunked, readable("Transfer-Encoding: Chunked\r\n")->getTransferEncoding());
  int result = 1;
  parsed("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n", &result);
  EXPECT_EQ(0, result);
}

TEST(HTTPParserTest, TheAllowListGrantsPropFindByExactName) {
  EXPECT_EQ(1, readable("Allow: OPTIONS, GET, HEAD, PROPFIND, LOCK\r\n")->isPropFindAllowed());
  EXPECT_EQ(1, readable("Allow: PROPFIND\r\n")->isPropFindAllowed());
  EXPECT_EQ(0, readable("Allow: OPTIONS, GET\r\n")->isPropFindAllowed());
  EXPECT_EQ(0, readable("Allow: GET, propfind\r\n")->isPropFindAllowed());
}

TEST(HTTPParserTest, AnswersThatCannotBeRead) {
  for (const char* text : {
           "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n",  // no empty line
           "HTTP/1.1 200 OK\r\nno colon here\r\n\r\n",
           "HTTP/1.1 200 OK\r\n: value\r\n\r\n",
           "",
       }) {
    SCOPED_TRACE(text);
    int result = 1;
    parsed(text, &result);
    EXPECT_EQ(0, result);
  }
  // A line continued from the one before is passed over.
  EXPECT_EQ("a", utf8(readable("Content-Type: a\r\n  continued\r\n")->getContentType()));
}

TEST(HTTPParserTest, ChallengesOfBasicAndDigest) {
  const struct {
    const char* line;
    tAuthType type;
    const char* realm;
    const char* nonce;
    const char* opaque;
    const char* qop;
  } cases[] = {
      {"WWW-Authenticate: Basic realm=\"Files\"", kAuthBasic, "Files", "", "", ""},
      {"www-authenticate: digest realm=\"r\", nonce=\"n1\", algorithm=MD5", kAuthDigest, "r", "n1", "", ""},
      // Parameters are read in any order, quoted commas included.
      {"WWW-Authenticate: Digest qop=\"auth,auth-int\", realm=\"a, b\", nonce=\"n2\", opaque=\"o\"", kAuthDigest,
       "a, b", "n2", "o", "auth,auth-int"},
      {"WWW-Authenticate: Digest algorithm=MD5,stale=false,realm=r,nonce=n3", kAuthDigest, "r", "n3", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    PtrReference<CHTTPHeader> header = readable(std::string(c.line) + "\r\n");
    const PtrReference<CAuthInfo>& challenge = header->getChallenge();
    ASSERT_TRUE(challenge);
    EXPECT_EQ(c.type, challenge->getAuthType());
    EXPECT_EQ(c.realm, utf8(challenge->getRealm()));
    EXPECT_EQ(c.nonce, utf8(challenge->getNonce()));
    EXPECT_EQ(c.opaque, utf8(challenge->getOpaque()));
    EXPECT_EQ(c.qop, utf8(challenge->getQop()));
    // Built from the request URL: its login, host and port.
    EXPECT_EQ("joe", utf8(challenge->getUsername()));
    EXPECT_EQ("dav.example", utf8(challenge->getHostname()));
    EXPECT_EQ(8080, challenge->getPort());
  }
}

TEST(HTTPParserTest, OtherSchemesArePassedOverAndTheLastChallengeWins) {
  PtrReference<CHTTPHeader> header = readable(
      "WWW-Authenticate: Negotiate\r\n"
      "WWW-Authenticate: NTLM\r\n"
      "WWW-Authenticate: Digest realm=\"d\", nonce=\"n\"\r\n"
      "WWW-Authenticate: Basic realm=\"b\"\r\n");
  ASSERT_TRUE(header->getChallenge());
  EXPECT_EQ(kAuthBasic, header->getChallenge()->getAuthType());
  EXPECT_EQ("b", utf8(header->getChallenge()->getRealm()));
  EXPECT_FALSE(readable("WWW-Authenticate: Negotiate abc==\r\n")->getChallenge());
}

TEST(HTTPParserTest, ChunkSizes) {
  const struct {
    const char* line;
    int ok;
    unsigned size;
  } cases[] = {
      {"1A2b\r\n", 1, 0x1A2B}, {"0\r\n", 1, 0},          {"ff; name=value\r\n", 1, 0xFF},
      {"  10  \r\n", 1, 0x10}, {"123456789\r\n", 0, 0}, {"xyz\r\n", 0, 0},
      {"\r\n", 0, 0},          {"12", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Handle handle(c.line);
    unsigned size = 0;
    ASSERT_EQ(c.ok, CHTTPParser::parseChunkHeader(handle.get(), &size));
    if (c.ok) {
      EXPECT_EQ(c.size, size);
    }
  }
}

TEST(HTTPParserTest, TokenReaders) {
  CHTTPParser parser("x");
  const char text[] = "realm=\"abc\" nonce= \"\" q";
  CToken parameter(0, 10, text);
  CToken name;
  CToken value;
  ASSERT_EQ(1, CHTTPParser::isAParameter(parameter, name, value));
  EXPECT_TRUE(name == "realm");
  CToken inner;
  ASSERT_EQ(1, CHTTPParser::isAQuotedString(value, inner));
  EXPECT_EQ("abc", utf8(inner.toString()));
  CToken quotes(19, 20, text);
  ASSERT_EQ(1, CHTTPParser::isAQuotedString(quotes, inner));
  EXPECT_EQ(0u, inner.getLength());
  CToken single(22, 22, text);
  EXPECT_EQ(0, CHTTPParser::isAQuotedString(single, inner));
  EXPECT_EQ(0, CHTTPParser::isAParameter(single, name, value));
}

}  // namespace

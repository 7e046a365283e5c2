// The reader of HTTP request heads that the server port's frame reader and
// the web service share: the request line and the headers of a head, where
// its body begins and how long it is, and the heads it refuses, each read
// the one way both readers read it.

#include <gtest/gtest.h>

#include <string>

#include "HTTPRequestHead.h"

namespace {

CHTTPRequestHead::tOutcome readHead(CHTTPRequestHead* head, const std::string& bytes) {
  return head->read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(HTTPRequestHead, ARequestLineAndItsHeadersAreReadAndTheBodyFollows) {
  CHTTPRequestHead head;
  const std::string text = "PATCH /api/v1/catalogs/Sample/records/7?x=1 HTTP/1.1\r\nHost: server:9287\r\n"
                           "Accept:  text/html ,application/json \r\ncontent-length: 4\r\naccept: */*\r\n\r\n";
  ASSERT_EQ(CHTTPRequestHead::kRead, readHead(&head, text + "body"));
  EXPECT_EQ(text.size(), head.headLength());
  EXPECT_EQ("PATCH", head.method());
  EXPECT_EQ("/api/v1/catalogs/Sample/records/7?x=1", head.target());
  EXPECT_EQ(1, head.minorVersion());
  EXPECT_EQ(4u, head.headerCount());
  std::string value;
  ASSERT_TRUE(head.header("HOST", &value));
  EXPECT_EQ("server:9287", value);
  // The lines of one name, joined as one list.
  ASSERT_TRUE(head.header("Accept", &value));
  EXPECT_EQ("text/html ,application/json, */*", value);
  EXPECT_FALSE(head.header("Cookie", &value));
  u64 length = 0;
  ASSERT_TRUE(head.bodyLength(&length));
  EXPECT_EQ(4u, length);
}

TEST(HTTPRequestHead, TheBodysLengthIsReadOnlyWhereItCannotBeReadTwoWays) {
  const struct {
    const char* headers;
    bool read;
    u64 length;
  } cases[] = {
      {"", true, 0},
      {"Content-Length: 0\r\n", true, 0},
      {"Content-Length: 65536\r\n", true, 65536},
      {"Content-Length: 12\r\nContent-Length: 12\r\n", true, 12},
      {"Content-Length: 12\r\nContent-Length: 13\r\n", false, 0},
      {"Content-Length: 12, 12\r\n", false, 0},
      {"Content-Length: -1\r\n", false, 0},
      {"Content-Length: +5\r\n", false, 0},
      {"Content-Length: 0x10\r\n", false, 0},
      {"Content-Length: \r\n", false, 0},
      {"Content-Length: 99999999999999999999999\r\n", false, 0},
      {"Transfer-Encoding: chunked\r\n", false, 0},
      {"Transfer-Encoding: identity\r\nContent-Length: 3\r\n", false, 0},
  };
  for (const auto& c : cases) {
    CHTTPRequestHead head;
    ASSERT_EQ(CHTTPRequestHead::kRead, readHead(&head, std::string("POST / HTTP/1.1\r\n") + c.headers + "\r\n"))
        << c.headers;
    u64 length = 99;
    EXPECT_EQ(c.read, head.bodyLength(&length)) << c.headers;
    if (c.read) {
      EXPECT_EQ(c.length, length) << c.headers;
    }
  }
}

TEST(HTTPRequestHead, HeadsOfAnotherGrammarAreRefused) {
  const struct {
    const char* name;
    std::string bytes;
    CHTTPRequestHead::tOutcome outcome;
  } cases[] = {
      {"no empty line", "GET / HTTP/1.1\r\nHost: a\r\n", CHTTPRequestHead::kMalformed},
      {"bare line feeds", "GET / HTTP/1.1\nHost: a\n\n", CHTTPRequestHead::kMalformed},
      {"a carriage return alone", "GET / HTTP/1.1\rHost: a\r\n\r\n", CHTTPRequestHead::kMalformed},
      {"no version", "GET /\r\n\r\n", CHTTPRequestHead::kMalformed},
      {"another major version", "GET / HTTP/2.0\r\n\r\n", CHTTPRequestHead::kMalformed},
      {"two blanks", "GET  / HTTP/1.1\r\n\r\n", CHTTPRequestHead::kMalformed},
      {"a blank in the target", "GET /a b HTTP/1.1\r\n\r\n", CHTTPRequestHead::kMalformed},
      {"a method that is no token", "G(T / HTTP/1.1\r\n\r\n", CHTTPRequestHead::kMalformed},
      {"a blank before the colon", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", CHTTPRequestHead::kMalformed},
      {"a folded line", "GET / HTTP/1.1\r\nX-A: a\r\n b\r\n\r\n", CHTTPRequestHead::kMalformed},
      {"no colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", CHTTPRequestHead::kMalformed},
      {"a control character", std::string("GET / HTTP/1.1\r\nX-A: a\x01z\r\n\r\n"), CHTTPRequestHead::kMalformed},
      {"a NUL", std::string("GET / HTTP/1.1\r\nX-A: a", 22) + std::string(1, '\0') + "\r\n\r\n",
       CHTTPRequestHead::kMalformed},
      {"a line too long", "GET / HTTP/1.1\r\nX-A: " + std::string(9000, 'a') + "\r\n\r\n",
       CHTTPRequestHead::kLineTooLong},
  };
  for (const auto& c : cases) {
    CHTTPRequestHead head;
    EXPECT_EQ(c.outcome, readHead(&head, c.bytes)) << c.name;
  }
  std::string many = "GET / HTTP/1.1\r\n";
  for (unsigned index = 0; index < CHTTPRequestHead::kMostHeaderLines; ++index) many += "X-A: a\r\n";
  CHTTPRequestHead head;
  EXPECT_EQ(CHTTPRequestHead::kRead, readHead(&head, many + "\r\n"));
  EXPECT_EQ(CHTTPRequestHead::kTooManyHeaders, readHead(&head, many + "X-B: b\r\n\r\n"));
}

TEST(HTTPRequestHead, AConnectionStaysOpenAsItsVersionAndItsConnectionHeaderSay) {
  const struct {
    const char* head;
    bool keepsAlive;
  } cases[] = {
      {"GET / HTTP/1.1\r\n\r\n", true},
      {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", false},
      {"GET / HTTP/1.1\r\nConnection: Upgrade, Close\r\n\r\n", false},
      {"GET / HTTP/1.1\r\nConnection: closed\r\n\r\n", true},
      {"GET / HTTP/1.0\r\n\r\n", false},
      {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true},
  };
  for (const auto& c : cases) {
    CHTTPRequestHead head;
    ASSERT_EQ(CHTTPRequestHead::kRead, readHead(&head, c.head)) << c.head;
    EXPECT_EQ(c.keepsAlive, head.keepsAlive()) << c.head;
  }
}

}  // namespace

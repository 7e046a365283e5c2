// Reading requests as the web service does: the path's segments and the
// query's parameters decoded, cookies, and the statuses of requests it
// refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http/WebRequest.h"

namespace {

// The tests hand raw request bytes to CWebRequest::read() and check its result, 0 for a request
// that was read and else the HTTP status of the refusal, and then what the request object answers.
// Tables of cases run in loops with a new request object for each case, so nothing carries over
// from one to the next.
int readRequest(CWebRequest* request, const std::string& bytes) {
  return request->read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(WebRequest, PathsAndParametersAreDecodedSegmentsNeverAPathOfFiles) {
  const struct {
    const char* target;
    std::vector<std::string> path;
  } cases[] = {
      {"/", {}},
      {"/api/v1/catalogs", {"api", "v1", "catalogs"}},
      {"/api/v1/catalogs/", {"api", "v1", "catalogs"}},
      {"/api/v1/catalogs/Caf%C3%A9%20Photos/records?limit=3", {"api", "v1", "catalogs", "Café Photos", "records"}},
      // An escaped separator or a dot segment is a name like any other.
      {"/api/v1/catalogs/..%2F..%2Fetc/records", {"api", "v1", "catalogs", "../../etc", "records"}},
      {"/a//b", {"a", "", "b"}},
  };
  // A slash at the end adds no segment, but an empty one between two slashes is kept. Escapes are
  // decoded within a segment after the split, so "..%2F..%2Fetc" stays one segment.
  for (const auto& c : cases) {
    CWebRequest request;
    ASSERT_EQ(0, readRequest(&request, std::string("GET ") + c.target + " HTTP/1.1\r\nHost: x\r\n\r\n")) << c.target;
    EXPECT_EQ(c.path, request.path()) << c.target;
  }
  CWebRequest request;
  // In the query "+" is a space, %22 a quote and %3F a question mark that does not start a second
  // query.
  ASSERT_EQ(0, readRequest(&request, "GET /r?q=%22Asset+name%22+%3F+lantern&limit=5&empty=&flag HTTP/1.1\r\n\r\n"));
  std::string value;
  ASSERT_TRUE(request.parameter("q", &value));
  EXPECT_EQ("\"Asset name\" ? lantern", value);
  ASSERT_TRUE(request.parameter("limit", &value));
  EXPECT_EQ("5", value);
  ASSERT_TRUE(request.parameter("empty", &value));
  EXPECT_EQ("", value);
  // A name without "=" counts as given, like one with an empty value; a name that does not occur
  // answers false.
  EXPECT_TRUE(request.parameter("flag", &value));
  EXPECT_FALSE(request.parameter("missing", &value));
}

TEST(WebRequest, CookiesAndTheBodyAreTheRequestsOwn) {
  CWebRequest request;
  const std::string body = "{\"user\":\"ann\"}";
  // The body is 14 bytes long, and Content-Length must say so. Cookies are gathered from both
  // Cookie lines.
  ASSERT_EQ(0, readRequest(&request, "POST /api/v1/login HTTP/1.1\r\nCookie: a=1; velmora_session=abc; b=2\r\n"
                                     "Cookie: late=3\r\nContent-Length: " +
                                         std::to_string(body.size()) + "\r\n\r\n" + body));
  std::string value;
  ASSERT_TRUE(request.cookie("velmora_session", &value));
  EXPECT_EQ("abc", value);
  ASSERT_TRUE(request.cookie("late", &value));
  EXPECT_EQ("3", value);
  // Names are compared whole: "velmora" does not find "velmora_session".
  EXPECT_FALSE(request.cookie("velmora", &value));
  EXPECT_EQ(body, request.body());
  EXPECT_EQ("POST", request.method());
}

TEST(WebRequest, WhatCannotBeReadIsRefusedWithItsStatus) {
  const struct {
    const char* name;
    std::string bytes;
    int status;
  } cases[] = {
      {"no request line", "\r\n\r\n", 400},
      {"an absolute target", "GET http://elsewhere/ HTTP/1.1\r\n\r\n", 400},
      {"a broken escape", "GET /a%2 HTTP/1.1\r\n\r\n", 400},
      {"a broken escape in the query", "GET /a?q=%zz HTTP/1.1\r\n\r\n", 400},
      {"a transfer encoding", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
      {"a body shorter than its length", "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nabc", 400},
      {"a body too long", "POST / HTTP/1.1\r\nContent-Length: 70000\r\n\r\n", 413},
      {"a line too long", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", 413},
  };
  // The body of 70000 bytes is announced but not sent, and the answer is 413, not the 400 of a
  // short body: the length is judged first.
  for (const auto& c : cases) {
    CWebRequest request;
    EXPECT_EQ(c.status, readRequest(&request, c.bytes)) << c.name;
  }
}

}  // namespace

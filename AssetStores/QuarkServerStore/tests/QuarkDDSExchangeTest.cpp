// The document-server exchange against a scripted server of the test's
// own on 127.0.0.1 (Import/tests/ScriptedHTTPServer.h): the requests
// written byte for byte, the "Error #" convention and the status code of
// the status line, answer bodies with and without a length, the query
// strings and the server information request.

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "IDOMDocument.h"
#include "IDataStream.h"
#include "QuarkDDSExchange.h"
#include "QuarkDDSQuery.h"
#include "QuarkDDSServerTest.h"
#include "ScriptedHTTPServer.h"
#include "TestErrors.h"
#include "URLTestSupport.h"
#include "comsComponentsFactory.h"

class QuarkDDSExchangeTest : public QuarkDDSServerTest {
 protected:
  static PtrReference<CURL> serverURL(const ScriptedHTTPServer& server) { return heldURL(server.base().c_str()); }
};

namespace {

std::string query(std::initializer_list<const char*> items) {
  CXString text;
  for (const char* item : items) appendHTTPParameter(item, &text);
  return text.getUTF8String();
}

}  // namespace

TEST(QuarkDDSQuery, ItemsAreJoinedAndTheirBlanksEncoded) {
  EXPECT_EQ("?name=a%20b%09c", query({"name=a b\tc"}));
  EXPECT_EQ("?%20lead", query({" lead"}));
  EXPECT_EQ("?layout=2&page=3&scale=1", query({"layout=2", "", nullptr, "page=3", "scale=1"}));
  EXPECT_EQ("", query({"", nullptr}));
  EXPECT_EQ("?a=1&b", query({"a=1", "b"})) << "'=' and other characters stay";
  EXPECT_EQ("?a=1%0DHost:%20x%7F", query({"a=1\rHost: x\x7F"})) << "no line end reaches the request line";

  CXString text("%x y%");
  replaceHTMLChar(&text, '%');
  EXPECT_EQ("%25x y%25", text.getUTF8String()) << "a character at position 0 and at the end";
}

TEST_F(QuarkDDSExchangeTest, RequestsCarryTheFixedHeaderAndTheUploadItsBody) {
  ScriptedHTTPServer server({reply("HTTP/1.0 200 OK", "rendered"), reply("HTTP/1.1 200 OK", "")});
  const PtrReference<CURL> url = serverURL(server);
  const CInterfacePtr<IDataStream> answer = memoryStream("old bytes that are longer");
  ASSERT_EQ(1, runQuarkDDSExchange(url, kQuarkDDSGet, CXString("/pdf/doc%201.qxp?layout=2"), nullptr, answer));
  EXPECT_EQ("rendered", contents(answer)) << "the answer replaces the stream's bytes";
  const CInterfacePtr<IDataStream> project = memoryStream("QXP project bytes");
  ASSERT_EQ(1, runQuarkDDSExchange(url, kQuarkDDSPost, CXString("/addfile/doc.qxp"), project, nullptr));
  server.stop();

  const std::string host = "Host: 127.0.0.1\r\n";
  ASSERT_EQ(2u, server.requests().size());
  EXPECT_EQ("GET /pdf/doc%201.qxp?layout=2 HTTP/1.0\r\nConnection: close\r\nUser-Agent: Velmora\r\n" + host + "\r\n",
            server.requests()[0]);
  EXPECT_EQ("POST /addfile/doc.qxp HTTP/1.1\r\nConnection: close\r\nUser-Agent: Velmora\r\n" + host +
                "Content-Length: 17\r\n\r\nQXP project bytes",
            server.requests()[1]);
}

// A status line fails the request when it holds "Error #" (the server's
// own number and text) or when its code lies outside 200 to 299 (the code
// and the reason phrase); the body of a failed answer never reaches the
// caller's stream.
TEST_F(QuarkDDSExchangeTest, TheStatusLineDecidesWhetherTheServerFailed) {
  struct tCase {
    const char* statusLine;
    int result;
    const char* error;
  };
  const tCase cases[] = {
      {"HTTP/1.0 500 Error #123 - File not found", 0, "10021 123 File not found"},
      {"HTTP/1.0 200 Error #7", 0, "10021 7 "},
      {"HTTP/1.0 404 Not Found", 0, "10021 404 Not Found"},
      {"HTTP/1.1 302 Found", 0, "10021 302 Found"},
      {"HTTP/1.1 199 Early", 0, "10021 199 Early"},
      {"HTTP/1.1 300", 0, "10021 300 "},
      {"HTTP/1.1 204 No Content", 1, ""},
      {"HTTP/1.0 200 OK", 1, ""},
      {"HTTP/1.1 299 Odd", 1, ""},
  };
  for (const tCase& c : cases) {
    ScriptedHTTPServer server({reply(c.statusLine, "body")});
    const CInterfacePtr<IDataStream> answer = memoryStream("old bytes");
    EXPECT_EQ(c.result, runQuarkDDSExchange(serverURL(server), kQuarkDDSGet, CXString("/jpeg/d"), nullptr, answer))
        << c.statusLine;
    EXPECT_EQ(c.error, takeErrorFields()) << c.statusLine;
    EXPECT_EQ(c.result ? "body" : "old bytes", contents(answer)) << c.statusLine;
  }
}

TEST_F(QuarkDDSExchangeTest, AnErrorPageIsNoOutput) {
  ScriptedHTTPServer server(
      {reply("HTTP/1.1 503 Service Unavailable", "<html><body>The service is down.</body></html>")});
  const CInterfacePtr<IDataStream> answer = memoryStream();
  EXPECT_EQ(0, runQuarkDDSExchange(serverURL(server), kQuarkDDSGet, CXString("/pdf/d"), nullptr, answer));
  EXPECT_EQ("10021 503 Service Unavailable", takeErrorFields());
  EXPECT_EQ("", contents(answer));
}

TEST_F(QuarkDDSExchangeTest, AnAnswerWithoutLengthIsReadUntilTheServerCloses) {
  ScriptedHTTPServer server({"HTTP/1.0 200 OK\r\n\r\nall of it"});
  const CInterfacePtr<IDataStream> answer = memoryStream();
  ASSERT_EQ(1, runQuarkDDSExchange(serverURL(server), kQuarkDDSGet, CXString("/raw/d"), nullptr, answer));
  EXPECT_EQ("all of it", contents(answer));
}

TEST_F(QuarkDDSExchangeTest, NoServerMeansNoRequestAndNoError) {
  CInterfacePtr<IDOMDocument> answer;
  EXPECT_EQ(0, runQuarkDDSExchange(PtrReference<CURL>(), kQuarkDDSGet, CXString("/x"), nullptr, nullptr));
  EXPECT_EQ(0, requestQuarkDDSXML(PtrReference<CURL>(), CXString("/x"), &answer));
  EXPECT_EQ(0u, takeError());
}

TEST_F(QuarkDDSExchangeTest, TheServerVersionComesFromItsInformation) {
  struct tCase {
    const char* text;
    u32 version;
  };
  const tCase cases[] = {{"7.2", 0x70200}, {"7.1.9", 0x70109}, {"8", 0x80000}, {"7.300.1", 0x7FF01},
                         {"x.5", 0x500},   {"9.1.2.7", 0x90102}, {"", 0}};
  for (const tCase& c : cases) {
    ScriptedHTTPServer server({reply("HTTP/1.0 200 OK", std::string("<SERVERINFO><VERSIONINFO><VERSIONSTR>") + c.text +
                                                            "</VERSIONSTR></VERSIONINFO></SERVERINFO>")});
    u32 version = 0xDEAD;
    const int read = readQuarkDDSServerVersion(serverURL(server), &version);
    server.stop();
    EXPECT_EQ("GET /getserverinfo HTTP/1.0", server.requests().at(0).substr(0, 27)) << c.text;
    if (*c.text) {
      EXPECT_EQ(1, read) << c.text;
      EXPECT_EQ(c.version, version) << c.text;
    } else {
      EXPECT_EQ(0, read) << "an element without text";
      EXPECT_EQ(0xDEADu, version);
    }
  }
  EXPECT_LT(parseQuarkDDSVersion(CXString("7.1.9")), kQuarkDDSXMLTextVersion);
  EXPECT_GE(parseQuarkDDSVersion(CXString("7.2")), kQuarkDDSXMLTextVersion);
}

TEST_F(QuarkDDSExchangeTest, AnUnusableServerInformationLeavesTheVersion) {
  const std::string answers[] = {
      reply("HTTP/1.0 200 OK", "<SERVERINFO><VERSIONSTR>7.2</VERSIONSTR></SERVERINFO>"),
      reply("HTTP/1.0 200 OK", "<OTHER><VERSIONINFO><VERSIONSTR>7.2</VERSIONSTR></VERSIONINFO></OTHER>"),
      reply("HTTP/1.0 200 OK", "not xml <"),
      reply("HTTP/1.0 500 Error #3 - busy", ""),
      reply("HTTP/1.0 404 Not Found", "<SERVERINFO><VERSIONINFO><VERSIONSTR>7.2</VERSIONSTR></VERSIONINFO></SERVERINFO>"),
      ScriptedHTTPServer::kSilentClose,
  };
  for (const std::string& answer : answers) {
    ScriptedHTTPServer server({answer});
    u32 version = 0;
    EXPECT_EQ(0, readQuarkDDSServerVersion(serverURL(server), &version)) << answer;
    EXPECT_EQ(0u, version) << answer;
    uerResetError();
  }
}

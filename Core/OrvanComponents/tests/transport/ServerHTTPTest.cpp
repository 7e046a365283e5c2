// HTTP on the server port over loopback: raw requests whose answers are
// compared byte for byte, and curl as an HTTP client sees them.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <cstdio>
#include <string>

#include "PrefsTestSupport.h"
#include "transport/ConnectionManagerTestSupport.h"
#include "transport/SocketAddress.h"

namespace {

class ServerHTTP : public ConnectionManagerTest {
 protected:
  void SetUp() override {
    ConnectionManagerTest::SetUp();
    server = serverManager(true);
  }
  void TearDown() override {
    server->shutDown(2000);
    server = tManagerRef();
    ConnectionManagerTest::TearDown();
  }

  // Everything the server sends back to `request` until it closes (at
  // most 10 s between two reads).
  std::string answerTo(const std::string& request) {
    tSocketAddress address = {};
    initAddressHost(&address, serverPort, CXString("127.0.0.1"));
    CTCP_Socket client;
    EXPECT_EQ(1, client.create());
    EXPECT_EQ(1, client.connect(address));
    writeBytes(client, request);
    std::string answer;
    char buffer[512];
    pollfd readable = {client.getUnixOrWinSocket(), POLLIN, 0};
    while (poll(&readable, 1, 10000) > 0) {
      const ssize_t got = ::recv(client.getUnixOrWinSocket(), buffer, sizeof buffer, 0);
      if (got <= 0) break;
      answer.append(buffer, size_t(got));
    }
    return answer;
  }

  tManagerRef server;
};

TEST_F(ServerHTTP, PingAnswersOKAndEveryOtherRequestOnlyNotFound) {
  const std::string notFound = "HTTP/1.1 404 Not Found";
  const struct {
    const char* request;
    std::string answer;
  } cases[] = {
      {"GET /ping HTTP/1.1\r\nHost: localhost\r\n\r\n", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"},
      {"GET /PING HTTP/1.1\r\n\r\n", notFound},
      {"GET /ping?x HTTP/1.1\r\n\r\n", notFound},
      {"GET /ping\r\n\r\n", notFound},
      {"GET /elsewhere HTTP/1.0\r\n\r\n", notFound},
  };
  for (const auto& c : cases) EXPECT_EQ(c.answer, answerTo(c.request)) << c.request;
}

TEST_F(ServerHTTP, HailNamesTheProductAndItsVersionOrTheServerAlone) {
  CXString version;
  updGetProductVersionString(1, &version);
  const std::string named = "TransportTest, Version " + utf8Of(version);
  const auto hail = [](const std::string& name) {
    return "HTTP/1.1 200 OK\r\nServer: " + name +
           "\r\nConnection: close\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\nPraise the " + name + "\r\n\r\n";
  };
  EXPECT_EQ(hail(named), answerTo("GET /hail HTTP/1.1\r\n\r\n"));
  forgetProduct();
  EXPECT_EQ(hail("Velmora Server"), answerTo("GET /hail HTTP/1.1\r\n\r\n"));
}

TEST_F(ServerHTTP, CurlSeesTheAnswersOfAnHTTPServer) {
  const std::string url = "http://127.0.0.1:" + std::to_string(serverPort);
  const auto curl = [&](const std::string& path) {
    const std::string command = "curl -s -i --max-time 10 " + url + path + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::string("(no curl)");
    char buffer[512];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    pclose(pipe);
    return output;
  };
  EXPECT_EQ("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", curl("/ping"));
  EXPECT_NE(std::string::npos, curl("/hail").find("Praise the TransportTest, Version ")) << curl("/hail");
}

}  // namespace

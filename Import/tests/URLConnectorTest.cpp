// The URL connector's choice of protocol connector: each operation reaches
// the FTP or the HTTP connector by the URL's protocol with its arguments
// unchanged, WebDAV locks never reach FTP, a URL of another protocol
// reaches neither and records nothing, and the connectors it makes itself.

#include "CURLConnector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestErrors.h"
#include "URLTestSupport.h"

namespace {

// What the doubles were asked, in order: "ftp open", "http lock", ...
std::vector<std::string> g_calls;

class CRecordingFTPConnector : public CFTPConnector {
 public:
  int open(PtrReference<CFileInfo>&) override { return note("open"); }
  int existsURL(PtrReference<CFileInfo>&) override { return note("existsURL"); }
  int downloadFile(PtrReference<CFileInfo>&, IDataStream*) override { return note("downloadFile"); }
  int uploadFile(IDataStream*, PtrReference<CFileInfo>&, int useTempName) override {
    return note("uploadFile " + std::to_string(useTempName));
  }
  int deleteFile(PtrReference<CURL>&) override { return note("deleteFile"); }
  int authenticateURLAssetRef(PtrReference<CFileInfo>&, PtrReference<CAuthInfo>&) override {
    return note("authenticate");
  }
  int cacheAuthentication(const PtrReference<CAuthInfo>& auth) override {
    return note("cache " + (auth ? utf8(auth->getUsername()) + ":" + utf8(auth->getPassword()) : "none"));
  }
  int getFileType(PtrReference<CURL>&, tFileType* type) override {
    *type = kFileTypeLink;
    return note("getFileType");
  }
  void exit() override { note("exit"); }

 private:
  static int note(const std::string& call) {
    g_calls.push_back("ftp " + call);
    return 1;
  }
};

class CRecordingHTTPConnector : public CHTTPConnector {
 public:
  int open(PtrReference<CFileInfo>&) override { return note("open"); }
  int existsURL(PtrReference<CFileInfo>&) override { return note("existsURL"); }
  int downloadFile(PtrReference<CFileInfo>&, IDataStream*) override { return note("downloadFile"); }
  int uploadFile(IDataStream*, PtrReference<CFileInfo>&) override { return note("uploadFile"); }
  int deleteFile(PtrReference<CURL>&) override { return note("deleteFile"); }
  int authenticateURLAssetRef(PtrReference<CFileInfo>&, PtrReference<CAuthInfo>&) override {
    return note("authenticate");
  }
  int lock(PtrReference<CFileInfo>&) override { return note("lock"); }
  int unlock(PtrReference<CFileInfo>&) override { return note("unlock"); }
  void exit() override { note("exit"); }

 private:
  static int note(const std::string& call) {
    g_calls.push_back("http " + call);
    return 1;
  }
};

class URLConnectorTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }

  // Runs every operation once on `url`; the results in order.
  std::vector<int> runAll(const char* url) {
    PtrReference<CFileInfo> info(new CFileInfo(heldURL(url)));
    PtrReference<CURL> held = info->getURL();
    PtrReference<CAuthInfo> auth(new CAuthInfo);
    tFileType type = kFileTypeUnknown;
    return {connector->open(info),
            connector->existsURL(info),
            connector->downloadFile(info, nullptr),
            connector->uploadFile(nullptr, info, 1),
            connector->deleteFile(held),
            connector->authenticateURLAssetRef(info, auth),
            connector->lock(info),
            connector->unlock(info),
            connector->cacheAuthentication(info),
            connector->getFileType(held, &type)};
  }

  PtrReference<CURLConnector> connector{
      new CURLConnector(PtrReference<CFTPConnector>(new CRecordingFTPConnector),
                        PtrReference<CHTTPConnector>(new CRecordingHTTPConnector))};
};

TEST_F(URLConnectorTest, FTPURLsReachTheFTPConnectorButNeverLock) {
  const std::vector<int> results = runAll("ftp://joe:pw@h/a/f");
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 1, 1, 0, 0, 1, 1}), results);
  EXPECT_EQ((std::vector<std::string>{"ftp open", "ftp existsURL", "ftp downloadFile", "ftp uploadFile 1",
                                      "ftp deleteFile", "ftp authenticate", "ftp cache joe:pw", "ftp getFileType"}),
            g_calls);
}

TEST_F(URLConnectorTest, HTTPURLsReachTheHTTPConnectorAndAnswerTheirOwnFileType) {
  const std::vector<int> results = runAll("http://h/a/");
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}), results);
  EXPECT_EQ((std::vector<std::string>{"http open", "http existsURL", "http downloadFile", "http uploadFile",
                                      "http deleteFile", "http authenticate", "http lock", "http unlock"}),
            g_calls);
  PtrReference<CURL> url = heldURL("http://h/a/");
  tFileType type = kFileTypeLink;
  EXPECT_EQ(1, connector->getFileType(url, &type));
  EXPECT_EQ(kFileTypeFolder, type);
}

TEST_F(URLConnectorTest, OtherProtocolsReachNeitherAndRecordNothing) {
  for (const char* url : {"gopher://h/a", "no scheme at all"}) {
    const std::vector<int> results = runAll(url);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), results) << url;
    EXPECT_EQ(0u, takeError()) << url;
  }
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(URLConnectorTest, ExitReachesBothConnectors) {
  connector->exit();
  EXPECT_EQ((std::vector<std::string>{"ftp exit", "http exit"}), g_calls);
}

TEST(URLConnectorOwnTest, MakesBothConnectorsWhichFailUntilTheirSessionsExist) {
  PtrReference<CURLConnector> connector(new CURLConnector);
  ASSERT_TRUE(connector->getFTPConnector());
  ASSERT_TRUE(connector->getHTTPConnector());
  // The HTTP URL's port is one nobody listens on: its connector fails
  // without reaching outside the machine.
  for (const char* url : {"ftp://h/f", "http://127.0.0.1:1/f"}) {
    PtrReference<CFileInfo> info(new CFileInfo(heldURL(url)));
    EXPECT_EQ(0, connector->open(info)) << url;
    EXPECT_EQ(0, connector->downloadFile(info, nullptr)) << url;
  }
  connector->exit();
}

}  // namespace

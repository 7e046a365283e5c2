// The built plug-in, created by class ID, end to end over its real HTTP
// connector against a scripted server of the test's own on 127.0.0.1: an
// access reads a file once and writes it back when released, and a saved
// reference resolves to an access whose description the store fills.

#include <string>
#include <vector>

#include "COrvanCOM.h"
#include "FieldIdentifiers.h"
#include "IAssetAccessVersions.h"
#include "IPlugInModule.h"
#include "ScriptedHTTPServer.h"
#include "TestPaths.h"
#include "UrlStoreTestSupport.h"
#include "comRegistry.h"

namespace {

std::string requestLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

class UrlStoreHTTPTest : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    xStringInit();
    m_show = uerSetShow(kuerShowNever);
    const osFileSpec module(URL_STORE_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&module));
    CInterfacePtr<IPlugInModule> plugIn;
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_UrlStore, IID_IPlugInModule,
                                                               reinterpret_cast<void**>(&plugIn)));
    ASSERT_EQ(kcomSuccess, plugIn->initialize(&manager, &options));
    ASSERT_EQ(kcomSuccess, plugIn->QueryInterface(IID_IAssetStore, reinterpret_cast<void**>(&store)));
  }
  void TearDown() override {
    store = nullptr;
    uerResetError();
    uerSetShow(m_show);
    xStringExit();
    InstalledLocales::TearDown();
  }
  tAccessRef access(const std::string& url) {
    tAccessRef made;
    EXPECT_EQ(kcomSuccess, store->createAssetAccess(IID_IURLAssetAccess, 0, &made));
    CInterfacePtr<IURLAssetAccess2> settable;
    EXPECT_EQ(kcomSuccess, made->QueryInterface(IID_IURLAssetAccess2, reinterpret_cast<void**>(&settable)));
    EXPECT_EQ(kcomSuccess, settable->setURL(CXString(url.c_str()))) << url;
    return made;
  }
  static std::vector<std::string> lines(const ScriptedHTTPServer& server) {
    std::vector<std::string> found;
    for (const std::string& request : server.requests()) found.push_back(requestLine(request));
    return found;
  }

  UrlManagerDouble manager;
  COptionsDouble options;
  CInterfacePtr<IAssetStore> store;

 private:
  int m_show = 0;
};

TEST_F(UrlStoreHTTPTest, ReadsOnceAndWritesBackWhenReleased) {
  ScriptedHTTPServer server({ScriptedHTTPServer::kEmptyOK, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
                             ScriptedHTTPServer::kEmptyOK});
  {
    tAccessRef file = access(server.url("/d/f.txt"));
    CInterfacePtr<IDataStream> first;
    ASSERT_EQ(kcomSuccess, file->getDataStream(0, &first));
    EXPECT_EQ("hello", streamBytes(first));
    CInterfacePtr<IDataStream> second;
    ASSERT_EQ(kcomSuccess, file->getDataStream(0, &second));
    ASSERT_EQ(kcomSuccess, second->setSize(0));
    ASSERT_EQ(kcomSuccess, second->write("HELLO!", 6));
  }
  const std::vector<std::string> requests = server.requests();
  ASSERT_EQ(3u, requests.size());
  EXPECT_EQ("GET /d/f.txt HTTP/1.0", requestLine(requests[1]));
  EXPECT_EQ("PUT /d/f.txt HTTP/1.0", requestLine(requests[2]));
  EXPECT_EQ("\r\n\r\nHELLO!", requests[2].substr(requests[2].size() - 10));
  EXPECT_EQ(0u, takeError());
}

TEST_F(UrlStoreHTTPTest, AReferenceResolvesToADescribedAccess) {
  const std::string headOnly = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 7\r\n\r\n";
  ScriptedHTTPServer server({ScriptedHTTPServer::kEmptyOK, ScriptedHTTPServer::kEmptyOK,
                             "HTTP/1.1 200 OK\r\nAllow: GET, HEAD\r\nContent-Length: 0\r\n\r\n", headOnly});
  CInterfacePtr<IAssetRef> ref;
  ASSERT_EQ(kcomSuccess, store->createAssetRef(access(server.url("/d/f.txt?v=2")), &ref));
  CInterfacePtr<IDataStream> saved;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&saved));
  ASSERT_EQ(kcomSuccess, ref->saveToStream(saved));
  CInterfacePtr<IAssetRef> loaded;
  ASSERT_EQ(kcomSuccess, store->createAssetRefFromStream(saved, &loaded));
  tAccessRef resolved;
  ASSERT_EQ(kcomSuccess, loaded->getAccess(0, nullptr, &resolved));
  // The existence checks of setURL and of resolving, then the information
  // request of a server without WebDAV.
  EXPECT_EQ((std::vector<std::string>{"GET /d/f.txt HTTP/1.0", "GET /d/f.txt HTTP/1.0", "OPTIONS /d/f.txt HTTP/1.1",
                                      "GET /d/f.txt HTTP/1.0"}),
            lines(server));

  UrlInformationDouble information;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(resolved, &information));
  EXPECT_EQ("text 127.0.0.1", information.value(g_fidURLHostName));
  EXPECT_EQ("text d", information.value(g_fidURLFolderName));
  EXPECT_EQ("text f.txt", information.value(g_fidURLFileName));
  EXPECT_EQ("text text/plain", information.value(g_fidURLContentType));
  EXPECT_EQ("int 7", information.value(g_fidAssetDataSize));
  EXPECT_EQ((std::vector<std::string>{"0>http://=http://", "1>http://127.0.0.1=127.0.0.1", "2>http://127.0.0.1/d=d"}),
            information.urlCategories);
}

// A resource found again through its reference is read with a PROPFIND,
// which offers versions; check-out locks it before copying, check-in
// unlocks it with the kept token before the upload.
TEST_F(UrlStoreHTTPTest, CheckOutAndInThroughWebDAVLocks) {
  const std::string multistatus =
      "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/w/doc.txt</D:href>"
      "<D:propstat><D:prop><D:getcontentlength>2</D:getcontentlength></D:prop>"
      "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>";
  const std::string lockAnswer =
      "<?xml version=\"1.0\"?><D:prop xmlns:D=\"DAV:\"><D:lockdiscovery><D:activelock>"
      "<D:locktype><D:write/></D:locktype><D:lockscope><D:exclusive/></D:lockscope>"
      "<D:locktoken><D:href>opaquelocktoken:e71d4fae</D:href></D:locktoken></D:activelock></D:lockdiscovery></D:prop>";
  const auto xml = [](const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
  };
  const std::string ok = ScriptedHTTPServer::kEmptyOK;
  ScriptedHTTPServer server({ok, "HTTP/1.1 200 OK\r\nAllow: GET, PROPFIND, LOCK\r\nContent-Length: 0\r\n\r\n",
                             xml("207 Multi-Status", multistatus), ok, xml("200 OK", lockAnswer), ok,
                             "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nv1", ok, "HTTP/1.1 204 No Content\r\n\r\n",
                             ok, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nv2!", ok});
  tAccessRef file;
  ASSERT_EQ(
      kcomSuccess,
      loadedReference(store, referenceRecord(server.url("/w/doc.txt").c_str(), 20200))->getAccess(0, nullptr, &file));
  CInterfacePtr<IAssetAccessVersions> versions;
  ASSERT_EQ(kcomSuccess, file->QueryInterface(IID_IAssetAccessVersions, reinterpret_cast<void**>(&versions)));
  tAccessRef copy = access(server.url("/local/copy.txt"));
  ASSERT_EQ(kcomSuccess, versions->checkOut(copy));
  ASSERT_EQ(kcomSuccess, versions->checkIn(copy, 0, nullptr, nullptr));
  EXPECT_EQ((std::vector<std::string>{
                "GET /w/doc.txt HTTP/1.0", "OPTIONS /w/doc.txt HTTP/1.1", "PROPFIND /w/doc.txt HTTP/1.1",
                "GET /local/copy.txt HTTP/1.0", "LOCK /w/doc.txt HTTP/1.1", "DELETE /local/copy.txt HTTP/1.0",
                "GET /w/doc.txt HTTP/1.0", "PUT /local/copy.txt HTTP/1.0", "UNLOCK /w/doc.txt HTTP/1.1",
                "DELETE /w/doc.txt HTTP/1.0", "GET /local/copy.txt HTTP/1.0", "PUT /w/doc.txt HTTP/1.0"}),
            lines(server));
  const std::vector<std::string> requests = server.requests();
  ASSERT_EQ(12u, requests.size());
  EXPECT_NE(std::string::npos, requests[8].find("\r\nLock-Token: <opaquelocktoken:e71d4fae>\r\n"));
  EXPECT_EQ("\r\n\r\nv1", requests[7].substr(requests[7].size() - 6));
  EXPECT_EQ("\r\n\r\nv2!", requests[11].substr(requests[11].size() - 7));
}

TEST_F(UrlStoreHTTPTest, AMissingFileIsRefused) {
  ScriptedHTTPServer server({"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"});
  tAccessRef made;
  ASSERT_EQ(kcomSuccess, store->createAssetAccess(IID_IURLAssetAccess, 0, &made));
  CInterfacePtr<IURLAssetAccess2> settable;
  ASSERT_EQ(kcomSuccess, made->QueryInterface(IID_IURLAssetAccess2, reinterpret_cast<void**>(&settable)));
  uerResetError();
  EXPECT_EQ(kcomFailure, settable->setURL(CXString(server.url("/gone.txt").c_str())));
  EXPECT_EQ("/gone.txt", pendingErrorParam());
  EXPECT_EQ(9u, takeError());
}

}  // namespace

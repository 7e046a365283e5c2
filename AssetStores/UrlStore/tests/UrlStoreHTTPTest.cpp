// The built plug-in, created by class ID, end to end over its real HTTP
// connector against a scripted server of the test's own on 127.0.0.1: an
// access reads a file once and writes it back when released, a saved
// reference resolves to an access whose description the store fills,
// check-out and check-in go through WebDAV locks, and the server's
// refusals of deletes and unlocks are reported.

#include <string>
#include <vector>

#include "CHTTPSession.h"
#include "FakeAssetAccess.h"
#include "FakeFTPServer.h"
#include "FieldIdentifiers.h"
#include "IAssetAccessVersions.h"
#include "ScriptedHTTPServer.h"
#include "TestStreams.h"
#include "UrlStoreConnectorsTest.h"

namespace {

std::string requestLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

class UrlStoreHTTPTest : public UrlStoreConnectorsTest {
 protected:
  static std::vector<std::string> lines(const ScriptedHTTPServer& server) {
    std::vector<std::string> found;
    for (const std::string& request : server.requests()) found.push_back(requestLine(request));
    return found;
  }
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
// uploads under the lock (the PUT carries its token) and then unlocks.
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
                             xml("207 Multi-Status", multistatus), ok, xml("200 OK", lockAnswer),
                             "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nv1", ok,
                             "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nv2!", ok, "HTTP/1.1 204 No Content\r\n\r\n"});
  tAccessRef file;
  ASSERT_EQ(
      kcomSuccess,
      loadedReference(store, referenceRecord(server.url("/w/doc.txt").c_str(), 20200))->getAccess(0, nullptr, &file));
  CInterfacePtr<IAssetAccessVersions> versions;
  ASSERT_EQ(kcomSuccess, file->QueryInterface(IID_IAssetAccessVersions, reinterpret_cast<void**>(&versions)));
  tAccessRef copy = access(server.url("/local/copy.txt"));
  ASSERT_EQ(kcomSuccess, versions->checkOut(copy));
  ASSERT_EQ(kcomSuccess, versions->checkIn(copy, 0, nullptr, nullptr));
  EXPECT_EQ((std::vector<std::string>{"GET /w/doc.txt HTTP/1.0", "OPTIONS /w/doc.txt HTTP/1.1",
                                      "PROPFIND /w/doc.txt HTTP/1.1", "GET /local/copy.txt HTTP/1.0",
                                      "LOCK /w/doc.txt HTTP/1.1", "GET /w/doc.txt HTTP/1.0",
                                      "PUT /local/copy.txt HTTP/1.0", "GET /local/copy.txt HTTP/1.0",
                                      "PUT /w/doc.txt HTTP/1.0", "UNLOCK /w/doc.txt HTTP/1.1"}),
            lines(server));
  const std::vector<std::string> requests = server.requests();
  ASSERT_EQ(10u, requests.size());
  EXPECT_EQ("\r\n\r\nv1", requests[6].substr(requests[6].size() - 6));
  EXPECT_NE(std::string::npos, requests[8].find("\r\nIf: (<opaquelocktoken:e71d4fae>)\r\n")) << "the upload holds the lock";
  EXPECT_EQ("\r\n\r\nv2!", requests[8].substr(requests[8].size() - 7));
  EXPECT_NE(std::string::npos, requests[9].find("\r\nLock-Token: <opaquelocktoken:e71d4fae>\r\n"));
}

// What the HTTP connector reports of a refused DELETE or UNLOCK counts: a
// file the server then no longer has is deleted all the same, and so is a
// lock it no longer knows released; other refusals fail with the server's
// status line.
TEST_F(UrlStoreHTTPTest, RefusedDeletesAndUnlocksAreReported) {
  const std::string notFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
  const auto answer = [](const char* status) { return std::string(status) + "\r\nContent-Length: 0\r\n\r\n"; };
  const struct {
    const char* what;
    bool unlock;
    std::vector<std::string> replies;  // after the existence check of the access
    tResultCode result;
    const char* error;  // the pending parameter text
  } cases[] = {
      {"a DELETE of a file already gone", false, {notFound, notFound}, kcomSuccess, ""},
      {"a refused DELETE", false, {answer("HTTP/1.1 423 Locked"), ScriptedHTTPServer::kEmptyOK}, kcomFailure,
       "HTTP/1.1 423 Locked"},
      {"an UNLOCK of a lock the server no longer holds", true, {answer("HTTP/1.1 409 Conflict")}, kcomSuccess, ""},
      {"an UNLOCK whose token the server refuses", true, {answer("HTTP/1.1 412 Precondition Failed")}, kcomSuccess,
       ""},
      {"a refused UNLOCK", true, {answer("HTTP/1.1 500 Internal Server Error")}, kcomFailure,
       "HTTP/1.1 500 Internal Server Error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> replies = {ScriptedHTTPServer::kEmptyOK};
    replies.insert(replies.end(), c.replies.begin(), c.replies.end());
    ScriptedHTTPServer server(replies);
    tAccessRef file = access(server.url("/w/doc.txt"));
    uerResetError();
    tResultCode result = kcomFailure;
    if (c.unlock) {
      // A lock of an earlier check-out, as a PROPFIND would have found it.
      CInterfacePtr<IURLAssetFileInfo> fileInfo;
      ASSERT_EQ(kcomSuccess, file->QueryInterface(IID_IURLAssetFileInfo, reinterpret_cast<void**>(&fileInfo)));
      PtrReference<CFileInfo> info;
      fileInfo->getFileInfo(info);
      info->setVersioning(1);
      PtrReference<CLockInfo> lock(new CLockInfo);
      lock->setLockToken(CXString("opaquelocktoken:e71d4fae"));
      info->setLockInfo(lock);
      CInterfacePtr<IAssetAccessVersions> versions;
      ASSERT_EQ(kcomSuccess, file->QueryInterface(IID_IAssetAccessVersions, reinterpret_cast<void**>(&versions)));
      result = versions->undoCheckOut();
    } else {
      result = file->deleteAsset();
    }
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.error, pendingErrorParam());
    EXPECT_EQ(*c.error ? (c.unlock ? unsigned(kHTTPErrLock) : unsigned(kHTTPErrDelete)) : 0u, takeError());
    server.stop();
    EXPECT_EQ(replies.size(), server.requests().size());
  }
}

// Over FTP a copy stores a temporary file and renames it over the target;
// a refused STOR leaves the target as it was.
TEST_F(UrlStoreHTTPTest, AnFTPCopyGoesThroughATemporaryName) {
  FakeFTPServer ftp;
  ftp.folders.insert("/w");
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "stored");
    ftp.files["/w/doc.txt"] = "old";
    ftp.replies.clear();
    tAccessRef target = access(ftp.url("me:secret", "/w/doc.txt"));
    if (refused) ftp.replies["STOR"] = "552 Exceeded storage allocation\r\n";
    ftp.clearCommands();
    std::string source = "new content";
    MemoryStream stream;
    stream.bytes = source;
    StreamAsset asset(&stream);
    uerResetError();
    EXPECT_EQ(refused ? kcomFailure : kcomSuccess, target->copyFrom(&asset));
    EXPECT_EQ(refused ? kFTPErrUpload : 0u, takeError());
    EXPECT_EQ(refused ? "old" : "new content", ftp.storedFiles()["/w/doc.txt"]);
    std::vector<std::string> stores;
    for (const std::string& command : ftp.commands()) {
      const std::string word = command.substr(0, 4);
      if (word == "STOR" || word == "RNFR" || word == "RNTO" || word == "DELE") stores.push_back(command);
    }
    ASSERT_FALSE(stores.empty());
    EXPECT_EQ(0u, stores[0].find("STOR /w/Vlm")) << stores[0];
    if (!refused) {
      const std::string temporary = stores[0].substr(5);
      EXPECT_EQ((std::vector<std::string>{"STOR " + temporary, "DELE /w/doc.txt", "RNFR " + temporary,
                                          "RNTO /w/doc.txt"}),
                std::vector<std::string>(stores.begin(), stores.begin() + std::min<size_t>(stores.size(), 4)));
    } else {
      EXPECT_EQ(1u, stores.size()) << "nothing deleted or renamed";
    }
  }
  // The store goes before the server, closing the sessions it keeps.
  store = nullptr;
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

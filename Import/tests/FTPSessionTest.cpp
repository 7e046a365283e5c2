// The FTP session against the test's own server on 127.0.0.1: the command
// sequences of opening, logging in, listing, downloading, uploading (also
// under a temporary name), deleting and aborting, the replies that fail
// each step, replies and listings past their limits, and the servers with
// peculiar habits.

#include "CFTPSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CFTPConnector.h"
#include "FTPTestSupport.h"
#include "FakeFTPServer.h"
#include "TestErrors.h"
#include "ZipTestSupport.h"
#include "URLCommonUtils.h"
#include "URLProgressDoubles.h"
#include "URLTestSupport.h"

namespace {

using Commands = std::vector<std::string>;

// Each reading moves two seconds on, so that every progress check polls.
double steppingClock() { return g_now += 2.0; }

PtrReference<CFTPSession> sessionFor(PtrReference<CURL>& url, CFTPConnector* connector = nullptr) {
  return PtrReference<CFTPSession>(new CFTPSession(url, connector, nullptr, noProgressDisplay));
}

// The commands after the opening sequence's CWD "/".
Commands afterOpening(const FakeFTPServer& server) {
  Commands all = server.commands();
  const auto cwd = std::find(all.begin(), all.end(), "CWD /");
  return cwd == all.end() ? all : Commands(cwd + 1, all.end());
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

class FTPSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { uerResetError(); }

  // A session for `path` as user me, opened.
  PtrReference<CFTPSession> opened(const std::string& path, const char* login = "me:secret") {
    url = heldURL(server.url(login, path).c_str());
    PtrReference<CFTPSession> session = sessionFor(url, connector);
    EXPECT_EQ(1, session->open());
    return session;
  }

  FakeFTPServer server;
  PtrReference<CFTPConnector> connector{new CFTPConnector};
  PtrReference<CURL> url;
};

TEST_F(FTPSessionTest, OpeningLogsInAndSetsUpTheSession) {
  server.greeting = "220-Welcome\r\n    to the server\r\n220 Ready\r\n";
  PtrReference<CFTPSession> session = opened("/");
  EXPECT_EQ((Commands{"CONNECT", "USER me", "PASS secret", "TYPE I", "MODE S", "SYST", "PWD", "CWD /"}),
            server.commands());
  EXPECT_EQ("UNIX Type: L8", utf8(session->getSystem()));
  EXPECT_EQ("/", utf8(session->getHomeDirectory()));
  EXPECT_EQ("250 OK", utf8(session->getReplyText()));
  EXPECT_EQ(kURLDefaultEncoding, url->getEncoding());
  EXPECT_EQ(1, session->isStillAlive());
  EXPECT_EQ("TYPE I", server.commands().back());
  EXPECT_EQ(0u, takeError());
}

TEST_F(FTPSessionTest, AContinuedReplyIsReadToItsLastLine) {
  server.replies["SYST"] = "215-First\r\nnot a reply line\r\n215-Second\r\n215 Last line\r\n";
  PtrReference<CFTPSession> session = opened("/");
  EXPECT_EQ("Last line", utf8(session->getSystem()));
  EXPECT_EQ(200, (session->setBinaryType(), session->getReplyCode()));
}

TEST_F(FTPSessionTest, LoginsOfEachKind) {
  // A server that takes USER alone logs in without PASS; the password goes.
  server.users["open"] = "";
  {
    PtrReference<CFTPSession> session = opened("/", "open:unused");
    EXPECT_FALSE(url->hasPassword() && !url->getPassword().isEmpty());
  }
  EXPECT_EQ("USER open", server.commands()[1]);
  EXPECT_EQ("TYPE I", server.commands()[2]);
  server.clearCommands();

  // An anonymous login refused with the URL's password is retried once
  // with the store's anonymous password.
  {
    PtrReference<CFTPSession> session = opened("/", "anonymous:mine");
    EXPECT_EQ("anonymous@example.com", utf8(url->getPassword()));
  }
  const Commands anonymous = server.commands();
  EXPECT_EQ((Commands{"CONNECT", "USER anonymous", "PASS mine", "USER anonymous", "PASS anonymous@example.com",
                      "TYPE I"}),
            Commands(anonymous.begin(), anonymous.begin() + 6));
  server.clearCommands();

  // Another user's refused login asks the user, which no process of the
  // tests can: the opening fails after one try.
  url = heldURL(server.url("me:wrong", "/").c_str());
  PtrReference<CFTPSession> refused = sessionFor(url);
  EXPECT_EQ(0, refused->open());
  EXPECT_NE(0u, takeError());
  EXPECT_EQ((Commands{"CONNECT", "USER me", "PASS wrong"}), server.commands());
}

TEST_F(FTPSessionTest, RepliesThatFailTheOpening) {
  struct {
    const char* command;
    const char* reply;
    unsigned error;
  } const cases[] = {
      {"TYPE", "504 No binary\r\n", kFTPErrType},
      {"TYPE", "226 Almost\r\n", kFTPErrType},  // TYPE wants exactly 200
      {"CWD", "550 No root\r\n", kFTPErrCommand},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    server.replies = {{c.command, c.reply}};
    url = heldURL(server.url("me:secret", "/").c_str());
    PtrReference<CFTPSession> session = sessionFor(url);
    EXPECT_EQ(0, session->open());
    EXPECT_EQ(c.error, takeError());
  }
  server.replies.clear();
  server.greeting = "421 Too many users\r\n";
  url = heldURL(server.url("me:secret", "/").c_str());
  PtrReference<CFTPSession> session = sessionFor(url);
  EXPECT_EQ(0, session->open());
  EXPECT_EQ(kFTPErrGreeting, takeError());
}

TEST_F(FTPSessionTest, FailedStepsAfterTheLoginAreProbesOnly) {
  // MODE, SYST and PWD may fail without failing the opening; a PWD that
  // fails leaves no home directory.
  server.replies = {{"MODE", "504 No\r\n"}, {"SYST", "500 No\r\n"}, {"PWD", "550 No\r\n"}};
  PtrReference<CFTPSession> session = opened("/");
  EXPECT_TRUE(session->getHomeDirectory().isEmpty());
  EXPECT_EQ(0u, takeError());
}

TEST_F(FTPSessionTest, AWindowsSystemTextSetsTheNameEncoding) {
  const struct {
    const char* reply;
    tMultiByteEncoding encoding;
  } cases[] = {{"215 Windows_NT\r\n", kURLWindowsEncoding}, {"215 windows_nt\r\n", kURLDefaultEncoding}};
  for (const auto& c : cases) {
    server.system = c.reply;
    PtrReference<CFTPSession> session = opened("/");
    EXPECT_EQ(c.encoding, url->getEncoding()) << c.reply;
  }
}

TEST_F(FTPSessionTest, NamesGoToAWindowsServerInItsEncoding) {
  server.system = "215 Windows_NT\r\n";
  server.files["/caf\xE9.txt"] = "cp1252 name";
  PtrReference<CFTPSession> session = opened("/caf%C3%A9.txt");
  PtrReference<CFileInfo> info(new CFileInfo(url));
  CInterfacePtr<IDataStream> out = memoryStream("");
  EXPECT_EQ(1, session->download(info, out));
  EXPECT_EQ("cp1252 name", streamBytes(out));
  EXPECT_EQ((Commands{"PASV", "RETR /caf\xE9.txt"}), afterOpening(server));
}

TEST_F(FTPSessionTest, ListingAFolderMakesItsEntries) {
  server.folders.insert("/pub");
  server.files["/pub/a.txt"] = "hello";
  // The reply names another host: the data connection still goes to the
  // control connection's peer.
  server.passiveHost = "10,9,8,7";
  PtrReference<CFTPSession> session = opened("/pub/");
  PtrReference<CFileInfo> folder(new CFileInfo(url));
  folder->getURL()->setFileType(kFileTypeFolder);
  EXPECT_EQ(1, session->list(folder));
  EXPECT_EQ((Commands{"PASV", "LIST /pub/"}), afterOpening(server));
  u32 count = 0;
  folder->getNbRelatedAssets(&count);
  ASSERT_EQ(1u, count);
  PtrReference<CFileInfo> entry;
  folder->getIndFileInfo(0, entry);
  EXPECT_EQ("/pub/a.txt", utf8(entry->getURL()->getPath()));
  EXPECT_EQ(5u, entry->getDataSize());
}

TEST_F(FTPSessionTest, AListedFileGoesToTheCacheAndAnEmptyListingFails) {
  server.folders.insert("/pub");
  server.files["/pub/a.txt"] = "hello";
  PtrReference<CFTPSession> session = opened("/");
  PtrReference<CURL> fileURL = heldURL(server.url("me:secret", "/pub/a.txt").c_str());
  fileURL->setFileType(kFileTypeFile);
  PtrReference<CFileInfo> file(new CFileInfo(fileURL));
  EXPECT_EQ(1, session->list(file));
  EXPECT_EQ(5u, file->getDataSize());
  // The second listing of the file is the cache's.
  server.clearCommands();
  PtrReference<CFileInfo> again(new CFileInfo(fileURL));
  EXPECT_EQ(1, session->list(again));
  EXPECT_EQ(5u, again->getDataSize());
  EXPECT_TRUE(server.commands().empty());

  PtrReference<CURL> missingURL = heldURL(server.url("me:secret", "/pub/missing").c_str());
  missingURL->setFileType(kFileTypeFile);
  PtrReference<CFileInfo> missing(new CFileInfo(missingURL));
  EXPECT_EQ(0, session->list(missing));
  EXPECT_EQ(kFTPErrEmptyListing, takeError());
  // The session is still usable.
  EXPECT_EQ(1, session->isStillAlive());
}

TEST_F(FTPSessionTest, RepliesThatFailAListing) {
  for (const char* command : {"PASV", "LIST"}) {
    SCOPED_TRACE(command);
    server.replies = {{command, "500 Refused\r\n"}};
    PtrReference<CFTPSession> session = opened("/");
    PtrReference<CFileInfo> folder(new CFileInfo(url));
    folder->getURL()->setFileType(kFileTypeFolder);
    EXPECT_EQ(0, session->list(folder));
    EXPECT_EQ(std::string(command) == "PASV" ? kFTPErrPassive : kFTPErrCommand, takeError());
  }
}

// A line of `size` bytes with its line end, of reply `code` (its code
// followed by `mark`, "-" for a line that continues the reply).
std::string replyLine(const char* code, char mark, size_t size) {
  return std::string(code) + mark + std::string(size - 6, 'r') + "\r\n";
}

// A reply line or multi-line reply past its limit fails the step with its
// error and "reply too long", and closes the session; within the limits
// the step goes on as before.
TEST_F(FTPSessionTest, RepliesPastTheirLimitsFailTheStepAndCloseTheSession) {
  const auto continued = [](size_t lines) {
    std::string reply;
    for (size_t i = 0; i < lines; ++i) reply += replyLine("250", '-', 1024);
    return reply + "250 Done\r\n";
  };
  const struct {
    const char* what;
    std::string reply;
    bool refused;
  } cases[] = {
      {"a reply line of the limit", replyLine("250", ' ', kReplyLimitFTPLine), false},
      {"a reply line one byte past it", replyLine("250", ' ', kReplyLimitFTPLine + 1), true},
      {"a multi-line reply of 900 lines of 1 KiB", continued(900), false},
      {"a multi-line reply of 2,000 lines of 1 KiB", continued(2000), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.replies.clear();
    PtrReference<CFTPSession> session = opened("/");
    server.replies["CWD"] = c.reply;
    EXPECT_EQ(c.refused ? 0 : 1, session->cd(CXString("/")));
    EXPECT_EQ(c.refused ? kReplyTooLongText : "", pendingErrorParam());
    EXPECT_EQ(c.refused ? kFTPErrCommand : 0u, takeError());
    EXPECT_EQ(c.refused ? 0 : 1, session->isStillAlive());
  }
}

// A listing of many entries is read whole; one past the limit fails the
// listing and closes the session. The server makes the large listing as
// it sends it.
TEST_F(FTPSessionTest, AListingPastItsLimitFailsAndClosesTheSession) {
  std::string many;
  for (int i = 0; i < 10000; ++i) many += "-rw-r--r-- 1 o g 3 Jan 5 2009 f" + std::to_string(i) + "\r\n";
  server.listings["/many/"] = many;
  std::string piece;
  for (int i = 0; i < 64; ++i) piece += "-rw-r--r-- 1 o g 3 Jan 5 2009 " + std::string(1024 - 32, 'n') + "\r\n";
  ASSERT_EQ(65536u, piece.size());
  server.repeatedListings["/big/"] = {piece, 257 * 16};
  const struct {
    const char* path;
    int result;
    u32 entries;
  } cases[] = {{"/many/", 1, 10000}, {"/big/", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    PtrReference<CFTPSession> session = opened(c.path);
    PtrReference<CFileInfo> folder(new CFileInfo(url));
    folder->getURL()->setFileType(kFileTypeFolder);
    EXPECT_EQ(c.result, session->list(folder));
    u32 count = 0;
    folder->getNbRelatedAssets(&count);
    EXPECT_EQ(c.entries, count);
    EXPECT_EQ(c.result ? "" : kReplyTooLongText, pendingErrorParam());
    EXPECT_EQ(c.result ? 0u : kFTPErrCommand, takeError());
    EXPECT_EQ(c.result, session->isStillAlive());
  }
}

TEST_F(FTPSessionTest, ABareListingIsReadByTheFallbackReader) {
  server.listings[""] = "-rw-r--r-- 1 o g 3 Jan 5 2009 other\r\n-rw-r--r-- 1 o g 7 Jan 5 2009 b.txt\r\n";
  PtrReference<CFTPSession> session = opened("/b.txt");
  url->setFileType(kFileTypeFile);
  PtrReference<CFileInfo> file(new CFileInfo(url));
  EXPECT_EQ(1, session->listBug(file));
  EXPECT_EQ(7u, file->getDataSize());
  EXPECT_EQ((Commands{"PASV", "LIST"}), afterOpening(server));
}

TEST_F(FTPSessionTest, DownloadsGiveTheBytesTheirSizeAndCRC) {
  const std::string bytes(100000, 'x');
  server.files["/big.bin"] = bytes;
  PtrReference<CFTPSession> session = opened("/big.bin");
  PtrReference<CFileInfo> info(new CFileInfo(url));
  CInterfacePtr<IDataStream> out = memoryStream("old content that is longer");
  EXPECT_EQ(1, session->download(info, out));
  EXPECT_EQ(bytes, streamBytes(out));
  EXPECT_EQ(bytes.size(), info->getDataSize());
  EXPECT_EQ(utf8(CXString(int(CRC32(bytes.data(), unsigned(bytes.size()))))), utf8(info->getModificationID()));
  EXPECT_EQ((Commands{"PASV", "RETR /big.bin"}), afterOpening(server));

  PtrReference<CURL> missingURL = heldURL(server.url("me:secret", "/none").c_str());
  PtrReference<CFileInfo> missing(new CFileInfo(missingURL));
  EXPECT_EQ(0, session->download(missing, out));
  EXPECT_EQ(kFTPErrDownload, takeError());
  EXPECT_EQ(0, session->download(info, nullptr));
  EXPECT_EQ(unsigned(kURLErrBadParameter), takeError());
}

TEST_F(FTPSessionTest, TheServerThatSendsOneByteForAnEmptyFile) {
  server.system = "215 MACOS Tobin's Server. 1.0\r\n";
  server.files["/empty"] = std::string(1, '\0');
  server.files["/one"] = "1";
  PtrReference<CFTPSession> session = opened("/empty");
  PtrReference<CFileInfo> info(new CFileInfo(url));
  CInterfacePtr<IDataStream> out = memoryStream("");
  EXPECT_EQ(1, session->download(info, out));
  EXPECT_EQ("", streamBytes(out));
  // Upload of an empty stream: one zero byte.
  PtrReference<CURL> target = heldURL(server.url("me:secret", "/new").c_str());
  PtrReference<CFileInfo> written(new CFileInfo(target));
  CInterfacePtr<IDataStream> empty = memoryStream("");
  EXPECT_EQ(1, session->upload(empty, written, 0));
  EXPECT_EQ(std::string(1, '\0'), server.storedFiles()["/new"]);
}

TEST_F(FTPSessionTest, UploadsStoreTheStream) {
  const std::string bytes(40000, 'y');
  PtrReference<CFTPSession> session = opened("/up.bin");
  PtrReference<CFileInfo> info(new CFileInfo(url));
  CInterfacePtr<IDataStream> in = memoryStream(bytes);
  EXPECT_EQ(1, session->upload(in, info, 0));
  EXPECT_EQ((Commands{"PASV", "STOR /up.bin"}), afterOpening(server));
  EXPECT_EQ(bytes, server.storedFiles()["/up.bin"]);
  EXPECT_EQ(bytes.size(), info->getDataSize());

  server.replies["STOR"] = "553 Not allowed\r\n";
  EXPECT_EQ(0, session->upload(in, info, 0));
  EXPECT_EQ(kFTPErrUpload, takeError());
}

TEST_F(FTPSessionTest, AnUploadUnderATemporaryNameIsMovedToTheTarget) {
  server.folders.insert("/pub");
  server.files["/pub/a.txt"] = "old";
  PtrReference<CFTPSession> session = opened("/pub/a.txt");
  PtrReference<CFileInfo> info(new CFileInfo(url));
  CInterfacePtr<IDataStream> in = memoryStream("new");
  EXPECT_EQ(1, session->upload(in, info, 1));
  const Commands sent = afterOpening(server);
  ASSERT_EQ(8u, sent.size());
  const std::string temporary = sent[1].substr(5);  // "LIST <path>"
  EXPECT_TRUE(startsWith(temporary, "/pub/Vlm")) << temporary;
  EXPECT_EQ(".tmp", temporary.substr(temporary.size() - 4));
  EXPECT_EQ((Commands{"PASV", "LIST " + temporary, "PASV", "STOR " + temporary, "DELE /pub/a.txt",
                      "RNFR " + temporary, "RNTO /pub/a.txt", "DELE " + temporary}),
            sent);
  EXPECT_EQ("new", server.storedFiles()["/pub/a.txt"]);
  EXPECT_EQ(0u, server.storedFiles().count(temporary));
}

TEST_F(FTPSessionTest, ARefusedRenameFailsTheUploadAndLeavesTheTemporaryFile) {
  server.replies["RNTO"] = "553 No\r\n";
  PtrReference<CFTPSession> session = opened("/a.txt");
  PtrReference<CFileInfo> info(new CFileInfo(url));
  CInterfacePtr<IDataStream> in = memoryStream("new");
  EXPECT_EQ(0, session->upload(in, info, 1));
  EXPECT_EQ(kFTPErrUpload, takeError());
  const auto stored = server.storedFiles();
  ASSERT_EQ(1u, stored.size());
  EXPECT_TRUE(startsWith(stored.begin()->first, "/Vlm"));
}

TEST_F(FTPSessionTest, DeletingAndRenaming) {
  server.files["/a.txt"] = "a";
  PtrReference<CFTPSession> session = opened("/a.txt");
  CXString from("/a.txt"), to("/b.txt");
  EXPECT_EQ(1, session->renameTo(from, to));
  EXPECT_EQ(1u, server.storedFiles().count("/b.txt"));
  EXPECT_EQ(0, session->renameTo(from, to));
  EXPECT_EQ(kFTPErrCommand, takeError());
  PtrReference<CURL> b = heldURL(server.url("me:secret", "/b.txt").c_str());
  EXPECT_EQ(1, session->remove(b));
  EXPECT_TRUE(server.storedFiles().empty());
  EXPECT_EQ(0, session->remove(b));
  EXPECT_EQ(kFTPErrDelete, takeError());
  EXPECT_EQ((Commands{"RNFR /a.txt", "RNTO /b.txt", "RNFR /a.txt", "DELE /b.txt", "DELE /b.txt"}),
            afterOpening(server));
}

TEST_F(FTPSessionTest, ALineEndInsideACommandIsNotSent) {
  server.files["/b"] = "b";
  PtrReference<CFTPSession> session = opened("/");
  PtrReference<CURL> crafted = heldURL(server.url("me:secret", "/a%0D%0ADELE%20/b").c_str());
  ASSERT_EQ(1, crafted->isValid());
  EXPECT_EQ(0, session->remove(crafted));
  EXPECT_EQ(0, session->cd(CXString("/x\nDELE /b")));
  EXPECT_EQ(1u, server.storedFiles().count("/b"));
  EXPECT_TRUE(afterOpening(server).empty());
  EXPECT_EQ(1, session->isStillAlive());
}

TEST_F(FTPSessionTest, ACancelDuringADownloadAbortsAndClosesTheSession) {
  server.files["/big.bin"] = std::string(1 << 20, 'z');
  CTestDisplay display;
  display.cancel = 1;
  g_display = &display;
  url = heldURL(server.url("me:secret", "/big.bin").c_str());
  PtrReference<CFTPSession> session(new CFTPSession(url, nullptr, steppingClock, makeTestDisplay));
  ASSERT_EQ(1, session->open());
  PtrReference<CFileInfo> info(new CFileInfo(url));
  info->setSize(1 << 20);
  CInterfacePtr<IDataStream> out = memoryStream("");
  EXPECT_EQ(0, session->download(info, out));
  g_display = nullptr;
  EXPECT_EQ(1u, takeError());
  EXPECT_EQ(0, info->isDataComplete());
  EXPECT_EQ(0, session->isStillAlive());
  server.waitForClosedConnections(1);
  const Commands sent = afterOpening(server);
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ("RETR /big.bin", sent[1]);
  EXPECT_TRUE(sent[2].size() >= 4 && sent[2].substr(sent[2].size() - 4) == "ABOR") << sent[2];
  EXPECT_EQ("QUIT", sent[3]);
}

TEST_F(FTPSessionTest, AClosedSessionSendsNothingAndIsNotAlive) {
  PtrReference<CFTPSession> session = opened("/");
  EXPECT_EQ(1, session->close());
  EXPECT_EQ(0, session->isStillAlive());
  EXPECT_EQ(0, session->sendCommand("NOOP\r\n"));
  server.waitForClosedConnections(1);
  EXPECT_EQ("CWD /", server.commands().back());
}

TEST_F(FTPSessionTest, UnknownHostsAndRefusedConnections) {
  url = heldURL("ftp://me:secret@no-such-host.invalid/");
  PtrReference<CFTPSession> session = sessionFor(url);
  EXPECT_EQ(0, session->open());
  EXPECT_EQ(kFTPErrNoAddress, takeError());
}

}  // namespace

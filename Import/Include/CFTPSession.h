// CFTPSession: one logged-in FTP control connection (RFC 959) to one server
// for one user, with the passive data connection of the transfer in
// progress. It turns the store's requests into command sequences: list a
// folder or a file, download into a data stream, upload from one (under a
// temporary name moved to the target at the end, when asked), delete,
// rename, change and print the working directory. The connector's pool
// makes, reuses and closes sessions; one thread uses a session at a time.
//
// Operations answer success flags and record this module's errors (10009
// to 10020, with the last reply text as parameter) as listed by each; a
// failed send or reply read answers 0 without an error of its own. A reply
// past its limit (CBufferSocket.h) fails the step with its error and the
// parameter "reply too long", and closes the session. After a cancel or
// close() the session is disconnected, sends nothing and is not alive.

#ifndef C_FTP_SESSION_H
#define C_FTP_SESSION_H

#include <string>

#include "CAtomicRefCounted.h"
#include "CBufferSocket.h"
#include "CFileInfo.h"
#include "CSockInAddr.h"
#include "CURLProgress.h"
#include "CommHdlOwner.h"
#include "IDataStream.h"
#include "PtrReference.h"

class CFTPConnector;

constexpr unsigned kFTPErrCommand = 10009;
constexpr unsigned kFTPErrUpload = 10010;
constexpr unsigned kFTPErrDownload = 10011;
constexpr unsigned kFTPErrDelete = 10012;
constexpr unsigned kFTPErrUser = 10013;
constexpr unsigned kFTPErrPassword = 10014;
constexpr unsigned kFTPErrType = 10015;
constexpr unsigned kFTPErrMode = 10016;
constexpr unsigned kFTPErrPassive = 10017;
constexpr unsigned kFTPErrGreeting = 10018;
constexpr unsigned kFTPErrNoAddress = 10019;
constexpr unsigned kFTPErrNoConnection = 10020;
constexpr unsigned kFTPErrEmptyListing = 9;

class CFTPSession : public CAtomicRefCounted {
 public:
  // `connector` (may be null: no caches are used) is not held: it owns the
  // pool that owns its sessions, and its callers hold it while they use
  // one.
  // `clock` (null: the base library's precise clock) gives the seconds of
  // the last activity; it and `maker` (null: the framework's progress
  // dialog) are the progress object's.
  CFTPSession(PtrReference<CURL>& url, CFTPConnector* connector, CURLProgress::tClock clock = nullptr,
              CURLProgress::tProgressMaker maker = nullptr);
  CFTPSession(const CFTPSession&) = delete;
  CFTPSession& operator=(const CFTPSession&) = delete;

  // The URL of the request being served.
  int init(PtrReference<CURL>& url);
  const PtrReference<CURL>& getURL() const { return m_url; }
  // Connects, logs in (the anonymous login retried once with the store's
  // anonymous password, then the login dialog), TYPE I, MODE S, SYST, PWD
  // and CWD "/".
  int open();
  int close();
  // A TYPE I exchange; a disconnected session is not alive.
  int isStillAlive();

  int isInUse() const { return m_inUse; }
  void setInUse(int inUse) { m_inUse = inUse; }
  double getLastActivity() const { return m_lastActivity; }
  const CXString& getSystem() const { return m_system; }
  const CXString& getHomeDirectory() const { return m_homeDirectory; }
  const CXString& getReplyText() const { return m_replyText; }
  unsigned short getReplyCode() const { return m_replyCode; }

  int setBinaryType();
  int setStreamMode();
  int syst(CXString& text);
  int pwd(CXString& path);
  int cd(const CXString& path);
  int renameTo(CXString& from, CXString& to);
  // Deletes the file at the URL's full path (error 10012). A cached
  // listing of the file is dropped, also when the server refused.
  int remove(PtrReference<CURL>& url);
  // LIST of the information's URL (error 10009; 9 for a file listed as
  // nothing); a file found in the connector's cache is taken from it.
  int list(PtrReference<CFileInfo>& info);
  // A bare LIST in the current folder, read by the fallback listing reader.
  int listBug(PtrReference<CFileInfo>& info);
  // RETR into `out` (error 10011); the information gets the size and the
  // CRC-32 of the received bytes as modification identifier.
  int download(PtrReference<CFileInfo>& info, IDataStream* out);
  // STOR from `in` (error 10010); with `useTempName` under "Vlm<n>.tmp" in
  // the target's folder, renamed to the target at the end.
  int upload(IDataStream* in, PtrReference<CFileInfo>& info, int useTempName);

  // The formatted command (at most 4096 bytes) in one send, while
  // connected.
  int sendCommand(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // One whole reply (continued lines read to the last one). A line of more
  // than kReplyLimitFTPLine bytes, or continued lines of more than
  // kReplyLimitFTPReply together, close the session and record `error`
  // (the step's) with "reply too long".
  int readFTPReply(unsigned error);

 private:
  ~CFTPSession() override;

  int connect();
  int login(int* needLogin);
  int loginAsked(int* needLogin);
  int sendUrgent(const char* bytes, int length);
  // Sends `command` with `argument`, reads the reply and records `error`
  // when its code is not below `limit`.
  int exchange(const char* command, const char* argument, unsigned limit, unsigned error);
  // The listing of the data connection; one of more than kReplyLimitBody
  // bytes closes the session and records error 10009 with "reply too
  // long".
  int readFTPList();
  // Closes the session in the middle of a reply past its limit and
  // records `error` with "reply too long"; 0.
  int replyTooLong(unsigned error);
  int enterPassiveMode();
  int exitPassiveMode();
  int listWith(PtrReference<CFileInfo>& info, bool bare);
  int readFile(PtrReference<CFileInfo>& info, IDataStream* out);
  int writeFile(IDataStream* in, PtrReference<CFileInfo>& info);
  int chooseTempPath(const CXString& target, CXString& temporary);
  int abort();
  int failWithReply(unsigned error);
  bool isTobinServer() const;
  void touch();
  CXString hostName() const;
  // The bytes of a name or login in the URL's name encoding (cp1252 once a
  // Windows server said so), as the server reads and lists names.
  std::string wireText(const CXString& text) const;

  CFTPConnector* m_connector;
  PtrReference<CBufferSocket> m_control;
  PtrReference<CBufferSocket> m_data;
  PtrReference<CSockInAddr> m_controlRemote;
  PtrReference<CSockInAddr> m_controlLocal;
  PtrReference<CSockInAddr> m_dataRemote;
  PtrReference<CSockInAddr> m_dataLocal;
  PtrReference<CURL> m_url;
  unsigned short m_replyCode = 0;
  CURLProgress::tClock m_clock;
  double m_lastActivity;
  CURLProgress m_progress;
  CommHdlOwner m_reply;
  CommHdlOwner m_listing;
  int m_connected = 0;
  CXString m_replyText;
  int m_inUse = 0;
  CXString m_system;
  CXString m_homeDirectory;
};

#endif  // C_FTP_SESSION_H

// CHTTPSession: one HTTP connection of the URL store to one host and port,
// carrying exactly one request: a header-only GET, a GET into a data
// stream, a PUT from one, DELETE, OPTIONS, and the WebDAV PROPFIND, LOCK
// and UNLOCK. Each request operation writes the request, reads and parses
// the response header (CHTTPParser.h), interprets the status, copies the
// content information into the remote file information (CFileInfo.h),
// reads the body the operation needs, and closes the connection.
//
// Redirects (301, 302) and authentication challenges (401) are not
// followed here: the session replaces the file information's URL or
// authentication data, raises a flag and succeeds, and the HTTP connector
// (CHTTPConnector.h) repeats the request. The flags keep their values after
// the request; a reply below 300 clears both.
//
// Every wait on the network goes through the session's progress object
// (CURLProgress.h). A session whose progress is quiet (nobody can cancel)
// keeps its socket blocking, so each wait is bounded by the socket's time
// limit; otherwise the socket is non-blocking and the progress polls for a
// cancel between attempts.
//
// Operations return 1 or 0; a failure has recorded an error in the thread's
// error object, except where stated. A session is used by one thread at a
// time; its count is atomic because the pool and a request loop hold it
// from different threads.

#ifndef C_HTTP_SESSION_H
#define C_HTTP_SESSION_H

#include <functional>
#include <string>
#include <vector>

#include "CAtomicRefCounted.h"
#include "CBufferSocket.h"
#include "CFileInfo.h"
#include "CHTTPHeader.h"
#include "CSockInAddr.h"
#include "CURL.h"
#include "CURLProgress.h"
#include "IDataStream.h"
#include "PtrReference.h"

// This module's errors of HTTP requests (texts in the module's resources);
// the host name or the server's status line is the parameter text.
constexpr int kHTTPErrResolve = 10019;
constexpr int kHTTPErrConnect = 10020;
constexpr int kHTTPErrHead = 10021;
constexpr int kHTTPErrDelete = 10022;
constexpr int kHTTPErrDownload = 10023;
constexpr int kHTTPErrUpload = 10024;
constexpr int kHTTPErrLock = 10025;
constexpr int kHTTPErrOptions = 10026;

// What an OPTIONS request is made for; it asks the same in every case.
enum tHTTPCommand : int32 { kHTTPCommandPropFind = 1 };

class CHTTPSession : public CAtomicRefCounted {
 public:
  // The block size of bodies, and the socket buffers asked for them.
  static constexpr unsigned kBlockSize = 16384;
  // The body of LOCK: an exclusive write lock, no owner.
  static constexpr char kLockBody[] =
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
      "<D:lockinfo xmlns:D=\"DAV:\">\n"
      "<D:lockscope><D:exclusive/></D:lockscope>\n"
      "<D:locktype><D:write/></D:locktype>\n"
      "</D:lockinfo>\n";

  // Unconnected; the last-use time is now. The progress takes the clock
  // and display maker given (CURLProgress.h), the system's by default.
  explicit CHTTPSession(const PtrReference<CURL>& url, CURLProgress::tClock clock = nullptr,
                        CURLProgress::tProgressMaker maker = nullptr);
  ~CHTTPSession() override;
  CHTTPSession(const CHTTPSession&) = delete;
  CHTTPSession& operator=(const CHTTPSession&) = delete;

  // ---- Life cycle
  // Resolves the URL's host and connects to its port; sets the connected
  // flag and stamps the last-use time.
  int open();
  int connect();
  // Drops the connection; 1.
  int close();
  // Closes, records error 1 (cancelled) in place of any other; 0.
  int abort();
  // A session is never reused: 0.
  int isStillAlive() const { return 0; }

  // ---- Requests, each on the file information's URL
  int head(PtrReference<CFileInfo>& info);
  int download(PtrReference<CFileInfo>& info, IDataStream* out);
  int upload(IDataStream* in, PtrReference<CFileInfo>& info);
  int remove(PtrReference<CFileInfo>& info);
  // 1 only when the server lists PROPFIND among its methods; 0 without an
  // error of its own when it does not.
  int supportOption(PtrReference<CFileInfo>& info, tHTTPCommand command);
  int propFind(PtrReference<CFileInfo>& info);
  int lock(PtrReference<CFileInfo>& info);
  // 0 without an error and nothing sent when the file information holds no
  // lock.
  int unlock(PtrReference<CFileInfo>& info);

  // ---- State the pool and the request loop read
  const PtrReference<CURL>& getURL() const { return m_url; }
  double getLastUse() const { return m_lastUse; }
  int isConnected() const { return m_connected; }
  int isRedirected() const { return m_redirected; }
  int isAuthenticationRequired() const { return m_authenticationRequired; }
  // The status line of the last reply read (empty before one).
  const CXString& getStatusLine() const { return m_statusLine; }
  int isInUse() const { return m_inUse; }
  void setInUse(int inUse) { m_inUse = inUse ? 1 : 0; }

  // ---- Building blocks
  struct tHeaderField {
    std::string name;
    std::string value;
  };
  // Sends the request line and the fields, then the empty line, in one
  // piece. A field value with a line break would inject header lines:
  // nothing is sent and error 51012 is recorded.
  int sendHeader(const std::string& requestLine, const std::vector<tHeaderField>& fields);
  int sendBody(const char* data, unsigned length);
  // The status line, header lines and empty line into the buffer; the
  // status line must read. A header of more than kReplyLimitHTTPHeader
  // bytes fails with the request's error and "reply too long".
  int readHTTPHeader();
  // The body into the buffer: chunked, or up to the end of the stream. A
  // body of more than kReplyLimitBody bytes, or a chunk line of more than
  // kReplyLimitChunkLine, fails with the request's error and "reply too
  // long".
  int readHTTPBody(tEncodingType encoding);
  // The body into `out` from position 0 as it arrives, whatever its size
  // (its chunk lines are held to kReplyLimitChunkLine); the data size
  // becomes the bytes read and the modification identifier their CRC-32.
  int readFile(PtrReference<CFileInfo>& info, IDataStream* out, const PtrReference<CHTTPHeader>& header);
  // The stream as the request body.
  int writeFile(IDataStream* in, PtrReference<CFileInfo>& info);
  int analyseReply(PtrReference<CFileInfo>& info, PtrReference<CHTTPHeader>& header, unsigned errorNumber);
  int setFileInfo(PtrReference<CFileInfo>& info, PtrReference<CHTTPHeader>& header);
  // The buffer holding the last header or body read.
  unsigned char** getBuffer() const { return m_buffer; }

 private:
  struct tRequest;
  // Receives the bytes of a body piece by piece.
  using tBodySink = std::function<int(const char* data, unsigned length)>;

  // The common course of a request: header record, progress, request,
  // reply and status; `send` writes what follows the header, `body` reads
  // the body. Always ends the request.
  int run(PtrReference<CFileInfo>& info, const tRequest& request, const std::vector<tHeaderField>& extra,
          const std::function<int()>& send, const std::function<int(PtrReference<CHTTPHeader>&)>& body);
  // The fields every request ends with: the operation's own, for PUT and
  // DELETE of a locked resource its If, and the Authorization last.
  std::vector<tHeaderField> requestFields(PtrReference<CFileInfo>& info, const tRequest& request,
                                          const std::vector<tHeaderField>& extra) const;
  int connectTo(PtrReference<CSockInAddr>& address, int* cancelled);
  int readChunked(const tBodySink& sink);
  // Reads a whole line into `line`; a cancel aborts.
  int readLine(unsigned char** line, int* endOfStream);
  // Records the running request's error (none when no request of this
  // session runs) with `text` as its parameter; 0.
  int requestFailed(const CXString& text);
  // A reply that ended early or could not be read.
  int truncated();
  // A reply past its limit (CBufferSocket.h).
  int replyTooLong();
  // The redirect target of a Location value, or 0 when it cannot be
  // followed (recorded).
  int redirectTarget(const PtrReference<CURL>& current, const CXString& location, PtrReference<CURL>& target);
  int endRequest(int result);

  PtrReference<CBufferSocket> m_socket;
  PtrReference<CSockInAddr> m_peerAddress;
  PtrReference<CSockInAddr> m_localAddress;
  PtrReference<CURL> m_url;
  double m_lastUse;
  CURLProgress m_progress;
  unsigned char** m_buffer = nullptr;
  int32 m_connected = 0;
  int32 m_redirected = 0;
  int32 m_authenticationRequired = 0;
  int32 m_inUse = 0;
  CXString m_statusLine;
  // The error number of the request running, for its body reads.
  unsigned m_requestError = 0;
};

#endif  // C_HTTP_SESSION_H

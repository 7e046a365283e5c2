// One HTTP request on its own connection (CHTTPSession.h): the request
// header, the reply's status and content information, and the bodies.

#include "CHTTPSession.h"

#include <algorithm>
#include <memory>
#include <new>
#include <thread>

#include "CHTTPParser.h"
#include "CXMLParser.h"
#include "URLCommonUtils.h"
#include "VAZHost.h"
#include "oiuTime.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummHandles.h"

namespace {

constexpr int kErrUserCancelled = 1;
constexpr int kErrOutOfMemory = 1000;
constexpr u16 kDefaultHTTPPort = 80;

const char kLockContentType[] = "text/html; charset=\"utf-8\"";

}  // namespace

// The fixed parts of one kind of request.
struct CHTTPSession::tRequest {
  const char* method;
  const char* version;
  unsigned message;
  unsigned error;
};

CXString CFileInfo::getAuthorization(const char* method, const char* uri) {
  PtrReference<CAuthInfo> auth = getAuthInfo();
  return auth ? auth->getAuthorization(method, uri) : CXString();
}

CHTTPSession::CHTTPSession(const PtrReference<CURL>& url, CURLProgress::tClock clock,
                           CURLProgress::tProgressMaker maker)
    : m_url(url), m_lastUse(oiuCurrentPreciseTime()), m_progress(clock, maker) {}

CHTTPSession::~CHTTPSession() {
  close();
  ommDisposeHdl(m_buffer);
}

// ---- Life cycle

int CHTTPSession::open() {
  if (!m_buffer && (!ommNewHdl(0, 0, &m_buffer) || !m_buffer)) return uerNoError(kErrOutOfMemory);
  m_progress.initProgress(kURLProgressConnect, m_url->getHostname(1));
  const int connected = connect();
  if (connected) m_connected = 1;
  m_lastUse = oiuCurrentPreciseTime();
  m_progress.closeProgress();
  return connected;
}

int CHTTPSession::connectTo(PtrReference<CSockInAddr>& address, int* cancelled) {
  *cancelled = 0;
  PtrReference<CBufferSocket> socket;
  if (!CBufferSocket::createBufferSocket(kSocketFamilyIPv4, kSocketTypeStream, kSocketProtocolDefault, socket)) {
    return 0;
  }
  // Nobody can cancel a quiet session: its waits are bounded by the
  // socket's time limit instead of polled.
  if (!m_progress.isQuiet() && !socket->setShouldBlock(1)) return 0;
  if (!m_progress.tryConnect(socket, address, cancelled) || *cancelled) return 0;
  m_socket = socket;
  m_peerAddress = address;
  return 1;
}

int CHTTPSession::connect() {
  CXString host = m_url->getHostname();
  const u16 port = m_url->getPort() ? m_url->getPort() : kDefaultHTTPPort;
  int cancelled = 0;
  int connected = 0;
  PtrReference<CSockInAddr> address;
  {
    // The failures of single addresses are not the caller's concern: the
    // result is one error for the host.
    CuerSilentScope silent;
    if (getSockInAddr(host, port, address)) {
      connected = connectTo(address, &cancelled);
    } else {
      PtrReference<VAZHost> found;
      int known = 0;
      if (!getIPHost(host, found, &known)) return 0;
      if (!known) return uerNoErrorParam(kHTTPErrResolve, &host);
      int more = 1;
      for (unsigned char index = 1; !connected && !cancelled && more && index != 0; ++index) {
        if (!found->getSockInAddr(index, port, address, &more) || !more) break;
        connected = connectTo(address, &cancelled);
      }
    }
  }
  if (cancelled) {
    uerResetError();
    return uerNoError(kErrUserCancelled);
  }
  if (!connected) return uerNoErrorParam(kHTTPErrConnect, &host);
  CSockInAddr* const local = new (std::nothrow) CSockInAddr;
  if (!local) return uerNoError(kErrOutOfMemory);
  m_localAddress = local;
  return m_socket->getSockName(*m_localAddress);
}

int CHTTPSession::close() {
  if (m_socket) m_socket->close();
  m_socket = nullptr;
  m_connected = 0;
  m_progress.closeProgress();
  return 1;
}

int CHTTPSession::abort() {
  close();
  uerResetError();
  return uerNoError(kErrUserCancelled);
}

// ---- Request header

int CHTTPSession::sendHeader(const std::string& requestLine, const std::vector<tHeaderField>& fields) {
  std::string header = requestLine + "\r\n";
  for (const tHeaderField& field : fields) {
    if (field.value.find_first_of("\r\n") != std::string::npos) return uerNoError(kURLErrBadParameter);
    header += field.name + ": " + field.value + "\r\n";
  }
  header += "\r\n";
  return sendBody(header.data(), unsigned(header.size()));
}

int CHTTPSession::sendBody(const char* data, unsigned length) {
  if (!m_socket) return requestFailed(m_statusLine);
  int cancelled = 0;
  if (!m_progress.trySend(m_socket, data, length, &cancelled)) {
    CXString host = m_url->getHostname();
    return uerNoErrorParam(kHTTPErrConnect, &host);
  }
  return cancelled ? abort() : 1;
}

std::vector<CHTTPSession::tHeaderField> CHTTPSession::requestFields(PtrReference<CFileInfo>& info,
                                                                    const tRequest& request,
                                                                    const std::vector<tHeaderField>& extra) const {
  const PtrReference<CURL>& url = info->getURL();
  std::string host = url->getHostname().getUTF8String();
  // A Host without the port would name the server's default site.
  if (url->getPort() && url->getPort() != kDefaultHTTPPort) host += ":" + std::to_string(url->getPort());
  std::vector<tHeaderField> fields;
  if (std::string(request.method) == "PROPFIND") {
    fields = {{"Connection", "close"}, {"Content-Type", "text/xml"}, {"Content-Length", "0"},
              {"Depth", "1"},          {"User-Agent", "Velmora"},  {"Host", host}};
  } else {
    fields = {{"Connection", "close"}, {"User-Agent", "Velmora"}, {"Host", host}};
  }
  fields.insert(fields.end(), extra.begin(), extra.end());
  // A resource we locked takes writes only with the lock's token
  // (RFC 4918, 7.5).
  const PtrReference<CLockInfo>& lock = info->getLockInfo();
  const std::string method = request.method;
  if (lock && !lock->getLockToken().isEmpty() && (method == "PUT" || method == "DELETE")) {
    fields.push_back({"If", "(<" + lock->getLockToken().getUTF8String() + ">)"});
  }
  if (info->getAuthInfo()) {
    const std::string path = url->getEncodedPath().getUTF8String();
    fields.push_back({"Authorization", info->getAuthorization(request.method, path.c_str()).getUTF8String()});
  }
  return fields;
}

// ---- Reading

int CHTTPSession::readLine(unsigned char** line, int* endOfStream) {
  int cancelled = 0;
  int tooLong = 0;
  *endOfStream = 0;
  if (!m_socket ||
      !m_progress.tryReadLine(m_socket, line, "\r\n", kReplyLimitChunkLine, endOfStream, &cancelled, &tooLong)) {
    return truncated();
  }
  if (cancelled) return abort();
  return tooLong ? replyTooLong() : 1;
}

int CHTTPSession::requestFailed(const CXString& text) {
  // The request's own number; a session driven by another protocol's
  // requests has none, and its caller records its own error.
  if (m_requestError != 0) {
    CXString parameter = text;
    uerNoErrorParam(int(m_requestError), &parameter);
  }
  return 0;
}

int CHTTPSession::truncated() { return requestFailed(m_statusLine); }

int CHTTPSession::replyTooLong() { return requestFailed(CXString(kReplyTooLongText)); }

int CHTTPSession::readHTTPHeader() {
  int cancelled = 0;
  int endOfStream = 0;
  int tooLong = 0;
  if (!m_socket || !m_progress.tryReadLine(m_socket, m_buffer, "\r\n\r\n", kReplyLimitHTTPHeader, &endOfStream,
                                           &cancelled, &tooLong)) {
    return truncated();
  }
  if (cancelled) return abort();
  if (tooLong) return replyTooLong();
  unsigned short status = 0;
  CXString line;
  if (!CHTTPParser::parseStatusLine(m_buffer, &status, line)) {
    // What came instead, for the message: its first line at most.
    const u32 size = ommGetHdlSize(m_buffer);
    const char* const bytes = reinterpret_cast<const char*>(*m_buffer);
    const std::string first(bytes, std::find(bytes, bytes + std::min<u32>(size, 200), '\r'));
    return requestFailed(CXString(first.c_str()));
  }
  return 1;
}

int CHTTPSession::readChunked(const tBodySink& sink) {
  struct HandleOwner {
    unsigned char** handle = nullptr;
    ~HandleOwner() { ommDisposeHdl(handle); }
  } line;
  if (!ommNewHdl(0, 0, &line.handle) || !line.handle) return uerNoError(kErrOutOfMemory);
  int endOfStream = 0;
  for (;;) {
    if (!readLine(line.handle, &endOfStream)) return 0;
    unsigned size = 0;
    if (!CHTTPParser::parseChunkHeader(line.handle, &size)) return truncated();
    if (size == 0) return 1;
    for (unsigned remaining = size; remaining > 0;) {
      int cancelled = 0;
      if (!m_progress.tryReadBlock(m_socket, line.handle, std::min(remaining, kBlockSize), &endOfStream,
                                   &cancelled)) {
        return truncated();
      }
      if (cancelled) return abort();
      const u32 got = ommGetHdlSize(line.handle);
      if (got > remaining) return truncated();
      if (got && !sink(reinterpret_cast<const char*>(*line.handle), got)) return 0;
      remaining -= got;
      if (remaining && (endOfStream || got == 0)) return truncated();
    }
    if (!readLine(line.handle, &endOfStream)) return 0;
    if (ommGetHdlSize(line.handle) != 2) return truncated();
  }
}

int CHTTPSession::readHTTPBody(tEncodingType encoding) {
  if (!ommResizeHdl(m_buffer, 0)) return uerNoError(kErrOutOfMemory);
  if (encoding == kEncodingChunked) {
    return readChunked([this](const char* data, unsigned length) {
      if (u64(ommGetHdlSize(m_buffer)) + length > kReplyLimitBody) return replyTooLong();
      return ummAppendPtrToHdl(data, length, m_buffer) ? 1 : uerNoError(kErrOutOfMemory);
    });
  }
  int cancelled = 0;
  int tooLong = 0;
  if (!m_progress.tryReadBulk(m_socket, m_buffer, kReplyLimitBody, &cancelled, &tooLong)) return truncated();
  if (cancelled) return abort();
  return tooLong ? replyTooLong() : 1;
}

int CHTTPSession::readFile(PtrReference<CFileInfo>& info, IDataStream* out, const PtrReference<CHTTPHeader>& header) {
  if (!out) return uerNoError(kURLErrBadParameter);
  if (out->setSize(info->getDataSize()) != 0 || out->setPos(0) != 0) return 0;
  m_socket->growReceiveBuffer(int(kBlockSize));
  u32 crc = 0xFFFFFFFF;
  u64 total = 0;
  const tBodySink sink = [&](const char* data, unsigned length) {
    crc = CRC32(crc, data, length);
    if (out->write(data, length) != 0) return 0;
    total += length;
    int cancelled = 0;
    m_progress.getProgressStatus(&cancelled, total);
    return cancelled ? abort() : 1;
  };
  if (header->getTransferEncoding() == kEncodingChunked) {
    if (!readChunked(sink)) return 0;
  } else {
    const std::unique_ptr<char[]> block(new (std::nothrow) char[kBlockSize + 1]);
    if (!block) return uerNoError(kErrOutOfMemory);
    for (;;) {
      unsigned copied = 0;
      int wouldBlock = 0;
      int endOfStream = 0;
      if (!m_socket->readBlock(block.get(), kBlockSize, &copied, &wouldBlock, &endOfStream)) return truncated();
      if (copied && !sink(block.get(), copied)) return 0;
      if (endOfStream || (!wouldBlock && copied == 0)) break;
      if (wouldBlock) {
        int cancelled = 0;
        m_progress.getProgressStatus(&cancelled);
        if (cancelled) return abort();
        std::this_thread::yield();
      }
    }
    // The server closes after the body; one that closes before the length
    // it announced has cut the file short.
    if (total < header->getContentLength()) return truncated();
  }
  if (out->setSize(total) != 0) return 0;
  if (!info->setSize(total)) return 0;
  return info->setModificationID(~crc);
}

int CHTTPSession::writeFile(IDataStream* in, PtrReference<CFileInfo>& info) {
  if (!in) return uerNoError(kURLErrBadParameter);
  u64 size = 0;
  if (in->setPos(0) != 0 || in->getSize(&size) != 0) return 0;
  if (!info->setSize(size)) return 0;
  const std::unique_ptr<char[]> block(new (std::nothrow) char[kBlockSize]);
  if (!block) return uerNoError(kErrOutOfMemory);
  for (u64 sent = 0; sent < size;) {
    const unsigned piece = unsigned(std::min<u64>(kBlockSize, size - sent));
    if (in->read(block.get(), piece) != 0) return 0;
    if (!sendBody(block.get(), piece)) return 0;
    sent += piece;
    int cancelled = 0;
    m_progress.getProgressStatus(&cancelled, sent);
    if (cancelled) return abort();
  }
  return 1;
}

// ---- The reply

int CHTTPSession::redirectTarget(const PtrReference<CURL>& current, const CXString& location,
                                 PtrReference<CURL>& target) {
  CXString text = location;
  if (text.startsWith(CXString("http:/"), kStringCompareIgnoreCase) &&
      !text.startsWith(CXString("http://"), kStringCompareIgnoreCase)) {
    text = text.substring(0, 6) + "/" + text.substring(6, text.length() - 6);
  }
  if (text.startsWith(CXString("http://"), kStringCompareIgnoreCase)) {
    IOptions* options = nullptr;
    current->getIOptions(&options);
    CURL* const made = new (std::nothrow) CURL(options, text, kURLDefaultEncoding);
    if (options) options->Release();
    if (!made) return uerNoError(kErrOutOfMemory);
    target = made;
    if (!target->isValid()) return target->getError();
  } else {
    // Any other scheme (https among them) is out of this client's reach.
    const int32 colon = text.indexOf(':');
    const int32 slash = text.indexOf('/');
    if (colon >= 0 && (slash < 0 || colon < slash)) return requestFailed(m_statusLine);
    if (!current->dup(target)) return 0;
    if (text.startsWith(CXString("/"), kStringCompareExact)) {
      if (!target->setPath(text)) return 0;
    } else {
      // A reference relative to the current folder, in its encoded form.
      const std::string path = current->getEncodedPath().getUTF8String();
      const std::string folder = path.substr(0, path.rfind('/') + 1);
      if (!target->setPath(CXString(folder.c_str()) + text)) return 0;
    }
  }
  // The login goes along only to the same server: another must not
  // receive it.
  if (current->hasUsername() && !target->hasUsername() && target->getHostname() == current->getHostname() &&
      target->getPort() == current->getPort()) {
    if (!target->setLogin(current->getUsername(), current->getPassword())) return 0;
  }
  return 1;
}

int CHTTPSession::analyseReply(PtrReference<CFileInfo>& info, PtrReference<CHTTPHeader>& header,
                               unsigned errorNumber) {
  const unsigned status = header->getStatusCode();
  m_statusLine = header->getStatusLine();
  if (status < 300) {
    m_redirected = 0;
    m_authenticationRequired = 0;
    return setFileInfo(info, header);
  }
  if (status == 301 || status == 302) {
    PtrReference<CURL> target;
    if (!redirectTarget(info->getURL(), header->getLocation(), target)) return 0;
    if (!info->setURL(target)) return 0;
    m_redirected = 1;
    return 1;
  }
  if (status == 401) {
    m_authenticationRequired = 1;
    if (!header->getChallenge()) return 1;
    return info->setAuthInfo(header->getChallenge());
  }
  CXString line = header->getStatusLine();
  return uerNoErrorParam(int(errorNumber), &line);
}

int CHTTPSession::setFileInfo(PtrReference<CFileInfo>& info, PtrReference<CHTTPHeader>& header) {
  const CXString& location = header->getContentLocation();
  if (!location.isEmpty()) {
    PtrReference<CURL> adjusted;
    if (!info->getURL()->dup(adjusted)) return 0;
    int done = 1;
    if (location.startsWith(CXString("http"), kStringCompareExact)) {
      *adjusted = location;
      done = adjusted->isValid() ? 1 : adjusted->getError();
    } else if (location.startsWith(CXString("/"), kStringCompareExact)) {
      done = adjusted->setPath(location);
    } else if (location.endsWith(CXString("/"), kStringCompareExact)) {
      // The folder's name, without the "/" that marks it as one.
      done = adjusted->append(location.substring(0, location.length() - 1), kFileTypeFolder);
    } else {
      if (adjusted->hasFilename()) done = adjusted->removeFileName();
      done = done && adjusted->append(location, kFileTypeFile);
    }
    if (!done || !info->setURL(adjusted)) return 0;
  }
  return info->setContentEncoding(header->getContentEncoding()) && info->setSize(header->getContentLength()) &&
                 info->setModificationDate(header->getLastModified()) &&
                 info->setExpirationDate(header->getExpires()) && info->setContentType(header->getContentType()) &&
                 info->setContentMD5(header->getContentMD5()) &&
                 info->setContentLanguage(header->getContentLanguage())
             ? 1
             : 0;
}

// ---- Requests

int CHTTPSession::endRequest(int result) {
  m_lastUse = oiuCurrentPreciseTime();
  close();
  return result;
}

int CHTTPSession::run(PtrReference<CFileInfo>& info, const tRequest& request, const std::vector<tHeaderField>& extra,
                      const std::function<int()>& send, const std::function<int(PtrReference<CHTTPHeader>&)>& body) {
  m_requestError = request.error;
  const PtrReference<CURL> url = info->getURL();
  CHTTPHeader* const made = new (std::nothrow) CHTTPHeader(url);
  if (!made) return endRequest(uerNoError(kErrOutOfMemory));
  PtrReference<CHTTPHeader> header(made);
  const std::string requestLine =
      std::string(request.method) + " " + url->getEncodedPath().getUTF8String() + " " + request.version;
  int result = sendHeader(requestLine, requestFields(info, request, extra)) && (!send || send()) &&
               readHTTPHeader() &&
               (CHTTPParser::parseHTTPHeader(m_buffer, header) || truncated()) &&
               analyseReply(info, header, request.error);
  if (result && body) result = body(header);
  return endRequest(result);
}

int CHTTPSession::head(PtrReference<CFileInfo>& info) {
  static const tRequest request{"GET", "HTTP/1.0", kURLProgressCommand, kHTTPErrHead};
  m_progress.initProgress(request.message, m_url->getHostname(1));
  return run(info, request, {}, nullptr, nullptr);
}

int CHTTPSession::download(PtrReference<CFileInfo>& info, IDataStream* out) {
  static const tRequest request{"GET", "HTTP/1.0", kURLProgressTransfer, kHTTPErrDownload};
  m_progress.initProgressWithValue(request.message, m_url->getFilename(1), info->getDataSize());
  return run(info, request, {}, nullptr, [&](PtrReference<CHTTPHeader>& header) {
    // After a 401 the error page goes into the stream; the repeated
    // request writes it again from the start.
    return m_redirected ? 1 : readFile(info, out, header);
  });
}

int CHTTPSession::upload(IDataStream* in, PtrReference<CFileInfo>& info) {
  static const tRequest request{"PUT", "HTTP/1.0", kURLProgressUpload, kHTTPErrUpload};
  m_requestError = request.error;
  u64 size = 0;
  if (!in) return endRequest(uerNoError(kURLErrBadParameter));
  if (in->getSize(&size) != 0) return endRequest(0);
  m_progress.initProgressWithValue(request.message, m_url->getHostname(1), size);
  return run(
      info, request, {{"Content-Length", std::to_string(size)}}, [&] { return writeFile(in, info); },
      [&](PtrReference<CHTTPHeader>&) {
        // The reply's own length is that of its message, not of the file
        // sent.
        return info->setSize(size);
      });
}

int CHTTPSession::remove(PtrReference<CFileInfo>& info) {
  static const tRequest request{"DELETE", "HTTP/1.0", kURLProgressCommand, kHTTPErrDelete};
  m_progress.initProgress(request.message, m_url->getHostname(1));
  return run(info, request, {}, nullptr, nullptr);
}

int CHTTPSession::supportOption(PtrReference<CFileInfo>& info, tHTTPCommand) {
  static const tRequest request{"OPTIONS", "HTTP/1.1", kURLProgressTransfer, kHTTPErrOptions};
  m_progress.initProgress(request.message, m_url->getFilename(1));
  int allowed = 0;
  const int result = run(info, request, {}, nullptr, [&](PtrReference<CHTTPHeader>& header) {
    allowed = header->isPropFindAllowed();
    return 1;
  });
  return result && allowed ? 1 : 0;
}

int CHTTPSession::propFind(PtrReference<CFileInfo>& info) {
  static const tRequest request{"PROPFIND", "HTTP/1.1", kURLProgressTransfer, kHTTPErrOptions};
  m_progress.initProgress(request.message, m_url->getFilename(1));
  return run(info, request, {}, nullptr, [&](PtrReference<CHTTPHeader>& header) {
    if (m_redirected || m_authenticationRequired) return 1;
    return readHTTPBody(header->getTransferEncoding()) && CXMLParser::parsePropFind(m_buffer, info) ? 1 : 0;
  });
}

int CHTTPSession::lock(PtrReference<CFileInfo>& info) {
  static const tRequest request{"LOCK", "HTTP/1.1", kURLProgressCommand, kHTTPErrLock};
  m_progress.initProgress(request.message, m_url->getHostname(1));
  const std::vector<tHeaderField> extra = {{"Content-Type", kLockContentType},
                                           {"Content-Length", std::to_string(sizeof kLockBody - 1)},
                                           {"Timeout", "Infinite"}};
  return run(
      info, request, extra, [this] { return sendBody(kLockBody, unsigned(sizeof kLockBody - 1)); },
      [&](PtrReference<CHTTPHeader>& header) {
        if (m_redirected || m_authenticationRequired) return 1;
        return readHTTPBody(header->getTransferEncoding()) && CXMLParser::parseLock(m_buffer, info) ? 1 : 0;
      });
}

int CHTTPSession::unlock(PtrReference<CFileInfo>& info) {
  static const tRequest request{"UNLOCK", "HTTP/1.1", kURLProgressCommand, kHTTPErrLock};
  const PtrReference<CLockInfo> lockInfo = info->getLockInfo();
  if (!lockInfo) return endRequest(0);
  m_progress.initProgress(request.message, m_url->getHostname(1));
  return run(info, request, {{"Lock-Token", "<" + lockInfo->getLockToken().getUTF8String() + ">"}}, nullptr, nullptr);
}

// One FTP control connection and its passive data connections
// (CFTPSession.h): the command sequences of the store's requests, on the
// retrying socket calls of the progress object and the FTP reply reader.

#include "CFTPSession.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>

#include "CFTPConnector.h"
#include "CFTPParser.h"
#include "URLCommonUtils.h"
#include "UrlStackErrors.h"
#include "VAZHost.h"
#include "oiuTime.h"
#include "osuSystem.h"

namespace {

constexpr unsigned kCommandLimit = 4096;
constexpr unsigned kReceiveBlock = 16384;
constexpr int kSocketBuffer = 16384;
constexpr unsigned kSendChunk = 15360;
constexpr int kTempNameTries = 100;
constexpr int kBaseErrCancelled = 1;
// A server that sends one byte for an empty file and wants one for it.
const char kTobinServer[] = "MACOS Tobin's Server.";

// Upload lock of all sessions: two uploads never choose one temporary name
// at the same moment.
std::mutex g_tempNameLock;

}  // namespace

CFTPSession::CFTPSession(PtrReference<CURL>& url, CFTPConnector* connector, CURLProgress::tClock clock,
                         CURLProgress::tProgressMaker maker)
    : m_connector(connector),
      m_url(url),
      m_clock(clock ? clock : oiuCurrentPreciseTime),
      m_lastActivity(m_clock()),
      m_progress(m_clock, maker) {}

CFTPSession::~CFTPSession() { close(); }

void CFTPSession::touch() { m_lastActivity = m_clock(); }

std::string CFTPSession::wireText(const CXString& text) const {
  return CFTPParser::bytesIn(text, m_url ? m_url->getEncoding() : kURLDefaultEncoding);
}

CXString CFTPSession::hostName() const { return m_url ? m_url->getHostname() : CXString(); }

int CFTPSession::init(PtrReference<CURL>& url) {
  m_url = url;
  return 1;
}

int CFTPSession::failWithReply(unsigned error) {
  CXString text = m_replyText;
  return uerNoErrorParam(error, &text);
}

int CFTPSession::sendCommand(const char* format, ...) {
  if (!m_connected || !m_control) return 0;
  char command[kCommandLimit];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(command, sizeof command, format, arguments);
  va_end(arguments);
  // A command cut to the buffer would lose its line end and the server
  // would take the next command as its rest: such a command is refused.
  if (length < 0 || unsigned(length) >= sizeof command) return 0;
  // A path or login holding a line end (a decoded %0D%0A) would send the
  // server a second command of the URL's choosing: only the command's own
  // line end may end a line.
  for (int i = 0; i + 2 < length; ++i) {
    if (command[i] == '\r' || command[i] == '\n') return 0;
  }
  int cancelled = 0;
  const int sent = m_progress.trySend(m_control, command, unsigned(length), &cancelled);
  touch();
  return sent && !cancelled;
}

int CFTPSession::sendUrgent(const char* bytes, int length) {
  touch();
  return m_control && m_control->sendUrgent(bytes, length);
}

int CFTPSession::replyTooLong(unsigned error) {
  // The rest of the reply is still on its way: the connection can carry no
  // other command, and the pool must not hand it out again.
  close();
  CXString text(kReplyTooLongText);
  return uerNoErrorParam(error, &text);
}

int CFTPSession::readFTPReply(unsigned error) {
  if (!m_control || !m_reply.get()) return 0;
  int endOfStream = 0, cancelled = 0, continued = 0, tooLong = 0;
  const int read = m_progress.tryReadLine(m_control, m_reply.get(), "\n", kReplyLimitFTPLine, &endOfStream,
                                          &cancelled, &tooLong);
  if (cancelled) return abort();
  if (read && tooLong) return replyTooLong(error);
  if (!read || !CFTPParser::parseFTPReply(m_reply.get(), &m_replyCode, &continued, m_replyText)) return 0;
  if (continued) {
    CommHdlOwner more;
    if (!ommNewHdl(0, 0, more.out())) return uerNoError(kurlBaseErrOutOfMemory);
    u64 total = ommGetHdlSize(m_reply.get());
    for (;;) {
      const int got = m_progress.tryReadLine(m_control, more.get(), "\n", kReplyLimitFTPLine, &endOfStream,
                                             &cancelled, &tooLong);
      if (cancelled) return abort();
      if (got && tooLong) return replyTooLong(error);
      if (!got || ommGetHdlSize(more.get()) == 0) return 0;
      total += ommGetHdlSize(more.get());
      if (total > kReplyLimitFTPReply) return replyTooLong(error);
      unsigned short code = 0;
      int goesOn = 0;
      CXString text;
      if (CFTPParser::parseFTPReply(more.get(), &code, &goesOn, text) && code == m_replyCode && !goesOn) {
        m_replyText = text;
        break;
      }
      if (endOfStream) return 0;
    }
  }
  touch();
  return 1;
}

int CFTPSession::exchange(const char* command, const char* argument, unsigned limit, unsigned error) {
  const int sent = argument ? sendCommand("%s %s\r\n", command, argument) : sendCommand("%s\r\n", command);
  if (!sent || !readFTPReply(error)) return 0;
  if (m_replyCode >= limit) return failWithReply(error);
  return 1;
}

int CFTPSession::connect() {
  CXString host = hostName();
  const unsigned short port = m_url->getPort();
  PtrReference<CSockInAddr> address;
  PtrReference<VAZHost> found;
  if (!getSockInAddr(host, port, address)) {
    int known = 0;
    if (!getIPHost(host, found, &known)) return 0;
    if (!known) return uerNoErrorParam(kFTPErrNoAddress, &host);
  }
  for (unsigned char index = 1;; ++index) {
    if (found) {
      int more = 0;
      address = nullptr;
      found->getSockInAddr(index, port, address, &more);
      if (!more) break;
    } else if (index > 1) {
      break;
    }
    PtrReference<CBufferSocket> socket;
    if (!CBufferSocket::createBufferSocket(kSocketFamilyIPv4, kSocketTypeStream, kSocketProtocolDefault, socket))
      continue;
    socket->setShouldBlock(0);
    int cancelled = 0;
    const int connected = m_progress.tryConnect(socket, address, &cancelled);
    if (cancelled) {
      uerResetError();
      return urlBaseError(kBaseErrCancelled);
    }
    if (!connected) continue;
    m_control = socket;
    m_controlRemote = address;
    break;
  }
  if (!m_control) {
    uerResetError();
    return uerNoErrorParam(kFTPErrNoConnection, &host);
  }
  int noDelay = 1;
  m_control->setSockOption(kSocketLevelTCP, kSocketOptionNoDelay, &noDelay, sizeof noDelay);
  m_controlLocal = new (std::nothrow) CSockInAddr;
  if (!m_controlLocal) return uerNoError(kurlBaseErrOutOfMemory);
  m_control->getSockName(*m_controlLocal);
  m_connected = 1;
  if (!readFTPReply(kFTPErrGreeting)) return 0;
  if (m_replyCode >= 300) return failWithReply(kFTPErrGreeting);
  return 1;
}

int CFTPSession::login(int* needLogin) {
  *needLogin = 0;
  const std::string user = wireText(m_url->getUsername());
  if (!sendCommand("USER %s\r\n", user.c_str()) || !readFTPReply(kFTPErrUser)) return 0;
  if (m_replyCode >= 400) {
    *needLogin = 1;
    return failWithReply(kFTPErrUser);
  }
  if (m_replyCode < 300) {
    m_url->clearPassword();
    return 1;
  }
  const std::string password = wireText(m_url->getPassword());
  if (!sendCommand("PASS %s\r\n", password.c_str()) || !readFTPReply(kFTPErrPassword)) return 0;
  if (m_replyCode >= 300) {
    *needLogin = 1;
    return failWithReply(kFTPErrPassword);
  }
  return 1;
}

int CFTPSession::loginAsked(int* needLogin) {
  int loggedIn = 0;
  {
    const CuerSilentScope quiet;
    loggedIn = login(needLogin);
    if (!loggedIn && *needLogin && m_url->getUsername() == CXString("anonymous")) {
      m_url->setPassword(CURL::getAnonymousPassword());
      loggedIn = login(needLogin);
    }
  }
  if (loggedIn || !*needLogin) return loggedIn;
  CXString user, password;
  if (!CURLProgress::askLogin(m_url, CXString(), kAuthNone, &user, &password)) return 0;
  m_url->setLogin(user, password);
  return login(needLogin);
}

int CFTPSession::open() {
  if ((!m_reply.get() && !ommNewHdl(0, 0, m_reply.out())) || (!m_listing.get() && !ommNewHdl(0, 0, m_listing.out())))
    return uerNoError(kurlBaseErrOutOfMemory);
  m_progress.initProgress(kURLProgressConnect, hostName());
  int needLogin = 0;
  int opened = connect() && loginAsked(&needLogin) && setBinaryType();
  if (opened) {
    const CuerSilentScope quiet;
    setStreamMode();
    CXString system;
    if (syst(system) && system.startsWith(CXString("Windows"), kStringCompareExact))
      m_url->setEncoding(kURLWindowsEncoding);
    if (!pwd(m_homeDirectory)) m_homeDirectory = CXString();
  }
  opened = opened && cd(CXString("/"));
  m_progress.closeProgress();
  touch();
  return opened;
}

int CFTPSession::close() {
  exitPassiveMode();
  if (m_control) m_control->close();
  m_control = nullptr;
  m_connected = 0;
  m_progress.closeProgress();
  return 1;
}

int CFTPSession::isStillAlive() {
  if (!m_connected) return 0;
  const CuerSilentScope quiet;
  m_progress.initProgress(kURLProgressConnect, hostName());
  const int alive = setBinaryType();
  touch();
  return alive;
}

int CFTPSession::setBinaryType() {
  if (!sendCommand("TYPE %s\r\n", "I") || !readFTPReply(kFTPErrType)) return 0;
  return m_replyCode == 200 ? 1 : failWithReply(kFTPErrType);
}

int CFTPSession::setStreamMode() { return exchange("MODE", "S", 300, kFTPErrMode); }

int CFTPSession::syst(CXString& text) {
  if (!exchange("SYST", nullptr, 300, kFTPErrCommand)) return 0;
  m_system = m_replyText.length() > 4 ? m_replyText.substring(4, m_replyText.length() - 4) : CXString();
  text = m_system;
  return 1;
}

int CFTPSession::pwd(CXString& path) {
  m_progress.initProgress(kURLProgressCommand, hostName());
  return exchange("PWD", nullptr, 300, kFTPErrCommand) && CFTPParser::getPwd(m_reply.get(), path);
}

int CFTPSession::cd(const CXString& path) {
  m_progress.initProgress(kURLProgressCommand, hostName());
  return exchange("CWD", wireText(path).c_str(), 300, kFTPErrCommand);
}

int CFTPSession::renameTo(CXString& from, CXString& to) {
  return exchange("RNFR", wireText(from).c_str(), 400, kFTPErrCommand) &&
         exchange("RNTO", wireText(to).c_str(), 300, kFTPErrCommand);
}

int CFTPSession::remove(PtrReference<CURL>& url) {
  m_progress.initProgress(kURLProgressCommand, hostName());
  const int removed = exchange("DELE", wireText(url->getPath()).c_str(), 300, kFTPErrDelete);
  // Deleted, or refused for a file that may be gone already: either way a
  // listing of it kept from before no longer tells whether it is there.
  if (m_connector && url->getFileType() == kFileTypeFile) m_connector->getFileInfoCache().removeEntry(url);
  return removed;
}

int CFTPSession::enterPassiveMode() {
  if (!exchange("PASV", nullptr, 300, kFTPErrPassive)) return 0;
  PtrReference<CSockInAddr> named;
  if (!CFTPParser::getRemoteAddr(m_reply.get(), named)) return failWithReply(kFTPErrPassive);
  // The data connection goes to the control connection's peer whatever
  // host the reply names, so that a server cannot point it elsewhere.
  m_dataRemote = new (std::nothrow) CSockInAddr(m_controlRemote->getAddress(), named->getPort());
  m_dataLocal = new (std::nothrow) CSockInAddr;
  if (!m_dataRemote || !m_dataLocal) return uerNoError(kurlBaseErrOutOfMemory);
  PtrReference<CBufferSocket> socket;
  if (!CBufferSocket::createBufferSocket(kSocketFamilyIPv4, kSocketTypeStream, kSocketProtocolDefault, socket))
    return 0;
  socket->setShouldBlock(0);
  int cancelled = 0;
  if (!m_progress.tryConnect(socket, m_dataRemote, &cancelled) || cancelled) return 0;
  socket->getSockName(*m_dataLocal);
  m_data = socket;
  return 1;
}

int CFTPSession::exitPassiveMode() {
  if (m_data) m_data->close();
  m_data = nullptr;
  return 1;
}

int CFTPSession::readFTPList() {
  int cancelled = 0, tooLong = 0;
  const int read = m_progress.tryReadBulk(m_data, m_listing.get(), kReplyLimitBody, &cancelled, &tooLong);
  if (cancelled) return abort();
  if (read && tooLong) return replyTooLong(kFTPErrCommand);
  return read;
}

int CFTPSession::listWith(PtrReference<CFileInfo>& info, bool bare) {
  const PtrReference<CURL> url = info->getURL();
  const bool file = url->getFileType() == kFileTypeFile;
  if (!bare && file && m_connector) {
    PtrReference<CFileInfo> cached;
    if (m_connector->getFileInfoCache().getEntry(url, cached)) {
      info = cached;
      return 1;
    }
  }
  m_progress.initProgress(kURLProgressCommand, hostName());
  const std::string path = wireText(url->getPath());
  const int started = enterPassiveMode() && (bare ? sendCommand("LIST\r\n") : sendCommand("LIST %s\r\n", path.c_str()));
  if (!started || !readFTPReply(kFTPErrCommand)) {
    exitPassiveMode();
    return 0;
  }
  if (m_replyCode >= 300) {
    exitPassiveMode();
    return failWithReply(kFTPErrCommand);
  }
  const int read = readFTPList();
  exitPassiveMode();
  if (!read || !readFTPReply(kFTPErrCommand)) return 0;
  if (m_replyCode >= 300) return failWithReply(kFTPErrCommand);
  if (!bare && file && ommGetHdlSize(m_listing.get()) == 0) {
    CXString shown = url->getPath();
    return uerNoErrorParam(kFTPErrEmptyListing, &shown);
  }
  const int parsed = bare ? CFTPParser::parseFileList(m_listing.get(), info)
                          : CFTPParser::parseFTPList(m_listing.get(), info);
  if (parsed && m_connector && info->getURL()->getFileType() == kFileTypeFile)
    m_connector->getFileInfoCache().addEntry(info);
  return parsed;
}

int CFTPSession::list(PtrReference<CFileInfo>& info) { return listWith(info, false); }

int CFTPSession::listBug(PtrReference<CFileInfo>& info) { return listWith(info, true); }

bool CFTPSession::isTobinServer() const { return m_system.startsWith(CXString(kTobinServer), kStringCompareExact); }

int CFTPSession::download(PtrReference<CFileInfo>& info, IDataStream* out) {
  m_progress.initProgressWithValue(kURLProgressTransfer, m_url->getFilename(), info->getDataSize());
  const std::string path = wireText(info->getURL()->getPath());
  int done = enterPassiveMode() && sendCommand("RETR %s\r\n", path.c_str()) && readFTPReply(kFTPErrDownload);
  if (done && m_replyCode >= 300) done = failWithReply(kFTPErrDownload);
  if (done) done = readFile(info, out);
  if (!m_connected) return 0;  // cancelled or refused: the session is closed
  exitPassiveMode();
  if (done) done = readFTPReply(kFTPErrDownload) && (m_replyCode < 300 || failWithReply(kFTPErrDownload));
  m_progress.closeProgress();
  touch();
  return done;
}

int CFTPSession::readFile(PtrReference<CFileInfo>& info, IDataStream* out) {
  if (!out) return uerNoError(kURLErrBadParameter);
  const bool sizeUnknown = info->getDataSize() == 0;
  if (sizeUnknown && out->setSize(0) != kcomSuccess) return 0;
  if (out->setPos(0) != kcomSuccess) return 0;
  m_data->growReceiveBuffer(kSocketBuffer);
  CommHdlOwner block;
  if (!ommNewHdl(0, 0, block.out())) return uerNoError(kurlBaseErrOutOfMemory);
  u64 count = 0;
  u32 crc = 0xFFFFFFFFu;
  for (;;) {
    int endOfStream = 0, cancelled = 0;
    const int read = m_progress.tryReadBlock(m_data, block.get(), kReceiveBlock, &endOfStream, &cancelled);
    if (cancelled) {
      info->setDataComplete(0);
      return abort();
    }
    if (!read) return 0;
    const u32 got = ommGetHdlSize(block.get());
    if (got) {
      const CommHdlLock lock(block.get());
      crc = CRC32(crc, reinterpret_cast<const char*>(lock.data()), got);
      if (out->write(lock.data(), got) != kcomSuccess) return 0;
      count += got;
    }
    m_progress.getProgressStatus(&cancelled, count);
    if (cancelled) {
      info->setDataComplete(0);
      return abort();
    }
    if (endOfStream || got < kReceiveBlock) break;
  }
  info->setSize(count);
  info->setModificationID(~crc);
  if (sizeUnknown && count == 1 && isTobinServer()) out->setSize(0);
  return 1;
}

int CFTPSession::chooseTempPath(const CXString& target, CXString& temporary) {
  const int slash = target.lastIndexOf('/');
  const CXString folder = slash >= 0 ? target.substring(0, u32(slash) + 1) : CXString();
  const std::lock_guard<std::mutex> lock(g_tempNameLock);
  const CuerSilentScope quiet;
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "Vlm%d.tmp", osuRandom());
    const CXString candidate = folder + name;
    PtrReference<CURL> url;
    if (!m_url->dup(url) || !url->setPath(candidate)) return 0;
    url->setFileType(kFileTypeFile);
    PtrReference<CFileInfo> probe(new (std::nothrow) CFileInfo(url));
    if (!probe) return 0;
    if (!list(probe)) {
      temporary = candidate;
      return 1;
    }
  }
  return 0;
}

int CFTPSession::writeFile(IDataStream* in, PtrReference<CFileInfo>& info) {
  if (!in) return uerNoError(kURLErrBadParameter);
  u64 size = 0;
  if (in->setPos(0) != kcomSuccess || in->getSize(&size) != kcomSuccess) return 0;
  info->setSize(size);
  int cancelled = 0;
  if (size == 0 && isTobinServer()) return m_progress.trySend(m_data, "", 1, &cancelled);
  int buffer = kSocketBuffer;
  m_data->setSockOption(kSocketLevelSocket, tSocketOption(SO_SNDBUF), &buffer, sizeof buffer);
  char chunk[kSendChunk];
  for (u64 sent = 0; sent < size;) {
    const unsigned length = unsigned(size - sent < kSendChunk ? size - sent : kSendChunk);
    if (in->read(chunk, length) != kcomSuccess) return 0;
    if (!m_progress.trySend(m_data, chunk, length, &cancelled) && !cancelled) return 0;
    sent += length;
    if (!cancelled) m_progress.getProgressStatus(&cancelled, sent);
    if (cancelled) return abort();
  }
  return 1;
}

int CFTPSession::upload(IDataStream* in, PtrReference<CFileInfo>& info, int useTempName) {
  u64 size = 0;
  if (in) in->getSize(&size);
  m_progress.initProgressWithValue(kURLProgressUpload, hostName(), size);
  const CXString target = info->getURL()->getPath();
  CXString storePath = target;
  int done = !useTempName || chooseTempPath(target, storePath);
  done = done && enterPassiveMode() && sendCommand("STOR %s\r\n", wireText(storePath).c_str()) &&
         readFTPReply(kFTPErrUpload) &&
         m_replyCode < 300;
  done = done && writeFile(in, info);
  if (!m_connected) return failWithReply(kFTPErrUpload);  // cancelled or refused: the session is closed
  exitPassiveMode();
  done = done && readFTPReply(kFTPErrUpload) && m_replyCode < 300;
  if (done && useTempName) {
    const CuerSilentScope quiet;
    if (sendCommand("DELE %s\r\n", wireText(target).c_str())) readFTPReply(kFTPErrUpload);
    CXString from = storePath, to = target;
    done = renameTo(from, to);
    if (done && sendCommand("DELE %s\r\n", wireText(storePath).c_str())) readFTPReply(kFTPErrUpload);
  }
  m_progress.closeProgress();
  touch();
  if (!done) return failWithReply(kFTPErrUpload);
  if (m_connector) m_connector->getFileInfoCache().addEntry(info);
  return 1;
}

int CFTPSession::abort() {
  static const char kInterrupt[] = {'\xFF', '\xF4', '\xFF'};
  static const char kMark[] = {'\xF2'};
  if (sendUrgent(kInterrupt, sizeof kInterrupt)) {
    int cancelled = 0;
    if (m_progress.trySend(m_control, kMark, sizeof kMark, &cancelled) && sendCommand("ABOR\r\n"))
      sendCommand("QUIT\r\n");
  }
  close();
  touch();
  uerResetError();
  return urlBaseError(kBaseErrCancelled);
}

// Arbitrary bytes as what an FTP server sends: a reply line, a PWD and a
// PASV reply, and a LIST listing read for a folder, a file and a URL of
// unknown type, and as the fallback listing; then the same bytes, followed
// by copies of their last byte past the limit of a reply line, as all that
// a server sends on the control connection of an FTP session that opens.
// Besides running clean, it checks that a folder's entries are named
// inside the folder, that a read reply code has at most three digits, that
// no handle stays locked, that a greeting without a line end within the
// limit fails the opening with the greeting's error and "reply too long",
// that every such refusal carries the error of one of the session's steps,
// and that no reply text of the session is longer than a line may be.
//
// The reader and the session are compiled in (UrlStack); errors are
// objects of the built OrvanComponents (URL_FUZZER_COMPONENTS_MODULE).

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "CFTPParser.h"
#include "CFTPSession.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "FuzzListener.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "uerErrors.h"
#include "uisString.h"
#include "ummHandles.h"

namespace {

// The listener of the control connections of checkOpening.
int g_listener = -1;
unsigned short g_port = 0;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec components(URL_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&components) == 1);
  uerSetMode(kuerModeSilent);
  g_listener = fuzzLoopbackListener(&g_port);
  return true;
}

tResultCode noDisplay(IProgress**) { return kcomFailure; }

// The pending error's number and parameter.
unsigned pendingError(std::string* param) {
  uisString255 text = {};
  unsigned number = 0;
  uerGetError_func(&number, sizeof text, &text, __FILE__, __LINE__);
  *param = CXString(&text).getUTF8String();
  return number;
}

// A session opening against a server that sends `bytes` on the control
// connection (from a thread of the harness) and then nothing more.
void checkOpening(const std::string& bytes) {
  const std::string text = "ftp://u:p@127.0.0.1:" + std::to_string(g_port) + "/";
  PtrReference<CURL> url(new CURL(nullptr, CXString(text.c_str())));
  PtrReference<CFTPSession> session(new CFTPSession(url, nullptr, nullptr, noDisplay));
  std::thread server([&] {
    const int control = ::accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (control < 0) return;
    for (size_t sent = 0; sent < bytes.size();) {
      const ssize_t took = ::send(control, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (took <= 0) break;
      sent += size_t(took);
    }
    // Waits until the session closes, taking what it sends.
    ::shutdown(control, SHUT_WR);
    char sink[4096];
    while (::recv(control, sink, sizeof sink, 0) > 0) {
    }
    ::close(control);
  });
  uerSetMode(kuerModeRecord);
  const int opened = session->open();
  std::string param;
  const unsigned error = pendingError(&param);
  session->close();
  server.join();
  uerResetError();
  uerSetMode(kuerModeSilent);
  fuzzCheck(session->getReplyText().getUTF8String().size() <= kReplyLimitFTPLine);
  // A greeting line past the limit, or the limit's bytes without a line
  // end (which would make it longer still).
  if (bytes.size() >= kReplyLimitFTPLine && bytes.find('\n') >= kReplyLimitFTPLine)
    fuzzCheck(!opened && error == kFTPErrGreeting && param == kReplyTooLongText);
  if (param == kReplyTooLongText) fuzzCheck(!opened && error >= kFTPErrCommand && error <= kFTPErrGreeting);
}

PtrReference<CFileInfo> infoOfType(const char* text, tFileType type) {
  PtrReference<CURL> url(new CURL(nullptr, CXString(text)));
  url->setFileType(type);
  return PtrReference<CFileInfo>(new CFileInfo(url));
}

void checkFolderEntries(const PtrReference<CFileInfo>& folder) {
  u32 count = 0;
  folder->getNbRelatedAssets(&count);
  for (u32 i = 0; i < count; ++i) {
    PtrReference<CFileInfo> entry;
    fuzzCheck(folder->getIndFileInfo(i, entry) == 1);
    fuzzCheck(entry->getURL()->getPath().startsWith(CXString("/pub/"), kStringCompareExact));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  unsigned char** handle = nullptr;
  fuzzCheck(ummNewHdlFromPtr(data, u32(size), &handle) == 1);

  unsigned short code = 0;
  int continued = 0;
  CXString text;
  if (CFTPParser::parseFTPReply(handle, &code, &continued, text)) fuzzCheck(code <= 999);
  CXString path;
  CFTPParser::getPwd(handle, path);
  PtrReference<CSockInAddr> address;
  CFTPParser::getRemoteAddr(handle, address);

  PtrReference<CFileInfo> folder = infoOfType("ftp://h/pub/", kFileTypeFolder);
  CFTPParser::parseFTPList(handle, folder);
  checkFolderEntries(folder);
  PtrReference<CFileInfo> file = infoOfType("ftp://h/pub/a.txt", kFileTypeFile);
  CFTPParser::parseFTPList(handle, file);
  PtrReference<CFileInfo> unknown = infoOfType("ftp://h/pub/thing", kFileTypeUnknown);
  CFTPParser::parseFTPList(handle, unknown);
  PtrReference<CFileInfo> fallbackFolder = infoOfType("ftp://h/pub/", kFileTypeFolder);
  CFTPParser::parseFileList(handle, fallbackFolder);
  checkFolderEntries(fallbackFolder);
  CFTPParser::parseFileList(handle, file);
  fuzzCheck(ommGetHdlLock(handle) == 0);

  ommDisposeHdl(handle);
  uerResetError();

  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!bytes.empty()) bytes.append(kReplyLimitFTPLine + 1, bytes.back());
  checkOpening(bytes);
  return 0;
}

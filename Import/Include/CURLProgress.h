// CURLProgress: the progress display and cancel of one FTP or HTTP
// session. A transfer of known size shows a display at once and polls it
// at most once a second; a request without a size shows one only after it
// has run for two seconds, from the waits of the socket wrappers, which
// repeat a non-blocking socket call while it would block and stop at once
// when the user cancels. A cancel is reported in the caller's flag with a
// success result; the caller aborts its transfer.
//
// An object made while the thread's errors are not shown (uerGetShow 2) is
// quiet: it never opens a display and never reports a cancel. A session
// and its progress object are used by one thread at a time.
//
// The same unit gives the login prompt hook of the protocol layers, which
// never supplies a login on this platform, and the test for a masked
// password.

#ifndef C_URL_PROGRESS_H
#define C_URL_PROGRESS_H

#include "CAuthInfo.h"
#include "CInterfacePtr.h"
#include "CURL.h"
#include "IProgress.h"
#include "PtrReference.h"

class CBufferSocket;  // CBufferSocket.h
class CSockInAddr;    // CSockInAddr.h

// The message numbers (this module's resources) the sessions show.
constexpr unsigned kURLProgressUpload = 12;
constexpr unsigned kURLProgressConnect = 19;
constexpr unsigned kURLProgressCommand = 20;
constexpr unsigned kURLProgressTransfer = 300;

class CURLProgress {
 public:
  // Seconds since 1970 with a fraction.
  typedef double (*tClock)();
  // Makes a new progress display with one reference for the caller; a
  // result code.
  typedef tResultCode (*tProgressMaker)(IProgress** out);

  // The system's clock and progress component (CLSID_CProgressDialog)
  // unless others are given.
  explicit CURLProgress(tClock clock = nullptr, tProgressMaker maker = nullptr);
  CURLProgress(const CURLProgress&) = delete;
  CURLProgress& operator=(const CURLProgress&) = delete;

  int isQuiet() const { return m_quiet; }
  int hasDisplay() const { return m_display != nullptr; }

  // Starts a request: its message (resource string `message`) and the
  // text below it (a host or file name), not cancelled; shows nothing yet.
  // Returns 1.
  int initProgress(unsigned message, const CXString& parameter);
  // The same, then a display with a value up to `maximum` at once.
  int initProgressWithValue(unsigned message, const CXString& parameter, const u64& maximum);
  // Replaces any display by a new one showing the message and parameter;
  // whether that worked. A quiet object shows nothing and answers 1.
  int openProgress(int withValue);
  // While waiting: after two seconds of the request opens a display, later
  // polls it; the result is whether those calls worked. `cancelled`
  // receives the object's cancelled flag.
  int getProgressStatus(int* cancelled);
  // During a transfer: polls the display for a cancel and shows `value`,
  // each at most once a second.
  int getProgressStatus(int* cancelled, const u64& value);
  // Closes the display. Returns 1.
  int closeProgress();

  // The socket calls, repeated while they would block (polling as above
  // after each would-block) until done, failed or cancelled; the success
  // flag of the last call. `cancelled` is cleared first.
  int tryConnect(PtrReference<CBufferSocket>& socket, PtrReference<CSockInAddr>& address, int* cancelled);
  // Until all `length` bytes are taken.
  int trySend(PtrReference<CBufferSocket>& socket, const char* data, unsigned length, int* cancelled);
  // One line into `handle` (emptied first), or what came before the end of
  // the stream; a line of more than `maxLength` bytes sets *tooLong and
  // ends the read once that is known (CBufferSocket::readLine).
  int tryReadLine(PtrReference<CBufferSocket>& socket, unsigned char** handle, const char* eol, u32 maxLength,
                  int* endOfStream, int* cancelled, int* tooLong);
  // Everything up to the end of the stream into `handle` (emptied first);
  // more than `maxLength` bytes set *tooLong and end the read once they
  // have come.
  int tryReadBulk(PtrReference<CBufferSocket>& socket, unsigned char** handle, u32 maxLength, int* cancelled,
                  int* tooLong);
  // Exactly `count` bytes into `handle` (emptied first), in pieces of at
  // most 16384 bytes, or what came before the end of the stream.
  int tryReadBlock(PtrReference<CBufferSocket>& socket, unsigned char** handle, unsigned count, int* endOfStream,
                   int* cancelled);

  // The hook through which the protocol layers ask the user for a login.
  // No URL can show a user interface here, so it never supplies one: it
  // clears the thread's error and records error 1 (cancelled) in a server
  // process, else error 3006 (no user interface for a login); returns 0.
  static int askLogin(PtrReference<CURL>& url, const CXString& realm, tAuthType type, CXString* user,
                      CXString* password);
  // 1 for a non-empty text of "*" only (the masked form of CURL::getLogin).
  static int isHiddenPassword(const CXString& text);

 private:
  // Polls the display for a cancel; whether the call worked.
  int pollCancel();

  tClock m_clock;
  tProgressMaker m_maker;
  int32 m_quiet;
  CInterfacePtr<IProgress> m_display;
  double m_startTime;
  CXString m_message;
  CXString m_parameter;
  double m_lastValueTime;
  double m_lastCancelTime;
  int32 m_cancelled = 0;
};

#endif  // C_URL_PROGRESS_H

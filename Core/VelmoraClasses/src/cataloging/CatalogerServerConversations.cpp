// The proxy's conversations (CCatalogerServer.h): the three loops that read
// a request's answers, the cataloging events of progress packs, and the
// errors that a conversation leaves its caller.
//
// Before its acknowledgement a conversation accepts only the
// acknowledgement and kError (an update also kFinished); after it only
// kProgressing, kFinished and kError. Anything else means that the worker
// and the parent are out of step, so the worker is ended rather than asked
// again.

#include "CCatalogerServer.h"

#include <cstring>

#include "CInterfacePtr.h"
#include "IOrvanErrorInfo.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// A conversation failed at the parent; its message parameter says why.
constexpr int kConversationFailed = 257;
// The protocol broke or a kError came without its error; also the message
// of 257 while the worker still runs.
constexpr int kProtocolBroken = 260;
// The message of 257 once the worker has ended.
constexpr unsigned kWorkerEndedText = 262;

constexpr char kReadFailedReason[] = "error readig message from VelmoraTool";
constexpr char kUnknownMessageReason[] = "unknown message from VelmoraTool";

CXString resourceText(unsigned id) {
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), id, getModuleDefaultLanguage());
  return text;
}

// The memory handle that a conversation reads its frames into.
class CFramePayload {
 public:
  CFramePayload() { ommNewHdl(0, 0, &m_handle); }
  ~CFramePayload() { ommDisposeHdl(m_handle); }
  CFramePayload(const CFramePayload&) = delete;
  CFramePayload& operator=(const CFramePayload&) = delete;

  int made() const { return m_handle ? 1 : uerNoError(kOutOfMemory); }
  unsigned char*** address() { return &m_handle; }
  unsigned char** handle() const { return m_handle; }
  u32 size() const { return ommGetHdlSize(m_handle); }
  // The payload up to its first NUL, as UTF-8.
  CXString text() const {
    CXString text;
    const CommHdlLock locked(m_handle);
    const char* bytes = reinterpret_cast<const char*>(*m_handle);
    text.setChars(bytes, u32(strnlen(bytes, size())), "UTF-8");
    return text;
  }

 private:
  unsigned char** m_handle = nullptr;
};

// The pack of a payload's memory image.
int packOfHandle(unsigned char** handle, IPack** out) {
  CInterfacePtr<IPack> pack;
  const CommHdlLock locked(handle);
  if (comFailed(createPackInstance(&pack)) || comFailed(pack->readFromBuffer(*handle, ommGetHdlSize(handle))))
    return 0;
  *out = pack.detach();
  return 1;
}

// Error 257 with `text` as its message; resource text 260 for an empty one.
int setError(const CXString& text) {
  CXString message = text.isEmpty() ? resourceText(kProtocolBroken) : text;
  return uerNoErrorParam(kConversationFailed, &message);
}

// The worker's error pack becomes the thread's error; an empty payload is
// error 260, and one that cannot be read sets none.
int setError(unsigned char** errorPack) {
  if (!errorPack || ommGetHdlSize(errorPack) == 0) return uerNoError(kProtocolBroken);
  CInterfacePtr<IOrvanErrorInfo> error;
  {
    const CuerSilentScope silent;
    CInterfacePtr<IPack> pack;
    if (!packOfHandle(errorPack, &pack) || !uerCreateErrorFromPack(pack, &error)) return 0;
  }
  uerSetErrorInfoAsError(error);
  return 0;
}

int getErrorListFromHandle(unsigned char** errorListPack, IOrvanErrorList** errors) {
  CInterfacePtr<IPack> pack;
  return packOfHandle(errorListPack, &pack) && uerCreateCollectedErrorsFromPack(pack, errors);
}

// A closing kFinished: the request ran, with the errors of its payload.
int finished(const CFramePayload& payload, IOrvanErrorList** errors) {
  if (!errors) return 1;
  *errors = nullptr;
  return payload.size() == 0 || getErrorListFromHandle(payload.handle(), errors);
}

}  // namespace

void CCatalogerServer::breakProtocol() {
  m_channel.destroy();
  logVelmoraToolTermination(kUnknownMessageReason);
  m_process.terminate();
}

// A worker that stalled past the read time-out would never read a
// kTerminate, and one that answers late is out of step: either way it is
// killed rather than asked to leave.
int CCatalogerServer::endAfterFailedRead() {
  const int ended = !m_process.isAlive();
  logVelmoraToolTermination(kReadFailedReason);
  reset();
  return ended;
}

int CCatalogerServer::catalogAssetLoop(const _GUID& runID, CCatalog*, const CXString&, IOrvanErrorList** errors) {
  CFramePayload payload;
  if (!payload.made()) return 0;
  for (int running = 0;;) {
    u32 command = 0;
    if (!m_channel.readCmd(&command, payload.address(), 0)) {
      // A time-out has raised its own error; a worker that ended has not.
      if (!m_process.isAlive()) setError(resourceText(kWorkerEndedText));
      endAfterFailedRead();
      return 0;
    }
    if (command == kError) return setError(payload.handle());
    if (!running && command == kCataloging) {
      running = 1;
    } else if (running && command == kProgressing) {
      fireProgressingUpdateMessage(runID, 0, payload.handle());
    } else if (running && command == kFinished) {
      return finished(payload, errors);
    } else {
      const CXString text = !running && payload.size() > 0 ? payload.text() : CXString();
      breakProtocol();
      return setError(text);
    }
  }
}

int CCatalogerServer::updateLoop(const _GUID& runID, IOrvanErrorList** errors) {
  CFramePayload payload;
  if (!payload.made()) return 0;
  for (int running = 0;;) {
    u32 command = 0;
    if (!m_channel.readCmd(&command, payload.address(), 0)) {
      const int ended = endAfterFailedRead();
      uerResetError();
      return setError(resourceText(ended ? kWorkerEndedText : kProtocolBroken));
    }
    if (command == kError) return setError(payload.handle());
    if (command == kFinished) return finished(payload, errors);
    if (!running && command == kUpdating) {
      running = 1;
    } else if (running && command == kProgressing) {
      fireProgressingUpdateMessage(runID, 1, payload.handle());
    } else {
      breakProtocol();
      return uerNoError(kProtocolBroken);
    }
  }
}

int CCatalogerServer::convertAssetLoop(u32 acknowledgement, CXString* result) {
  CFramePayload payload;
  if (!payload.made()) return 0;
  for (int running = 0;;) {
    u32 command = 0;
    if (!m_channel.readCmd(&command, payload.address(), 0)) {
      const int ended = endAfterFailedRead();
      uerResetError();
      return setError(resourceText(ended ? kWorkerEndedText : kProtocolBroken));
    }
    if (command == kError) return setError(payload.handle());
    if (!running && command == acknowledgement) {
      running = 1;
    } else if (running && command == kProgressing) {
      if (result) *result = payload.text();
    } else if (running && command == kFinished) {
      return 1;
    } else {
      breakProtocol();
      return running ? setError(payload.handle()) : uerNoError(kProtocolBroken);
    }
  }
}

void CCatalogerServer::fireProgressingUpdateMessage(const _GUID& runID, tCatalogingPurpose purpose,
                                                    unsigned char** progressPack) {
  tCatalogingProgress progress;
  {
    const CuerSilentScope silent;
    if (!CCatalogerChannel::getFromProgressPack(progressPack, &progress)) return;
  }
  const unsigned processed = unsigned(progress.processed);
  switch (progress.event) {
    case 0:
      return m_events.notifyCatalogingStarted(this, runID, purpose);
    case 1:
      return m_events.notifyCatalogingFinished(this, runID, progress.canceled);
    case 2:
      return m_events.notifyCountingAssets(this, runID, unsigned(progress.total));
    case 3:
      return m_events.notifyAssetAdded(this, runID, processed, progress.name, progress.recordID);
    case 4:
      return m_events.notifyAssetUpdated(this, runID, processed, progress.name, progress.recordID);
    case 5:
      return m_events.notifyAssetIgnored(this, runID, processed, progress.name, progress.message);
    case 6:
      return m_events.notifyAssetFailed(this, runID, processed, progress.name, progress.message);
    case 7:
      return m_events.notifyAssetWarned(this, runID, processed, progress.name, progress.message);
    default:
      return;
  }
}

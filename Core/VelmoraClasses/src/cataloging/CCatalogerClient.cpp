// The worker side's object: its channel, its login and the closing reply of
// a request. The request loop is CatalogerClientLoop.cpp, the catalogs
// CatalogerClientCatalogs.cpp and the commands CatalogerClientCommands.cpp.

#include "CCatalogerClient.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CMultiItemCollection.h"
#include "COrvanCOM.h"
#include "CServer.h"
#include "CVelmoraSession.h"
#include "IOrvanErrorInfo.h"
#include "IPack.h"
#include "cataloging/CatalogerClientFrames.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "uisString.h"

namespace {

// A request failed and left no error of its own.
constexpr int kRequestFailedWithoutError = 260;

// A new GUID's text form: the session identifier of a login that brings
// none.
CXString newSessionIdentifier() {
  _GUID guid{};
  COrvanCOM* framework = comGetFramework();
  if (framework) framework->CoCreateGuid(&guid);
  return CXString(guid);
}

// The thread's current error, taken from its slot.
CInterfacePtr<IOrvanErrorInfo> takeCurrentError() {
  CInterfacePtr<IOrvanErrorInfo> error;
  COrvanCOM* framework = comGetFramework();
  if (framework) framework->GetErrorInfo(&error);
  return error;
}

// The first error of the thread's collected list.
CInterfacePtr<IOrvanErrorInfo> firstCollectedError() {
  CInterfacePtr<IOrvanErrorList> list;
  CInterfacePtr<IOrvanErrorInfo> error;
  if (uerGetCollectedErrors(&list)) list->getIndError(0, nullptr, &error);
  return error;
}

// The error a failed request reports: the current one, else the first
// collected, else error 260 raised for it.
CInterfacePtr<IOrvanErrorInfo> errorOfFailedRequest() {
  CInterfacePtr<IOrvanErrorInfo> error = takeCurrentError();
  if (!error) error = firstCollectedError();
  if (!error) {
    uerNoError(kRequestFailedWithoutError);
    error = takeCurrentError();
  }
  return error;
}

void printErrorLine(const CXString& text) { fprintf(stderr, "Error: %s\n", text.getUTF8String().c_str()); }

// One "Error:" line per error of the list, "name:message", up to the first
// that cannot be read; none for the files in `printed`, whose failed lines
// gave their errors on the same stream already.
void printErrorList(IOrvanErrorList* list, unsigned count, const CStdSet<CXString>& printed) {
  for (unsigned index = 0; index < count; ++index) {
    unsigned short* label = nullptr;
    CInterfacePtr<IOrvanErrorInfo> error;
    if (comFailed(list->getIndError(index, &label, &error)) || !error) return;
    CXString name(label);
    uStringDispose(label);
    if (!name.isEmpty() && printed.contains(name)) continue;
    CXString param, message;
    uisString255 counted = {};
    if (!comFailed(error->getMessageParam(&counted, sizeof counted))) param = &counted;
    error->getErrorMessageString(&message, &param);
    printErrorLine(name + ":" + message);
  }
}

}  // namespace

CCatalogerClient::CCatalogerClient() = default;

CCatalogerClient::~CCatalogerClient() {
  m_channel.close();
  disconnect();
}

int CCatalogerClient::initialize(const char* xKey, const char*, u32 connectTimeoutMs) {
  m_workerMode = 1;
  const u32 key = u32(atoi(xKey ? xKey : ""));
  return m_channel.initialize(key) && m_channel.connect(connectTimeoutMs);
}

int CCatalogerClient::connect(const CXString& serverAddress, int writeAccess, const CXString& loginName,
                              const CXString& password, const CXString& sessionId) {
  if (m_connected && m_serverAddress == serverAddress && m_loginName == loginName && (m_writeAccess || !writeAccess))
    return 1;
  disconnect();
  const CXString identifier = sessionId.isEmpty() ? newSessionIdentifier() : sessionId;
  // A login of this system grants what the user's permissions grant: there
  // is no read-only form of it, so every connection counts as one with
  // write access.
  CInterfacePtr<CServer> server;
  CInterfacePtr<CVelmoraSession> session;
  if (!CServer::openConnection(serverAddress, loginName, password, &identifier, &server) ||
      !server->getVelmoraSession(&session))
    return 0;
  m_server = server;
  m_session = session;
  m_serverAddress = serverAddress;
  m_loginName = loginName;
  m_writeAccess = 1;
  m_connected = 1;
  return 1;
}

int CCatalogerClient::disconnect() {
  if (!m_connected) return 1;
  m_catalogsOpen = 0;
  m_collection = nullptr;
  m_session = nullptr;
  m_server = nullptr;
  m_connected = 0;
  return 1;
}

int CCatalogerClient::serverAnswers() {
  int alive = 0;
  return m_connected && m_server && m_server->isAlive(&alive) && alive;
}

int CCatalogerClient::checkCurrentState() {
  if (!m_connected) return 1;
  if (!m_server) return 0;
  if (!m_collection) {
    int alive = 0;
    return m_server->isAlive(&alive) && alive;
  }
  return m_collection->removeAllItems();
}

// The Private_Clean and Private_Dirty lines of the rollup, in kB: the
// memory that is the process's own, shared pages left out.
u64 CCatalogerClient::getMemorySize() {
  FILE* rollup = fopen("/proc/self/smaps_rollup", "re");
  if (!rollup) return 0;
  u64 kilobytes = 0;
  char line[256];
  while (fgets(line, sizeof line, rollup)) {
    unsigned long long value = 0;
    if (sscanf(line, "Private_Clean: %llu kB", &value) == 1 || sscanf(line, "Private_Dirty: %llu kB", &value) == 1)
      kilobytes += value;
  }
  fclose(rollup);
  return kilobytes * 1024;
}

int CCatalogerClient::beginCollectError() {
  uerResetError();
  uerBeginCollectingErrors();
  return 1;
}

int CCatalogerClient::endCollectError(int succeeded, int, IOrvanErrorList* errors) {
  CInterfacePtr<IOrvanErrorList> list(errors);
  if (succeeded) {
    if (!list) uerGetCollectedErrors(&list);
    unsigned count = 0;
    if (list && comFailed(list->countErrors(&count))) count = 0;
    if (count == 0) {
      if (m_workerMode) m_channel.sendCmd(kFinished, 0, nullptr, 0);
    } else if (m_workerMode) {
      CInterfacePtr<IPack> pack;
      if (uerCreatePackFromCollectedErrors(list, &pack)) sendPack(m_channel, kFinished, pack);
    } else {
      printErrorList(list, count, m_outcomes.failedFiles);
    }
  } else {
    CInterfacePtr<IOrvanErrorInfo> error = errorOfFailedRequest();
    CInterfacePtr<IPack> pack;
    if (m_workerMode) {
      if (error && uerCreatePackFromError(error, &pack)) sendPack(m_channel, kError, pack);
    } else if (error) {
      CXString message;
      error->getErrorMessageString(&message, nullptr);
      printErrorLine(message);
    }
  }
  // The errors have been reported: the collection ends without showing
  // them again.
  CInterfacePtr<IOrvanErrorList> collected;
  if (uerGetCollectedErrors(&collected)) collected->ignoreErrors();
  if (uerIsCollectingErrors()) uerEndCollectingErrors();
  uerResetError();
  return 1;
}

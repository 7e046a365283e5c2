// The catalog proxy's maintenance, properties and server-module messages
// (DatabaseClient.h):
// compress, repair, rebuild, migrate and back up the catalog on the
// server as long tasks with progress, the questions whether each is
// possible, and the two property packs. The request and reply keys are
// those of the catalog server (DatabaseServerMaintenance.cpp).

#include "CCthLockGuard.h"
#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "ISetProgress.h"
#include "comsComponentsFactory.h"
#include "remotecatalogs/DatabaseClient.h"
#include "serverroot/DBManagerClient.h"
#include "tables/ProgressHelpers.h"
#include "updProductInfo.h"

namespace {

// The proxy's methods below share one pattern: build or take a request pack, pass it with a
// four-character code to the server, and turn the outcome into 1 or 0.
typedef CInterfacePtr<IPack> tPackRef;
typedef CCthLockGuard<CCthRecursiveLock> tGuard;

// How long the server may take: a day for compress and backup, three for
// the others, which rewrite the whole catalog.
constexpr unsigned kDayMs = 86400000;
// 3 × 86,400,000 ms. A 32-bit unsigned count of milliseconds reaches about 49 days, so the value
// fits.
constexpr unsigned kThreeDaysMs = 259200000;
// Used for a change of properties, where triggers on the server decide how long the call takes.
constexpr unsigned kNoTimeOut = 0xFFFFFFFF;

constexpr u32 kBackupPathKey = "SBkp"_4cc;
constexpr u32 kModuleKey = "SMCl"_4cc;
constexpr u32 kMessageKey = "SMMs"_4cc;
constexpr u32 kParameterKey = "SMPa"_4cc;
constexpr u32 kReplyKey = "SMRp"_4cc;

}  // namespace

// Returns whether the question could be put, not its answer: on 1 the answer is in *can, on 0 *can
// must not be used.
int CDatabaseClient::ask(unsigned code, unsigned key, int* can) {
  if (!can) return uerNoError(kgdbErrNoTable);
  tPackRef reply;
  return send(code, nullptr, &reply) && succeeded(reply->getBool(key, can));
}

// The server's reply pack is received but dropped, since these tasks report only success or
// failure. `sink` may be null, as when setProperties has no dialog to show.
int CDatabaseClient::sendLongTask(unsigned code, IPack* request, IMessageSink* sink, unsigned timeout) {
  CInterfacePtr<ITarget> server;
  tPackRef reply;
  return target(&server) && succeeded(server->sendAndWait_longTask(code, request, sink, &reply, nullptr, timeout));
}

// Wraps the caller's progress object in a message sink, through which the server's progress comes
// back. The cast selects the overload above, which does the sending.
int CDatabaseClient::sendLongTask(unsigned code, IPack* request, IProgress* progress, unsigned timeout) {
  CInterfacePtr<ITarget> server;
  CInterfacePtr<IMessageSink> sink;
  return target(&server) && getMessageSinkFromProgressClient(progress, &sink) &&
         sendLongTask(code, request, static_cast<IMessageSink*>(sink), timeout);
}

int CDatabaseClient::canCompress(int* can) { return ask("CCML"_4cc, "CCML"_4cc, can); }
// The code and the reply key differ here, which is why ask takes both: 'CREL' is sent and the flag
// is read from 'CREP'.
int CDatabaseClient::canRepair(int* can) { return ask("CREL"_4cc, "CREP"_4cc, can); }
int CDatabaseClient::canBackup(int* can) { return ask("CBKP"_4cc, "CBKP"_4cc, can); }


int CDatabaseClient::compress(IProgress* progress) { return sendLongTask("COML"_4cc, nullptr, progress, kDayMs); }
int CDatabaseClient::migrate(IProgress* progress) { return sendLongTask("Migr"_4cc, nullptr, progress, kThreeDaysMs); }
int CDatabaseClient::repair(IProgress* progress) { return restore("RELR"_4cc, progress); }
int CDatabaseClient::rebuild(IProgress* progress) { return restore("RBLD"_4cc, progress); }

// Shared by repair and rebuild, which differ only in their code. Both may change whether the
// catalog is damaged, so the remembered answer is dropped first and stays dropped if the task
// fails.
int CDatabaseClient::restore(unsigned code, IProgress* progress) {
  {
    const tGuard guard(m_lock);
    m_damaged.valid = false;
  }
  // Sent without the lock: the task may run for up to three days, and the notices that arrive
  // meanwhile need m_lock.
  if (!sendLongTask(code, nullptr, progress, kThreeDaysMs)) return 0;
  const tGuard guard(m_lock);
  if (m_root) m_root->invalidateDatabaseList();
  return 1;
}

int CDatabaseClient::backup(const CXString& path, IProgress* progress) {
  tPackRef request;
  return succeeded(createRecPackInstance(&request)) && succeeded(request->putString(kBackupPathKey, path)) &&
         sendLongTask("BkUp"_4cc, request, progress, kDayMs);
}

// The server's reply pack goes straight to the caller. Kind 0 asks for the catalog properties, any
// other kind for the database properties.
int CDatabaseClient::getProperties(int kind, IPack** properties) {
  if (!properties) return uerNoError(kgdbErrNoTable);
  return send(kind == 0 ? "GCPR"_4cc : "gPrp"_4cc, nullptr, properties);
}

// For kind 1 the pack must carry the catalog's 'CUID' and the change counter as 'Time', as
// getProperties delivered them. A pack read before somebody else's change is refused as stale.
int CDatabaseClient::setProperties(int kind, IPack* properties) {
  if (!properties) return uerNoError(kgdbErrNoTable);
  if (kind == 0) return send("SCPR"_4cc, properties, nullptr);
  // The server may run triggers on the change, which report progress; a
  // process with a user interface shows it.
  CInterfacePtr<IMessageSink> sink;
  if (updGetProductHasUI()) {
    // A dialog that cannot be made is no error to the user: the sink stays null and the change is
    // sent without progress.
    CuerSilentScope silent;
    CInterfacePtr<IProgress> dialog;
    if (succeeded(comGetFramework()->CoCreateInstance(CLSID_CProgressDialog, IID_IProgress,
                                                       reinterpret_cast<void**>(&dialog))) &&
        !getMessageSinkFromProgressClient(dialog, &sink)) {
      sink = nullptr;
    }
  }
  return sendLongTask("sPrp"_4cc, properties, static_cast<IMessageSink*>(sink), kNoTimeOut);
}

int CDatabaseClient::sendServerModuleMessage(const CXString& classID, const CXString& message,
                                             const CXString& parameter, CXString* reply) {
  tPackRef request, answer;
  if (comFailed(createRecPackInstance(&request)) || comFailed(request->putString(kModuleKey, classID)) ||
      comFailed(request->putString(kMessageKey, message)) || comFailed(request->putString(kParameterKey, parameter)) ||
      !send("SMMe"_4cc, request, &answer)) {
    return 0;
  }
  // A caller that passes no `reply` gets 1 as soon as the server has answered; a missing reply
  // string then goes unnoticed.
  return !reply || succeeded(answer->getString(kReplyKey, reply));
}

int CDatabaseClient::sendServerModuleMessage(const CXString& classID, const CStdArray<unsigned char>& message,
                                             CStdArray<unsigned char>* reply) {
  tPackRef request, answer;
  unsigned size = 0;
  if (comFailed(createRecPackInstance(&request)) || comFailed(request->putString(kModuleKey, classID)) ||
      comFailed(request->putByteArray(kMessageKey, message.elements, message.count)) ||
      !send("SMM2"_4cc, request, &answer)) {
    return 0;
  }
  if (!reply) return 1;
  // Reads the answer in two steps: the call without a buffer yields the size, then the array is
  // allocated and filled. For an answer of 5 bytes, size becomes 5, initialize makes room for 5
  // and the second call copies them.
  return succeeded(answer->getByteArray(kReplyKey, nullptr, &size)) && reply->initialize(size) &&
         succeeded(answer->getByteArray(kReplyKey, reply->elements, &size));
}

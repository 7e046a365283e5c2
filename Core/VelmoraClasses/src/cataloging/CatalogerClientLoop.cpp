// The worker's request loop: one frame at a time from the parent, each
// request answered by exactly one closing frame, until kTerminate, a failed
// liveness check or the end of the parent's channel.

#include <poll.h>
#include <sys/socket.h>

#include "CAsset.h"
#include "CCatalogerClient.h"
#include "CMultiItemCollection.h"
#include "CVelmoraSession.h"
#include "IOrvanErrorInfo.h"
#include "CommHdlOwner.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

enum class tFrameWait { kReady, kTimedOut, kPeerClosed };

// Waits for the next frame's first bytes. The channel reads an end of file
// as no data until its time-out, and a worker whose parent has gone must
// end rather than wait for frames that never come.
tFrameWait waitForFrame(CCatalogerChannel& channel) {
  // The result tells three cases apart: nothing arrived within the channel's read time-out, the
  // parent has closed its end, or bytes are waiting. Nothing is consumed, so readCmd still finds
  // the whole frame.
  const int descriptor = channel.getDataDescriptor();
  pollfd waiting = {descriptor, POLLIN, 0};
  const int ready = poll(&waiting, 1, int(CCatalogerChannel::getReadTimeout()));
  if (ready == 0) return tFrameWait::kTimedOut;
  char byte = 0;
  // A closed stream socket also polls as readable, and only a recv of 0 bytes tells it from real
  // data. MSG_PEEK leaves the byte in place for readCmd, and MSG_DONTWAIT keeps this test from
  // blocking. A failed poll counts as a closed peer.
  if (ready < 0 || recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0) return tFrameWait::kPeerClosed;
  return tFrameWait::kReady;
}

// Commands after which the session is no longer that of the connection:
// the next request logs in again.
bool leavesNoSession(u32 command) {
  // Two of these, kConvertFile and kGetAssetPixmap, close the catalogs and work with the local
  // session; kPerformTriggerAction connects for itself. serveRequest drops the session after each
  // of them.
  return command == kConvertFile || command == kPerformTriggerAction || command == kGetAssetPixmap;
}

// Must list the same commands as the switch in runRequest. One missing here is passed over by
// mainLoop without any answer; one missing there is answered as failed.
bool isRequest(u32 command) {
  switch (command) {
    case kCatalogAsset:
    case kCheckIn:
    case kConvert:
    case kConvertFile:
    case kUpdate:
    case kDoAssetAction:
    case kConvertAssetReference:
    case kPerformTriggerAction:
    case kGetAssetPixmap:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The pack and the frame handle are created once and reused for every frame. The result tells
// whether the payload of the last frame handled was taken: a kTerminate without payload gives 1,
// one whose payload does not parse as a pack gives 0.
int CCatalogerClient::mainLoop() {
  CInterfacePtr<IPack> pack;
  CommHdlOwner frame;
  if (comFailed(createPackInstance(&pack)) || !ommNewHdl(0, 0, frame.out())) return 0;
  int bytesTaken = 0;
  for (;;) {
    // Preset to kError, so that after a time-out or an unread header the test further down can
    // tell that no command arrived.
    u32 command = kError;
    int read = 0;
    if (m_workerMode) {
      const tFrameWait wait = waitForFrame(m_channel);
      if (wait == tFrameWait::kPeerClosed) break;
      read = wait == tFrameWait::kReady && m_channel.readCmd(&command, frame.out(), 0);
    }
    // Reset for each frame, so that a pack still holding the previous request is not taken for
    // this one's.
    int packReadable = 0;
    bytesTaken = 0;
    if (read) {
      // The lock covers just this block; the handle must be free again when the next readCmd fills
      // it.
      const CommHdlLock locked(frame.get());
      const u32 size = ommGetHdlSize(frame.get());
      packReadable = size > 0 && !comFailed(pack->readFromBuffer(locked.data(), size));
      // An empty payload counts as taken, though it leaves packReadable at 0. So a kTerminate of
      // size 0 ends the loop with 1, while a request of size 0 gets no pack and fails.
      bytesTaken = size == 0 || packReadable;
    } else if (command == kError && m_workerMode) {
      // A header that could not be read: a parent that has gone ends the
      // loop, anything else is ignored.
      if (waitForFrame(m_channel) == tFrameWait::kPeerClosed) break;
      continue;
    }
    if (command == kTerminate) break;
    if (command == kIsAlive) {
      if (!answerLiveness()) break;
      continue;
    }
    // A request whose payload could not be read is still served, with a null pack, so that the
    // parent gets its answer instead of waiting. Commands that are not requests are dropped.
    if (isRequest(command)) serveRequest(command, packReadable ? static_cast<IPack*>(pack) : nullptr);
  }
  return bytesTaken;
}

// Answers kAlive with the process's memory size as eight bytes, or kError when the state check
// fails. The 0 returned in that case makes mainLoop end the worker.
int CCatalogerClient::answerLiveness() {
  if (!checkCurrentState()) {
    m_channel.sendCmd(kError, 0, nullptr, 0);
    return 0;
  }
  const u64 size = getMemorySize();
  m_channel.sendCmd(kAlive, sizeof size, &size, 0);
  return 1;
}

// Brackets one request between beginCollectError and endCollectError. The closing call runs
// whatever happens between them, so a null pack or a failed command is reported with done as 0.
void CCatalogerClient::serveRequest(u32 command, IPack* pack) {
  beginCollectError();
  int previousShowUI = 0;
  CInterfacePtr<IOrvanErrorList> errors;
  const int done = pack && runRequest(command, pack, &previousShowUI, &errors);
  endCollectError(done, 0, errors);
  // Puts back the flag that the run method stored when it applied the request's own, so one
  // request's setting does not carry over to the next.
  setShowUI(previousShowUI);
  if (leavesNoSession(command)) {
    disconnect();
    // A file conversion's local session, held without a connection.
    m_session = nullptr;
  }
}

// Only the catalog and update requests fill errors; for the others the list stays null when it
// reaches endCollectError.
int CCatalogerClient::runRequest(u32 command, IPack* pack, int* previousShowUI, IOrvanErrorList** errors) {
  switch (command) {
    case kCatalogAsset:
      return runCatalogRequest(pack, previousShowUI, errors);
    case kCheckIn:
      return runCheckInRequest(pack, previousShowUI);
    case kUpdate:
      return runUpdateRequest(pack, previousShowUI, errors);
    case kConvert:
      return runConvertRequest(pack, previousShowUI);
    case kConvertFile:
      return runConvertFileRequest(pack, previousShowUI);
    case kConvertAssetReference:
      return runConvertReferenceRequest(pack, previousShowUI);
    case kGetAssetPixmap:
      return runPixmapRequest(pack, previousShowUI);
    case kDoAssetAction:
      return runAssetActionRequest(pack, previousShowUI);
    case kPerformTriggerAction:
      return runTriggerRequest(pack);
    default:
      return 0;
  }
}

int CCatalogerClient::runCatalogRequest(IPack* pack, int* previousShowUI, IOrvanErrorList** errors) {
  CXString server, login, password, assets, table, set, permissionTemplate, sessionId;
  int catalogID = -1;
  u32 flags = 0;
  CInterfacePtr<IPack> remoteStores;
  int showUI = 0;
  CStdSet<int> categories;
  if (!CCatalogerChannel::getFromCatalogOptionPack(pack, &server, &login, &password, &assets, &table, &catalogID,
                                                   &set, &permissionTemplate, &flags, &sessionId, &remoteStores,
                                                   &showUI, &categories))
    return 0;
  *previousShowUI = setShowUI(showUI);
  // The set goes to openCatalog by address and is read again afterwards, so catalogAsset works
  // with whatever openCatalog left in it. The && keeps the command from running on a catalog that
  // did not open.
  return openCatalog(1, server, login, password, sessionId, table, catalogID, &set, 1, remoteStores) &&
         catalogAsset(set, table, catalogID, assets, permissionTemplate, flags, showUI, categories, errors);
}

int CCatalogerClient::runCheckInRequest(IPack* pack, int* previousShowUI) {
  CXString server, login, password, table, checkInUser, comment, set, sessionId;
  int catalogID = -1;
  int recordID = -1;
  CInterfacePtr<IPack> remoteStores;
  int showUI = 0;
  int keepCheckedOut = 0;
  CStdSet<_GUID> fields;
  if (!CCatalogerChannel::getFromCheckInOptionPack(pack, &server, &login, &password, &table, &catalogID, &recordID,
                                                   &checkInUser, &comment, &set, &sessionId, &remoteStores, &showUI,
                                                   &keepCheckedOut, &fields))
    return 0;
  *previousShowUI = setShowUI(showUI);
  // An empty field set is passed as null, so that checkin sees no field list instead of a list
  // with nothing in it.
  return openCatalog(1, server, login, password, sessionId, table, catalogID, &set, 1, remoteStores) &&
         checkIn(set, catalogID, recordID, checkInUser, comment, showUI, keepCheckedOut,
                 fields.isEmpty() ? nullptr : &fields);
}

int CCatalogerClient::runUpdateRequest(IPack* pack, int* previousShowUI, IOrvanErrorList** errors) {
  CXString server, login, password, table, assetText, set, permissionTemplate, sessionId;
  int catalogID = -1;
  CStdSet<int> recordIDs;
  int force = 0;
  int includeContained = 0;
  CInterfacePtr<IPack> remoteStores;
  int showUI = 0;
  CStdSet<_GUID> fields;
  if (!CCatalogerChannel::getFromUpdateOptionPack(pack, &server, &login, &password, &table, &catalogID, &recordIDs,
                                                  &assetText, &force, &includeContained, &set, &permissionTemplate,
                                                  &sessionId, &remoteStores, &showUI, &fields))
    return 0;
  *previousShowUI = setShowUI(showUI);
  if (!openCatalog(1, server, login, password, sessionId, table, catalogID, &set, 1, remoteStores)) return 0;
  CInterfacePtr<CAsset> asset;
  // The asset text is optional: when it is empty, asset stays null and updateItems takes its batch
  // path. Otherwise the asset is built in the collection's session, which is why the catalog has
  // to be open first. A text that yields no asset ends the request before kUpdating is
  // acknowledged.
  if (!assetText.isEmpty()) {
    CInterfacePtr<CVelmoraSession> session;
    if (!m_collection->getVelmoraSession(&session) ||
        !CAsset::newObject(nullptr, session, assetText, set, 0, &asset))
      return 0;
  }
  return updateItems(set, permissionTemplate, catalogID, recordIDs, asset, force, includeContained,
                     fields.isEmpty() ? nullptr : &fields, errors);
}

// The client's half of a progress across the wire (ProgressClient.h).

#include "transport/ProgressClient.h"

#include "COrvanCOM.h"
#include "CXString.h"
#include "IPack.h"
#include "ITarget.h"
#include "OrvanComponentsErrors.h"
#include "transport/ProgressMessages.h"
#include "uerErrors.h"

// Each message that reaches the sink becomes one call on m_progress, and the answer to a cancel
// travels back along the same message's sender target. handleMessage drives it: it makes sure that
// a progress exists, lets deliver unpack the data and make the call, then lets reportCancel ask
// that same progress whether it was cancelled. A progress of the caller's own has to be set
// through ISetProgress before the first message, or that message creates the default one, which
// then stays in use.
ORVAN_BEGIN_INTERFACE_MAP(CProgressClient, COrvanTarget)
ORVAN_INTERFACE_PART(CProgressClient, IID_ISetProgress, ISetProgress)
ORVAN_INTERFACE_PART(CProgressClient, IID_IMessageSink, IMessageSink)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CProgressClient, ISetProgress)
ORVAN_IMPLEMENT_IUNKNOWN(CProgressClient, IMessageSink)
ORVAN_IMPLEMENT_CREATABLE(CProgressClient, CLSID_CProgressClient, "Orvan.coms.ProgressClient.1",
                          "Orvan Components - Progress Object (Client)")

namespace {

bool ok(tResultCode result) { return !comFailed(result); }

// A missing pack counts as a missing flag, so the caller needs no null test of its own.
bool flagOf(IPack* data, unsigned key, int* value) { return data && ok(data->getBool(key, value)); }

// Reads the 64-bit value alone; the low 32 bits that the server packs beside it are not looked at
// here.
bool valueOf(IPack* data, unsigned long long* value) { return data && ok(data->getUInt64(kprgValueKey, value)); }

}  // namespace

tResultCode CProgressClient::XISetProgress::setIProgress(IProgress* progress) {
  ORVAN_METHOD_PROLOGUE(CProgressClient, ISetProgress);
  // Replaces whatever progress was in use, even one created by an earlier message; after a null
  // one the next message creates the default again.
  pThis->m_progress = progress;
  return kcomSuccess;
}

tResultCode CProgressClient::XIMessageSink::handleMessage(IUserInfo*, unsigned code, IPack* data, ITarget* sender,
                                                          IPack**, IUnknown**) {
  ORVAN_METHOD_PROLOGUE(CProgressClient, IMessageSink);
  if (!pThis->m_progress &&
      comFailed(comGetFramework()->CoCreateInstance(CLSID_CProgressDialog, IID_IProgress,
                                                    reinterpret_cast<void**>(&pThis->m_progress)))) {
    return kcomFailure;
  }
  // Delivered before the cancel is asked about, so a cancel that comes up during this very call
  // goes back with this message.
  const int delivered = pThis->deliver(code, data);
  if (!sender) return comResultOf(delivered);
  return comResultOf(pThis->reportCancel(sender));
}

tResultCode CProgressClient::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(CProgressClient, IMessageSink);
  pThis->m_servicesID = targetID;
  return kcomSuccess;
}

int CProgressClient::deliver(unsigned code, IPack* data) {
  unsigned long long value = 0;
  switch (code) {
    case kprgInit: {
      int canCancel = 0, option = 0;
      CXString text;
      // The tests stop at the first failure, so init is called only with all three fields read.
      // flagOf has refused a null pack by the time data->getString is reached.
      return flagOf(data, kprgCanCancelKey, &canCancel) && flagOf(data, kprgOptionKey, &option) &&
             ok(data->getString(kprgTextKey, &text)) && ok(m_progress->init(text, canCancel, option));
    }
    case kprgSetMaxValue:
      return valueOf(data, &value) && ok(m_progress->setMaxValue(value));
    case kprgSetString: {
      CXString text;
      return data && ok(data->getString(kprgTextKey, &text)) && ok(m_progress->setString(text));
    }
    case kprgSetValue:
      return valueOf(data, &value) && ok(m_progress->setValue(value));
    case kprgAddValue:
      return valueOf(data, &value) && ok(m_progress->addValue(value));
    // No progress call corresponds to this code, so it counts as delivered.
    case kmsgPeerGone:
      return 1;
    default:
      return uerNoError(kcomsErrUnknownProgressMethod);
  }
}

int CProgressClient::reportCancel(ITarget* sender) {
  int canceled = 0;
  if (comFailed(m_progress->getCanceled(&canceled))) return 0;
  // Not cancelled is a success with nothing sent. Once cancelled, each further message with a
  // sender sends kprgCancel again, since no note is kept that it went out.
  return !canceled || ok(sender->sendAndForget(kprgCancel, nullptr, nullptr));
}

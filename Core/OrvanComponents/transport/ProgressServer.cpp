// The server's half of a progress across the wire (ProgressServer.h).

#include "transport/ProgressServer.h"

#include "CXString.h"
#include "IPack.h"
#include "ISetProgress.h"
#include "OrvanComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "transport/ProgressMessages.h"
#include "transport/TransportClock.h"
#include "uerErrors.h"

// The IProgress and IProgressSDK parts only convert their arguments and end in the same
// int-returning methods, which fill a pack and pass it to send. IMessageClient::init has to supply
// the target first, as send fails without one. The way back is separate: a kprgCancel that arrives
// at the object's own sink sets m_canceled, and getCanceled reads that flag without asking the
// client. m_value and m_maximum are remembered here because addValue and the limit on how often
// values go out depend on them.
ORVAN_BEGIN_INTERFACE_MAP(CProgressServer, COrvanTarget)
ORVAN_INTERFACE_PART(CProgressServer, IID_IProgress, IProgress)
ORVAN_INTERFACE_PART(CProgressServer, IID_IProgressSDK, IProgressSDK)
ORVAN_INTERFACE_PART(CProgressServer, IID_IMessageClient, IMessageClient)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CProgressServer, IProgress)
ORVAN_IMPLEMENT_IUNKNOWN(CProgressServer, IProgressSDK)
ORVAN_IMPLEMENT_IUNKNOWN(CProgressServer, IMessageClient)
ORVAN_IMPLEMENT_IUNKNOWN(CProgressServer, IMessageSink)
ORVAN_IMPLEMENT_CREATABLE(CProgressServer, CLSID_CProgressServer, "Orvan.coms.ProgressServer.1",
                          "Orvan Components - Progress Object (Server)")

namespace {

typedef CInterfacePtr<IPack> tPackRef;

bool newPack(IPack** pack) { return !comFailed(createRecPackInstance(pack)); }

}  // namespace

int CProgressServer::send(unsigned method, IPack* data) {
  if (!m_target) return uerNoError(kcomsErrNotInitialised);
  // Success covers the sending only; what the client makes of the message is not known here.
  // Passing the sink with each message is what gives the client somewhere to send its cancel.
  return !comFailed(m_target->sendAndForget(method, data, &m_xIMessageSink));
}

int CProgressServer::sendValue(unsigned method, unsigned long long value) {
  tPackRef data;
  // The value is packed twice: 4294967301 goes as 5 under kprgLowValueKey and whole under
  // kprgValueKey. The low half keeps its bits but not its sign, so 3000000000 reads there as
  // -1294967296. If either put fails, nothing is sent.
  if (!newPack(&data) || comFailed(data->putLong(kprgLowValueKey, int(u32(value)))) ||
      comFailed(data->putUInt64(kprgValueKey, value))) {
    return 0;
  }
  return send(method, data);
}

int CProgressServer::init(const CXString& text, int canCancel, int option) {
  tPackRef data;
  if (!newPack(&data) || comFailed(data->putBool(kprgCanCancelKey, canCancel)) ||
      comFailed(data->putBool(kprgOptionKey, option)) || comFailed(data->putString(kprgTextKey, text))) {
    return 0;
  }
  return send(kprgInit, data);
}

int CProgressServer::setMaxValue(unsigned long long maximum) {
  // Kept before the sending, so that setValue knows the final value even when this message fails.
  m_maximum = maximum;
  return sendValue(kprgSetMaxValue, maximum);
}

int CProgressServer::setString(const CXString& text) {
  tPackRef data;
  if (!newPack(&data) || comFailed(data->putString(kprgTextKey, text))) return 0;
  return send(kprgSetString, data);
}

int CProgressServer::setValue(unsigned long long value) {
  // Kept even when the value is held back below, because addValue builds on it.
  m_value = value;
  const double now = transportClockNow();
  // With a maximum of 100 and a value sent at 10.0, a 5 at 10.4 is held back and reported as
  // success, and so is one at exactly 11.0; one at 11.1 goes out. 0 and 100 go out at any time.
  // Nothing is queued: values are totals, not steps, so the next one sent covers those skipped.
  if (value != 0 && value != m_maximum && now - m_lastValueSent <= kValueInterval) return 1;
  // Set before the sending, so a failed message uses up the interval too.
  m_lastValueSent = now;
  return sendValue(kprgSetValue, value);
}

// ---- IProgress

tResultCode CProgressServer::XIProgress::init(const CXString& text, int canCancel, int option) {
  ORVAN_METHOD_PROLOGUE(CProgressServer, IProgress);
  return comResultOf(pThis->init(text, canCancel, option));
}

tResultCode CProgressServer::XIProgress::setMaxValue(unsigned long long maximum) {
  ORVAN_METHOD_PROLOGUE(CProgressServer, IProgress);
  return comResultOf(pThis->setMaxValue(maximum));
}

tResultCode CProgressServer::XIProgress::setString(const CXString& text) {
  ORVAN_METHOD_PROLOGUE(CProgressServer, IProgress);
  return comResultOf(pThis->setString(text));
}

tResultCode CProgressServer::XIProgress::setValue(unsigned long long value) {
  ORVAN_METHOD_PROLOGUE(CProgressServer, IProgress);
  return comResultOf(pThis->setValue(value));
}

tResultCode CProgressServer::XIProgress::addValue(unsigned long long amount) {
  ORVAN_METHOD_PROLOGUE(CProgressServer, IProgress);
  // An amount is turned into a new total: 40 and then 5 more goes out as kprgSetValue with 45,
  // under the same time limit as setValue. Sending the amounts themselves would make the client's
  // total wrong whenever one was held back.
  return comResultOf(pThis->setValue(pThis->m_value + amount));
}

tResultCode CProgressServer::XIProgress::getCanceled(int* canceled) {
  ORVAN_METHOD_PROLOGUE(CProgressServer, IProgress);
  if (!canceled) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  *canceled = pThis->m_canceled;
  return kcomSuccess;
}

// ---- IProgressSDK: the same, with C texts and 32-bit values.

tResultCode CProgressServer::XIProgressSDK::init(const unsigned short* text, int canCancel, int option) {
  ORVAN_METHOD_PROLOGUE(CProgressServer, IProgressSDK);
  return comResultOf(pThis->init(CXString(text), canCancel, option));
}

tResultCode CProgressServer::XIProgressSDK::setMaxValue(unsigned maximum) {
  ORVAN_METHOD_PROLOGUE(CProgressServer, IProgressSDK);
  return comResultOf(pThis->setMaxValue(maximum));
}

tResultCode CProgressServer::XIProgressSDK::setString(const unsigned short* text) {
  ORVAN_METHOD_PROLOGUE(CProgressServer, IProgressSDK);
  return comResultOf(pThis->setString(CXString(text)));
}

tResultCode CProgressServer::XIProgressSDK::setValue(unsigned value) {
  ORVAN_METHOD_PROLOGUE(CProgressServer, IProgressSDK);
  return comResultOf(pThis->setValue(value));
}

tResultCode CProgressServer::XIProgressSDK::addValue(unsigned amount) {
  ORVAN_METHOD_PROLOGUE(CProgressServer, IProgressSDK);
  // The sum is formed in 64 bits, so 32-bit amounts can add up past 4294967295 without wrapping
  // there.
  return comResultOf(pThis->setValue(pThis->m_value + amount));
}

tResultCode CProgressServer::XIProgressSDK::getCanceled(int* canceled) {
  ORVAN_METHOD_PROLOGUE(CProgressServer, IProgressSDK);
  // Shares the null test and the flag with the IProgress part.
  return pThis->m_xIProgress.getCanceled(canceled);
}

// ---- IMessageClient and the cancel's sink

tResultCode CProgressServer::XIMessageClient::init(ITarget* target) {
  ORVAN_METHOD_PROLOGUE(CProgressServer, IMessageClient);
  // A target is set once and cannot be replaced. This test comes first, so a null target on an
  // object that has one already gets the error for a second init.
  if (pThis->m_target) return comResultOf(uerNoError(kcomsErrAlreadyInitialised));
  if (!target) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  pThis->m_target = target;
  return kcomSuccess;
}

tResultCode CProgressServer::XIMessageSink::handleMessage(IUserInfo*, unsigned code, IPack*, ITarget*, IPack**,
                                                          IUnknown**) {
  ORVAN_METHOD_PROLOGUE(CProgressServer, IMessageSink);
  // The flag is only ever raised: a repeated cancel changes nothing, and a later init does not
  // clear it. Other codes are ignored and still answered with success.
  if (code == kprgCancel) pThis->m_canceled = 1;
  return kcomSuccess;
}

tResultCode CProgressServer::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(CProgressServer, IMessageSink);
  pThis->m_servicesID = targetID;
  return kcomSuccess;
}

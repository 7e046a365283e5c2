// CProgressServer: the progress of an operation that runs in a server for
// a client (ISetProgress.h, CLSID_CProgressServer). Each IProgress call
// becomes a message to the client's progress target (ProgressMessages.h),
// sent without waiting; values go out at most about once a second, except
// 0 and the maximum, so that a tight loop does not flood the connection.
//
// Cancel: every message carries the progress's own message sink as its
// reply sink, so the transport gives the client a target of it with the
// message; the client answers a cancelled progress with 'Cncl' there, and
// getCanceled answers 1 from then on. The sink is reached only that way;
// it is not among the interfaces the object answers.
//
// Called by the thread that runs the server operation; the cancel flag is
// set by a dispatch thread.

#ifndef PROGRESS_SERVER_H
#define PROGRESS_SERVER_H

#include <atomic>

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "IMessageSink.h"
#include "IProgress.h"
#include "IProgressSDK.h"
#include "ITarget.h"

class CProgressServer : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CProgressServer)
 public:
  // The longest a value may wait behind the last one sent, in seconds.
  static constexpr double kValueInterval = 1.0;

  ORVAN_BEGIN_INTERFACE_PART(IProgress, IProgress)
  tResultCode init(const CXString& text, int canCancel, int option) override;
  tResultCode setMaxValue(unsigned long long maximum) override;
  tResultCode setString(const CXString& text) override;
  tResultCode setValue(unsigned long long value) override;
  tResultCode addValue(unsigned long long amount) override;
  tResultCode getCanceled(int* canceled) override;
  ORVAN_END_INTERFACE_PART(IProgress)

  ORVAN_BEGIN_INTERFACE_PART(IProgressSDK, IProgressSDK)
  tResultCode init(const unsigned short* text, int canCancel, int option) override;
  tResultCode setMaxValue(unsigned maximum) override;
  tResultCode setString(const unsigned short* text) override;
  tResultCode setValue(unsigned value) override;
  tResultCode addValue(unsigned amount) override;
  tResultCode getCanceled(int* canceled) override;
  ORVAN_END_INTERFACE_PART(IProgressSDK)

  // Error 5 when a target is set already, 10 for a null target.
  ORVAN_BEGIN_INTERFACE_PART(IMessageClient, IMessageClient)
  tResultCode init(ITarget* target) override;
  ORVAN_END_INTERFACE_PART(IMessageClient)

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack* data, ITarget* callbackTarget,
                            IPack** replyData, IUnknown** replyObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

  // The IProgress operations; success flags.
  int init(const CXString& text, int canCancel, int option);
  int setMaxValue(unsigned long long maximum);
  int setString(const CXString& text);
  int setValue(unsigned long long value);

 private:
  // Sends `method` with {kprgLowValueKey, kprgValueKey} = `value`.
  int sendValue(unsigned method, unsigned long long value);
  int send(unsigned method, IPack* data);

  CInterfacePtr<ITarget> m_target;
  int m_servicesID = 0;
  std::atomic<int> m_canceled{0};
  unsigned long long m_value = 0;
  unsigned long long m_maximum = 0;
  double m_lastValueSent = 0;
};

#endif  // PROGRESS_SERVER_H

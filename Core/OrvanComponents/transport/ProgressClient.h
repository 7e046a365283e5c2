// CProgressClient: the client's half of a progress across the wire
// (ISetProgress.h, CLSID_CProgressClient): a message sink that turns the
// server's progress messages (ProgressMessages.h) into calls of the
// client's own progress, a CProgressDialog unless one was set, and answers
// a message that came with a sender target with 'Cncl' once that progress
// says it was cancelled.
//
// Called on the client's dispatch or hold-queue thread; no lock.

#ifndef PROGRESS_CLIENT_H
#define PROGRESS_CLIENT_H

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "IMessageSink.h"
#include "IProgress.h"
#include "ISetProgress.h"

class CProgressClient : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CProgressClient)
 public:
  ORVAN_BEGIN_INTERFACE_PART(ISetProgress, ISetProgress)
  tResultCode setIProgress(IProgress* progress) override;
  ORVAN_END_INTERFACE_PART(ISetProgress)

  // Error 9 for a method it does not know.
  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack* data, ITarget* sender, IPack** replyData,
                            IUnknown** replyObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

 private:
  // Passes one message on to the local progress; success flag.
  int deliver(unsigned code, IPack* data);
  // Tells `sender` when the local progress was cancelled; success flag.
  int reportCancel(ITarget* sender);

  CInterfacePtr<IProgress> m_progress;
  int m_servicesID = 0;
};

#endif  // PROGRESS_CLIENT_H

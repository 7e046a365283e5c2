// The connect thread (ConnectThread.h). Errors of the connect are kept for
// the caller, not shown here.

#include "transport/ConnectThread.h"

#include "COrvanCOM.h"
#include "transport/ErrorDisplayOff.h"
#include "transport/IProtocolConnect.h"
#include "uerErrors.h"

int connectWithin(INetworkProto* protocol, IAddress* address, u32 ms, IChannel** channel) {
  CInterfacePtr<IProtocolConnect> timed;
  {
    CuerSilentScope anotherProtocolMayNotKnowIt;
    protocol->QueryInterface(IID_IProtocolConnect, reinterpret_cast<void**>(&timed));
  }
  const tResultCode connected =
      timed ? timed->connectWithin(address, ms, channel) : protocol->connectToAddress(address, channel);
  return !comFailed(connected) && *channel;
}

CConnectThread::CConnectThread(INetworkProto* protocol, IAddress* address, u32 ms,
                               std::shared_ptr<tConnectOutcome> outcome)
    : CCthThread("Connect"), m_protocol(protocol), m_address(address), m_ms(ms), m_outcome(std::move(outcome)) {}

int CConnectThread::launch(INetworkProto* protocol, IAddress* address, u32 ms,
                           std::shared_ptr<tConnectOutcome>* outcome) {
  auto shared = std::make_shared<tConnectOutcome>();
  auto* const thread = new CConnectThread(protocol, address, ms, shared);
  thread->setAutoDelete();
  if (!thread->start()) {
    delete thread;
    return 0;
  }
  *outcome = std::move(shared);
  return 1;
}

void CConnectThread::run() {
  CErrorDisplayOff displayOff;
  CInterfacePtr<IChannel> channel;
  CInterfacePtr<IOrvanErrorInfo> error;
  if (!connectWithin(m_protocol, m_address, m_ms, &channel)) {
    channel = nullptr;
    COrvanCOM* const com = comGetFramework();
    if (com) com->GetErrorInfo(&error);
  }
  std::lock_guard<std::mutex> guard(m_outcome->lock);
  m_outcome->channel = channel;
  m_outcome->error = error;
  m_outcome->ended = true;
}

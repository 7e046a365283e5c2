// CConnectThread: one connect of the protocol (INetworkProto::connectToAddress)
// on a thread of its own, named "Connect", so that an interactive caller
// can let its user cancel a connect that takes long. The thread deletes
// itself when it ends; its outcome lives in a record that the caller and
// the thread share, so a caller that gives up simply lets go of it and a
// late channel is released unused.

#ifndef CONNECT_THREAD_H
#define CONNECT_THREAD_H

#include <memory>
#include <mutex>

#include "CCthThread.h"
#include "CInterfacePtr.h"
#include "IAddress.h"
#include "IChannel.h"
#include "INetworkProto.h"
#include "IOrvanErrorInfo.h"

// The protocol's connect, its hand-shake waiting at most `ms` where the
// protocol lets a caller say so (IProtocolConnect.h). Success flag.
int connectWithin(INetworkProto* protocol, IAddress* address, u32 ms, IChannel** channel);

// The outcome of one connect: the channel, or the error object of the
// failure; `ended` once either is there.
struct tConnectOutcome {
  std::mutex lock;
  bool ended = false;
  CInterfacePtr<IChannel> channel;
  CInterfacePtr<IOrvanErrorInfo> error;
};

class CConnectThread : public CCthThread {
 public:
  // Starts the connect; the thread owns itself from then on. Success flag
  // (0: no thread could be started, and *outcome is left alone).
  // The hand-shake waits at most `ms` for the server.
  static int launch(INetworkProto* protocol, IAddress* address, u32 ms, std::shared_ptr<tConnectOutcome>* outcome);

  void run() override;

 private:
  CConnectThread(INetworkProto* protocol, IAddress* address, u32 ms, std::shared_ptr<tConnectOutcome> outcome);

  CInterfacePtr<INetworkProto> m_protocol;
  CInterfacePtr<IAddress> m_address;
  const u32 m_ms;
  std::shared_ptr<tConnectOutcome> m_outcome;
};

#endif  // CONNECT_THREAD_H

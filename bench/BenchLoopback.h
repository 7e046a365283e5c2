// What the benchmarks of remote calls share: a connected pair of loopback
// TCP sockets, a stream channel over one of them, and two threaded
// connection managers of the compiled-in class joined by one loopback
// connection, whose serving end registers sinks for the calling end to
// call. The caller starts the component framework first.

#ifndef BENCH_LOOPBACK_H
#define BENCH_LOOPBACK_H

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>

#include "CInterfacePtr.h"
#include "IChannel.h"
#include "INetworkProtoTCP.h"
#include "transport/Channel.h"
#include "transport/ConnectionManager.h"
#include "transport/TCP_Socket.h"
#include "transport/Target.h"
#include "updProductInfo.h"

inline void benchRequire(bool ok) {
  if (!ok) std::abort();
}

// `near` connected to `far` through a listener of its own, closed again.
struct tBenchSockets {
  CTCP_Socket near, far;
  tBenchSockets() {
    CTCP_Socket listener;
    tSocketAddress address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    benchRequire(listener.create() && listener.bind(address) && listener.listen());
    socklen_t size = sizeof address;
    getsockname(listener.getUnixOrWinSocket(), reinterpret_cast<sockaddr*>(&address), &size);
    tSocketAddress peer;
    benchRequire(near.create() && near.connect(address) && listener.accept(&peer, &far));
    listener.close();
  }
  ~tBenchSockets() {
    near.close();
    far.close();
  }
};

inline CInterfacePtr<IChannel> benchChannelOver(const CTCP_Socket& socket) {
  CInterfacePtr<IChannel> channel;
  COrvanTarget* made = CChannel::CreateObject();
  made->ExternalQueryInterface(IID_IChannel, reinterpret_cast<void**>(&channel));
  made->ExternalRelease();
  benchRequire(channel && !comFailed(channel->init(socket, kChannelStream, nullptr)));
  return channel;
}

// The managers of one multi-threaded client process named `product`, the
// serving one with `dispatchThreads` dispatch threads.
struct tBenchManagers {
  tBenchManagers(const char* product, u32 dispatchThreads) {
    tProductInfo info = {};
    std::strncpy(info.productName, product, sizeof info.productName - 1);
    info.isMultiThreaded = 1;
    updSetInfo(&info);
    caller = static_cast<CConnectionManager*>(CConnectionManager::CreateObject());
    server = static_cast<CConnectionManager*>(CConnectionManager::CreateObject());
    benchRequire(caller->init(CLSID_CNetworkProtoTCP, 1, 1, 1, 7) &&
                 server->init(CLSID_CNetworkProtoTCP, 1, 1, dispatchThreads, 7));
    callerEnd = benchChannelOver(sockets.near);
    serverEnd = benchChannelOver(sockets.far);
    benchRequire(caller->appendChannel(callerEnd) && server->appendChannel(serverEnd));
  }
  ~tBenchManagers() {
    caller->shutDown(1000);
    server->shutDown(1000);
    caller->ExternalRelease();
    server->ExternalRelease();
  }
  tBenchManagers(const tBenchManagers&) = delete;
  tBenchManagers& operator=(const tBenchManagers&) = delete;

  // `sink` served in `context` (may be null), and its target for the
  // calling end.
  CInterfacePtr<ITarget> serve(IMessageSink* sink, ISessionContext* context) {
    CInterfacePtr<ITarget> target;
    int id = 0;
    benchRequire(server->addTarget(serverEnd, sink, context, 0, &id) &&
                 newTarget(id, callerEnd, nullptr, caller, &target));
    return target;
  }

  tBenchSockets sockets;
  CConnectionManager* caller = nullptr;
  CConnectionManager* server = nullptr;
  CInterfacePtr<IChannel> callerEnd, serverEnd;
};

#endif  // BENCH_LOOPBACK_H

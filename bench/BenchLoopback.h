// What the benchmarks of remote calls share: a connected pair of loopback
// TCP sockets, a stream channel over one of them, the encryption of two
// such channels, and two threaded connection managers of the compiled-in
// class joined by one loopback connection, plain or encrypted, whose
// serving end registers sinks for the calling end to call. The caller
// starts the component framework first.

#ifndef BENCH_LOOPBACK_H
#define BENCH_LOOPBACK_H

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "CInterfacePtr.h"
#include "IChannel.h"
#include "INetworkProtoTCP.h"
#include "transport/Channel.h"
#include "transport/ConnectionManager.h"
#include "transport/IChannelTransport.h"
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

inline CInterfacePtr<IChannelTransport> benchTransportOf(IChannel* channel) {
  CInterfacePtr<IChannelTransport> transport;
  benchRequire(!comFailed(channel->QueryInterface(IID_IChannelTransport, reinterpret_cast<void**>(&transport))));
  return transport;
}

// Encrypts the connection of `client` and `server` (channels over the two
// ends of one loopback connection) as the transport does: the client's
// hand-shake on a thread of its own, the server's answered by its reads.
inline void benchEncrypt(IChannel* client, IChannel* server) {
  CInterfacePtr<IChannelTransport> near = benchTransportOf(client), far = benchTransportOf(server);
  benchRequire(!comFailed(far->expectEncryption()));
  std::thread handshake([&] { benchRequire(!comFailed(near->encryptAsClient("", 10000))); });
  CTCP_Socket* socket = nullptr;
  server->getSocket(&socket);
  while (far->isEncrypted() != kcomSuccess) {
    benchRequire(socket->waitUntilReady(false, 10000));
    CInterfacePtr<IPack> none;
    benchRequire(!comFailed(server->readPack(&none, 0)));
  }
  handshake.join();
}

// The managers of one multi-threaded client process named `product`, the
// serving one with `dispatchThreads` dispatch threads, their connection
// encrypted when `encrypted`.
struct tBenchManagers {
  tBenchManagers(const char* product, u32 dispatchThreads, bool encrypted = false) {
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
    if (encrypted) benchEncrypt(callerEnd, serverEnd);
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

// What the fuzz targets that feed a connection manager over real sockets
// share: a connected pair of loopback TCP sockets, and a stream channel over
// one of them.

#ifndef VELMORA_FUZZ_FUZZ_LOOPBACK_H
#define VELMORA_FUZZ_FUZZ_LOOPBACK_H

#include <arpa/inet.h>
#include <sys/socket.h>

#include "CInterfacePtr.h"
#include "transport/Channel.h"
#include "transport/TCP_Socket.h"

// `near` connected to `far` over loopback, through a listener of its own
// that is closed again; false when a step fails.
inline bool fuzzConnectLoopbackPair(CTCP_Socket* near, CTCP_Socket* far) {
  CTCP_Socket listener;
  tSocketAddress address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (!listener.create() || !listener.bind(address) || !listener.listen()) return false;
  socklen_t size = sizeof address;
  getsockname(listener.getUnixOrWinSocket(), reinterpret_cast<sockaddr*>(&address), &size);
  tSocketAddress from;
  const bool connected = near->create() && near->connect(address) && listener.accept(&from, far);
  listener.close();
  return connected;
}

// A stream channel over `socket`; null when it cannot be made.
inline CInterfacePtr<IChannel> fuzzChannelOver(const CTCP_Socket& socket) {
  CInterfacePtr<IChannel> made;
  COrvanTarget* object = CChannel::CreateObject();
  object->ExternalQueryInterface(IID_IChannel, reinterpret_cast<void**>(&made));
  object->ExternalRelease();
  if (made && comFailed(made->init(socket, kChannelStream, nullptr))) made = nullptr;
  return made;
}

#endif  // VELMORA_FUZZ_FUZZ_LOOPBACK_H

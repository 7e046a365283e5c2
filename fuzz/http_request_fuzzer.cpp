// Sends "GET " and arbitrary bytes to a server's connection manager over a
// loopback connection, as an HTTP client on the server port would: the
// channel collects the request head and the manager answers it. Whatever
// the bytes, the answer is one of the three the server gives (the ping,
// the hail or the bare 404 status line) or nothing at all, and the
// connection closes after an answer.
//
// Input: the bytes after "GET ".
//
// Packs and the protocol come from the built OrvanComponents
// (HTTP_FUZZER_COMPONENTS_MODULE); the manager is compiled in.

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "INetworkProtoTCP.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "transport/Channel.h"
#include "transport/ConnectionManager.h"
#include "transport/TCP_Socket.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

struct tRig {
  tRig() {
    fuzzCheck(comInit() == 1);
    const osFileSpec module(HTTP_FUZZER_COMPONENTS_MODULE);
    fuzzCheck(comregRegisterModule(&module) == 1);
    uerSetMode(kuerModeSilent);
    tProductInfo info = {};
    std::strncpy(info.productName, "HTTPFuzzer", sizeof info.productName - 1);
    info.isServer = 1;
    updSetInfo(&info);
    manager = static_cast<CConnectionManager*>(CConnectionManager::CreateObject());
    fuzzCheck(manager->init(CLSID_CNetworkProtoTCP, 0, 1, 0, 7));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    fuzzCheck(listener.create() && listener.bind(address) && listener.listen());
    socklen_t size = sizeof address;
    getsockname(listener.getUnixOrWinSocket(), reinterpret_cast<sockaddr*>(&address), &size);
  }

  // A new connection: the manager's end in its list, the client's end out.
  CInterfacePtr<IChannel> connect(CTCP_Socket* client) {
    CTCP_Socket accepted;
    tSocketAddress from;
    fuzzCheck(client->create() && client->connect(address) && listener.accept(&from, &accepted));
    CInterfacePtr<IChannel> made;
    COrvanTarget* object = CChannel::CreateObject();
    object->ExternalQueryInterface(IID_IChannel, reinterpret_cast<void**>(&made));
    object->ExternalRelease();
    fuzzCheck(made && !comFailed(made->init(accepted, kChannelStream, nullptr)) && manager->appendChannel(made));
    return made;
  }

  CConnectionManager* manager = nullptr;
  CTCP_Socket listener;
  tSocketAddress address = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tRig rig;
  CTCP_Socket client;
  const CInterfacePtr<IChannel> channel = rig.connect(&client);
  const std::string request = "GET " + std::string(reinterpret_cast<const char*>(data), size);
  const int socket = client.getUnixOrWinSocket();
  for (size_t sent = 0; sent < request.size();) {
    const ssize_t wrote = ::send(socket, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) break;
    sent += size_t(wrote);
  }
  for (int round = 0; round < 20 && rig.manager->hasChannel(channel); ++round) {
    int handled = 0;
    rig.manager->handleNextEvent(1, &handled);
  }
  std::string answer;
  char buffer[512];
  pollfd readable = {socket, POLLIN, 0};
  while (poll(&readable, 1, 0) > 0) {
    const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    answer.append(buffer, size_t(got));
  }
  fuzzCheck(answer.empty() || answer == "HTTP/1.1 404 Not Found" ||
            answer == "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" ||
            answer.rfind("HTTP/1.1 200 OK\r\nServer: HTTPFuzzer, Version ", 0) == 0);
  // An answered connection is gone; one still collecting its head is not.
  if (!answer.empty()) fuzzCheck(!rig.manager->hasChannel(channel));
  rig.manager->removeChannel(channel);
  client.close();
  uerResetError();
  return 0;
}

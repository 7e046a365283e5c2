// What the transport tests share: the preferences of a registry file of the
// test's own, connected loopback socket pairs and channels made over them.
// Every socket is on 127.0.0.1.

#ifndef ORVANCOMPONENTS_TESTS_TRANSPORT_SUPPORT_H
#define ORVANCOMPONENTS_TESTS_TRANSPORT_SUPPORT_H

#include <string>

#include "CInterfacePtr.h"
#include "IAddress.h"
#include "IChannel.h"
#include "OrvanComponentsTestSupport.h"
#include "PrefsTestSupport.h"
#include "transport/TCP_Socket.h"

typedef CInterfacePtr<IChannel> tChannelRef;

// The tests' transport preferences: a registry of the test's own with
// "SendBufferSize" 65536 and "MessageFragmentSize" 0, set through the
// preferences as a user would, and a known-servers file of the test's own.
class TransportTest : public OrvanComponentsTest {
 protected:
  void SetUp() override;
  void setPreference(const char* key, u32 value);

  PrefsRegistry store;
};

// A listening socket on 127.0.0.1 and an ephemeral port.
struct tLoopbackListener {
  tLoopbackListener();
  CTCP_Socket socket;
  tSocketAddress address = {};
};

// Two connected TCP sockets on 127.0.0.1, made with the socket wrapper.
struct tLoopbackPair {
  tLoopbackPair();
  CTCP_Socket near;  // the connecting end
  CTCP_Socket far;   // the accepted end
};

// A new address object set from `text`.
CInterfacePtr<IAddress> newAddress(const char* text);
// A new channel of `type` over `socket` with the address `address` (none
// when empty), made by the compiled-in channel class.
tChannelRef newChannel(const CTCP_Socket& socket, tChannelType type, const char* address = "");
// A UDP socket bound to 127.0.0.1 and an ephemeral port, and that address.
CTCP_Socket boundDatagramSocket(tSocketAddress* address);

// Reads exactly `count` bytes from the socket, waiting at most 10 s; the
// bytes got so far when that runs out.
std::string readBytes(CTCP_Socket& socket, size_t count);
// Writes all bytes to the socket.
void writeBytes(CTCP_Socket& socket, const std::string& bytes);
// Waits until the socket holds at least `count` bytes (at most 10 s).
bool waitForBytes(CTCP_Socket& socket, u32 count);

// A record pack of exactly `size` bytes (packs are whole words, so a
// multiple of 4) in host order: one byte-array item of pseudo-random bytes
// from `seed`, compressible when `compressible`.
tPackRef packOfSize(u32 size, unsigned seed, bool compressible);
// The pack's bytes as they travel (stream order), from a copy.
std::string wireBytesOf(IPack* pack);

// Expands a zlib stream with plain zlib (the library linked to the test).
std::string inflateWithZlib(const std::string& stream);

#endif  // ORVANCOMPONENTS_TESTS_TRANSPORT_SUPPORT_H

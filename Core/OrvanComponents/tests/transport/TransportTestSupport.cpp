// The transport tests' shared parts (TransportTestSupport.h).

#include "transport/TransportTestSupport.h"

#include <arpa/inet.h>
#include <poll.h>
#include <zlib.h>

#include <chrono>
#include <random>
#include <thread>

#include "CPrefs.h"
#include "FourCharCode.h"
#include "IAddress.h"
#include "transport/AddressTCP.h"
#include "transport/Channel.h"
#include "transport/TransportPreferences.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(10);

tSocketAddress loopback() {
  tSocketAddress address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

tSocketAddress boundAddressOf(CTCP_Socket& socket) {
  tSocketAddress address = {};
  socklen_t size = sizeof address;
  getsockname(socket.getUnixOrWinSocket(), reinterpret_cast<sockaddr*>(&address), &size);
  return address;
}

}  // namespace

void TransportTest::SetUp() {
  OrvanComponentsTest::SetUp();
  setProduct("TransportTest");
  setPreference(kprefSendBufferSizeKey, 65536);
  setPreference(kprefMessageFragmentSizeKey, 0);
  // The servers this test's clients pin are the test's own.
  ASSERT_EQ(1, CPrefs().setPrefString(kprefKnownServersFileKey, CXString(store.folder.path("known_servers").c_str())));
}

void TransportTest::setPreference(const char* key, u32 value) { ASSERT_EQ(1, CPrefs().setPrefInteger(key, value)); }

tLoopbackListener::tLoopbackListener() {
  address = loopback();
  EXPECT_EQ(1, socket.create());
  EXPECT_EQ(1, socket.bind(address));
  EXPECT_EQ(1, socket.listen());
  address = boundAddressOf(socket);
}

tLoopbackPair::tLoopbackPair() {
  tLoopbackListener listener;
  EXPECT_EQ(1, near.create());
  EXPECT_EQ(1, near.connect(listener.address));
  tSocketAddress peer = {};
  EXPECT_EQ(1, listener.socket.accept(&peer, &far));
  listener.socket.close();
}

CInterfacePtr<IAddress> newAddress(const char* text) {
  CInterfacePtr<IAddress> address;
  CAddressTCP* object = CAddressTCP::newInstance();
  object->ExternalQueryInterface(IID_IAddress, reinterpret_cast<void**>(&address));
  object->ExternalRelease();
  EXPECT_EQ(0, address->setFromString(CXString(text)));
  return address;
}

tChannelRef newChannel(const CTCP_Socket& socket, tChannelType type, const char* address) {
  tChannelRef channel;
  COrvanTarget* made = CChannel::CreateObject();
  made->ExternalQueryInterface(IID_IChannel, reinterpret_cast<void**>(&channel));
  made->ExternalRelease();
  EXPECT_EQ(0, channel->init(socket, type, *address ? newAddress(address) : CInterfacePtr<IAddress>()));
  return channel;
}

CTCP_Socket boundDatagramSocket(tSocketAddress* address) {
  CTCP_Socket socket;
  *address = loopback();
  EXPECT_EQ(1, socket.createDatagram());
  EXPECT_EQ(1, socket.bind(*address));
  *address = boundAddressOf(socket);
  return socket;
}

bool waitForBytes(CTCP_Socket& socket, u32 count) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  u32 available = 0;
  while (socket.getDataPending(&available) && available < count) {
    if (std::chrono::steady_clock::now() > until) return false;
    pollfd readable = {socket.getUnixOrWinSocket(), POLLIN, 0};
    poll(&readable, 1, 10);
    if (available > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return available >= count;
}

std::string readBytes(CTCP_Socket& socket, size_t count) {
  std::string bytes(count, '\0');
  size_t got = 0;
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (got < count && std::chrono::steady_clock::now() < until) {
    pollfd readable = {socket.getUnixOrWinSocket(), POLLIN, 0};
    if (poll(&readable, 1, 100) <= 0) continue;
    u32 length = u32(count - got);
    if (!socket.receive(&bytes[got], &length)) break;
    got += length;
  }
  bytes.resize(got);
  return bytes;
}

void writeBytes(CTCP_Socket& socket, const std::string& bytes) {
  ASSERT_EQ(1, socket.send(bytes.data(), u32(bytes.size())));
}

tPackRef packOfSize(u32 size, unsigned seed, bool compressible) {
  std::mt19937 random(seed);
  std::string payload(size, '\0');
  for (char& byte : payload) byte = char(compressible ? "pack-like data "[random() % 15] : random());
  // The item's length that makes the pack exactly `size` bytes.
  auto* bytes = reinterpret_cast<unsigned char*>(payload.data());
  auto make = [&](u32 length, unsigned* got) {
    tPackRef pack = newPack();
    pack->putItemPtr("data"_4cc, "Byte"_4cc, bytes, length);
    pack->getSize(got);
    return pack;
  };
  unsigned overhead = 0;
  make(0, &overhead);
  unsigned got = 0;
  if (size >= overhead) {
    tPackRef pack = make(size - overhead, &got);
    if (got == size) return pack;
  }
  ADD_FAILURE() << "no pack of " << size << " bytes";
  return newPack();
}

std::string wireBytesOf(IPack* pack) {
  tPackRef copy;
  EXPECT_EQ(0, pack->createCopy(&copy));
  EXPECT_EQ(0, copy->swap(1));
  return bytesOf(copy);
}

std::string inflateWithZlib(const std::string& stream) {
  z_stream inflater = {};
  EXPECT_EQ(Z_OK, inflateInit(&inflater));
  std::string out;
  char buffer[65536];
  inflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  inflater.avail_in = uInt(stream.size());
  int result = Z_OK;
  while (result == Z_OK) {
    inflater.next_out = reinterpret_cast<Bytef*>(buffer);
    inflater.avail_out = sizeof buffer;
    result = inflate(&inflater, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - inflater.avail_out);
  }
  EXPECT_EQ(Z_STREAM_END, result);
  inflateEnd(&inflater);
  return out;
}

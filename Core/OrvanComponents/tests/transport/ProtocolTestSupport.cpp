// The protocol tests' shared parts (ProtocolTestSupport.h).

#include "transport/ProtocolTestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "COrvanCOM.h"
#include "IConnectionManager.h"
#include "oslSystemLog.h"
#include "transport/FrameFormat.h"
#include "transport/IChannelTransport.h"
#include "transport/IServerSocket.h"
#include "transport/TlsContexts.h"

// Drives both ends of a connection from within one test: a blocking dial or client hand-shake runs
// on a helper thread while the calling thread plays the other end, and the thread is joined before
// its results are read. Channel helpers report failure by false or a null reference, so a test can
// assert on the outcome, and those that poll give up at a deadline. tTlsClient works below the
// channels, on a socket and TLS session of its own. The port holder and event log undo their
// effect on destruction, so they must outlive the steps that rely on them.
void ProtocolTest::SetUp() {
  TransportTest::SetUp();
  ASSERT_EQ(0, comGetFramework()->CoCreateInstance(CLSID_CNetworkProtoTCP, IID_INetworkProtoTCP,
                                                   reinterpret_cast<void**>(&protocol)));
}

// A failed init() is recorded as a test failure, yet the reference is still returned. Each call
// runs init() again, which is why RemoteCalls::moduleProtocol keeps a flag and calls this once.
tProtocolRef ProtocolTest::initialisedProtocol() {
  EXPECT_EQ(0, protocol->init());
  return protocol;
}

tPortHolder::tPortHolder(u16 port, bool datagram) {
  m_socket = socket(AF_INET, datagram ? SOCK_DGRAM : SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  // A datagram socket cannot listen, so for UDP a successful bind is enough. On failure the
  // descriptor stays open until the destructor.
  m_held = m_socket >= 0 && bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
           (datagram || listen(m_socket, 4) == 0);
}

tPortHolder::~tPortHolder() {
  if (m_socket >= 0) close(m_socket);
}

bool listensOn(u16 port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    unsigned slot = 0, localAddress = 0, localPort = 0, remoteAddress = 0, remotePort = 0, state = 0;
    // The kernel prints addresses, ports and state in hexadecimal and the slot in decimal: port
    // 8080 stands as 1F90, and state 0A is a listening socket. A line that does not yield all six
    // fields is skipped.
    if (std::sscanf(line.c_str(), " %u: %x:%x %x:%x %x", &slot, &localAddress, &localPort, &remoteAddress,
                    &remotePort, &state) == 6 &&
        localPort == port && state == 0x0A) {
      return true;
    }
  }
  return false;
}

tEventLog::tEventLog() {
  static int serial = 0;
  // The process ID keeps test processes running side by side apart, and the serial number keeps
  // apart several logs within one process.
  m_path = "/tmp/ProtocolTestEvents." + std::to_string(getpid()) + "." + std::to_string(++serial) + ".log";
  const int fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(1, oslLogToFileDes(unsigned(fd)));
}

tEventLog::~tEventLog() {
  oslLogToFileDes(0xFFFF);  // not a descriptor: back to the system log
  unlink(m_path.c_str());
}

std::string tEventLog::text() const { return readFile(m_path); }

bool waitForChannelBytes(IChannel* channel, unsigned count) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  unsigned available = 0;
  // A failing query ends the wait as well, and the result then rests on the count last stored. A
  // count of 0 succeeds after a single query.
  while (channel->numBytesAvailable(&available) == 0 && available < count) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return available >= count;
}

bool writePackNow(IChannel* from, IPack* pack) {
  EXPECT_EQ(0, from->queuePackForWrite(pack, 0));
  int done = 0;
  // One call may write only part of the pack, so it is repeated until the channel reports that
  // nothing is pending.
  while (!done) {
    if (from->writePendingData(&done) != 0) return false;
  }
  return true;
}

tPackRef exchangePack(IChannel* from, IChannel* to, IPack* pack) {
  if (!writePackNow(from, pack)) return tPackRef();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  tPackRef arrived;
  while (!arrived && std::chrono::steady_clock::now() < giveUp) {
    // Success with a null pack means that no whole pack has come yet, so the loop sleeps and asks
    // again; only an error code ends it early.
    if (to->readPack(&arrived, 0) != 0) return tPackRef();
    if (!arrived) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return arrived;
}

bool finishHandshake(IChannel* channel) {
  CInterfacePtr<IChannelTransport> secured;
  if (comFailed(channel->QueryInterface(IID_IChannelTransport, reinterpret_cast<void**>(&secured)))) return false;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // isEncrypted() answers 0 once the channel is encrypted. Until then each readPack call is made
  // for its effect of moving the hand-shake on, not for a pack.
  while (secured->isEncrypted() != 0) {
    CTCP_Socket* socket = nullptr;
    channel->getSocket(&socket);
    if (!socket->waitUntilReady(false, 10000) || std::chrono::steady_clock::now() > giveUp) return false;
    tPackRef none;
    if (channel->readPack(&none, 0) != 0) return false;
  }
  return true;
}

std::pair<tChannelRef, tChannelRef> connectAndAccept(INetworkProto* protocol, IServer* server, IAddress* address) {
  tChannelRef client, accepted;
  tResultCode connected = kcomFailure;
  // connectToAddress returns only after the server's end has answered the hand-shake, so dialling
  // on this thread would block the accept below for good.
  std::thread dialler([&] { connected = protocol->connectToAddress(address, &client); });
  CInterfacePtr<IServerSocket> listening;
  std::vector<CTCP_Socket> sockets;
  if (!comFailed(server->QueryInterface(IID_IServerSocket, reinterpret_cast<void**>(&listening)))) {
    listening->getSockets(&sockets);
  }
  // A readable listener need not yield a channel at the first attempt, hence the repeated tries.
  // Without a listening socket the loop is skipped.
  for (int tries = 0; !accepted && tries < 100 && !sockets.empty(); ++tries) {
    pollfd wait = {sockets.front().getUnixOrWinSocket(), POLLIN, 0};
    if (poll(&wait, 1, 10000) <= 0) break;
    server->acceptNextConnection(&accepted);
  }
  // The server's part of the hand-shake: the client's hello, answered.
  if (accepted) finishHandshake(accepted);
  // The thread writes `connected` and `client` through references, so neither may be read before
  // the join.
  dialler.join();
  if (connected != 0 || !accepted) return {tChannelRef(), tChannelRef()};
  return {client, accepted};
}

tChannelRef serverEndOver(const CTCP_Socket& socket, const char* address) {
  tChannelRef channel = newChannel(socket, kChannelStream, address);
  CInterfacePtr<IChannelTransport> secured;
  EXPECT_EQ(0, channel->QueryInterface(IID_IChannelTransport, reinterpret_cast<void**>(&secured)));
  // This only prepares the channel; the hand-shake itself advances as the channel is read, for
  // instance by finishHandshake.
  EXPECT_EQ(0, secured->expectEncryption());
  return channel;
}

tChannelRef clientEndOver(const CTCP_Socket& socket, const char* address, const std::function<void()>& serve) {
  tChannelRef channel = newChannel(socket, kChannelStream, address);
  CInterfacePtr<IChannelTransport> secured;
  EXPECT_EQ(0, channel->QueryInterface(IID_IChannelTransport, reinterpret_cast<void**>(&secured)));
  std::atomic<bool> done{false};
  tResultCode shaken = kcomFailure;
  // encryptAsClient blocks until the peer answers, so `serve` must run meanwhile and has to return
  // regularly for `done` to be noticed. Without `serve` the join alone waits. `shaken` needs no
  // lock, being read after the join.
  std::thread handshake([&] {
    shaken = secured->encryptAsClient("", 10000);
    done = true;
  });
  while (serve && !done) serve();
  handshake.join();
  return shaken == 0 ? channel : tChannelRef();
}

tTlsClient::tTlsClient(u16 port, const char* host, const char* from) {
  tSocketAddress address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  inet_pton(AF_INET, host, &address.sin_addr);
  tSocketAddress source = {};
  source.sin_family = AF_INET;
  if (from) inet_pton(AF_INET, from, &source.sin_addr);
  bool verifies = false;
  const tTlsContext context = tlsClientContext(&verifies);
  // The source address must be bound before connecting; its port stays 0, so the system picks one.
  // Every early return leaves m_session null, which connected() reports as failure.
  if (!context || !m_socket.create() || (from && !m_socket.bind(source)) || !m_socket.connect(address)) return;
  std::unique_ptr<CTlsSession> session = CTlsSession::newSession(context.get(), CTlsSession::kClient, "");
  for (int step = 0; session && step < 100; ++step) {
    bool done = false;
    std::vector<unsigned char> out;
    // Outgoing bytes are sent even in the step that completes the hand-shake, since the server may
    // still need that last message.
    if (!session->handshake(&done) || !session->takeOutgoing(&out)) return;
    if (!out.empty() && !m_socket.send(out.data(), u32(out.size()))) return;
    if (done) {
      m_session = std::move(session);
      return;
    }
    unsigned char bytes[16384];
    u32 got = 0;
    bool ended = false;
    if (!m_socket.waitUntilReady(false, 10000) || !m_socket.receiveWithoutWaiting(bytes, sizeof bytes, &got, &ended) ||
        ended || !session->receive(bytes, got)) {
      return;
    }
  }
}

bool tTlsClient::send(const std::string& plain) {
  std::vector<unsigned char> cipher;
  return m_session &&
         m_session->encrypt(reinterpret_cast<const unsigned char*>(plain.data()), u32(plain.size()), &cipher) &&
         m_socket.send(cipher.data(), u32(cipher.size()));
}

std::string tTlsClient::receive(size_t count, unsigned ms, bool* closed) {
  *closed = false;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (m_session && m_received.size() < count && !*closed) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
    // The wait uses the time left, not `ms` afresh, so data trickling in cannot stretch the call.
    if (left.count() <= 0 || !m_socket.waitUntilReady(false, unsigned(left.count()))) break;
    unsigned char bytes[16384];
    u32 got = 0;
    bool ended = false;
    if (!m_socket.receiveWithoutWaiting(bytes, sizeof bytes, &got, &ended) || ended) {
      *closed = true;
      break;
    }
    std::vector<unsigned char> plain;
    bool said = false;
    if (!m_session->receive(bytes, got) || !m_session->decrypt(&plain, &said)) {
      *closed = true;
      break;
    }
    // Text that came along with the closing notice is kept before the loop ends.
    m_received.append(plain.begin(), plain.end());
    *closed = said;
  }
  // Surplus stays for the next call: with a count of 4 and "abcdef" received, "abcd" is returned
  // and "ef" remains. After a timeout or close the result may be shorter than `count`.
  const std::string taken = m_received.substr(0, std::min(count, m_received.size()));
  m_received.erase(0, taken.size());
  return taken;
}

bool tTlsClient::closedByServer(unsigned ms) {
  bool closed = false;
  // No text can reach this count, so reading goes on until a close or the timeout. What arrives is
  // discarded and lost to later receive() calls.
  receive(std::string::npos, ms, &closed);
  return closed;
}

std::string frameOf(IPack* pack) {
  const std::string bytes = wireBytesOf(pack);
  std::string frame(kFrameHeaderSize, '\0');
  // The word counts the body without the header: for 20 bytes of pack it holds 20, and the frame
  // is kFrameHeaderSize + 20 bytes long.
  putFrameWord(u32(bytes.size()), reinterpret_cast<unsigned char*>(frame.data()));
  return frame + bytes;
}

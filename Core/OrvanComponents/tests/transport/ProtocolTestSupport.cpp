// The protocol tests' shared parts (ProtocolTestSupport.h).

#include "transport/ProtocolTestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "COrvanCOM.h"
#include "IConnectionManager.h"
#include "oslSystemLog.h"

void ProtocolTest::SetUp() {
  TransportTest::SetUp();
  ASSERT_EQ(0, comGetFramework()->CoCreateInstance(CLSID_CNetworkProtoTCP, IID_INetworkProtoTCP,
                                                   reinterpret_cast<void**>(&protocol)));
}

tProtocolRef ProtocolTest::initialisedProtocol() {
  EXPECT_EQ(0, protocol->init());
  return protocol;
}

tPortHolder::tPortHolder(u16 port, bool datagram) {
  m_socket = socket(AF_INET, datagram ? SOCK_DGRAM : SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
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
  while (channel->numBytesAvailable(&available) == 0 && available < count) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return available >= count;
}

bool writePackNow(IChannel* from, IPack* pack) {
  EXPECT_EQ(0, from->queuePackForWrite(pack, 0));
  int done = 0;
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
    if (to->readPack(&arrived, 0) != 0) return tPackRef();
    if (!arrived) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return arrived;
}

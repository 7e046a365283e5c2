// The connection manager tests' shared parts (ConnectionManagerTestSupport.h).

#include "transport/ConnectionManagerTestSupport.h"

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <cstring>

#include "CPrefs.h"
#include "oiuTime.h"
#include "runtime/updProductInfoInternal.h"
#include "transport/MessageCodes.h"
#include "transport/TransportClock.h"

std::atomic<double> ConnectionManagerTest::s_now{0};

tManagerRef::~tManagerRef() {
  if (manager) manager->ExternalRelease();
}

tManagerRef& tManagerRef::operator=(tManagerRef&& other) noexcept {
  if (this != &other) {
    if (manager) manager->ExternalRelease();
    manager = other.manager;
    other.manager = nullptr;
  }
  return *this;
}

IConnectionManager* tManagerRef::interface() const { return &manager->m_xIConnectionManager; }

IConnectionMgrServices* tManagerRef::services() const { return &manager->m_xIConnectionMgrServices; }

void ConnectionManagerTest::SetUp() {
  ProtocolTest::SetUp();
  s_now = double(oiuCurrentTime());
  transportClockSet(now);
}

void ConnectionManagerTest::TearDown() {
  transportClockSet(nullptr);
  ProtocolTest::TearDown();
}

void ConnectionManagerTest::advance(double seconds) { s_now = s_now + seconds; }

double ConnectionManagerTest::now() { return s_now; }

tManagerRef ConnectionManagerTest::newManager() {
  return tManagerRef(static_cast<CConnectionManager*>(CConnectionManager::CreateObject()));
}

void ConnectionManagerTest::recordProduct(bool server) {
  tProductInfo info = {};
  std::strncpy(info.productName, "TransportTest", sizeof info.productName - 1);
  info.isServer = server ? 1 : 0;
  info.hasUI = withUI ? 1 : 0;
  info.isMultiThreaded = multiThreaded ? 1 : 0;
  info.productKind = productKind;
  updSetInfo(&info);
}

tManagerRef ConnectionManagerTest::clientManager(bool threaded) {
  recordProduct(false);
  tManagerRef manager = newManager();
  EXPECT_EQ(1, manager->init(CLSID_CNetworkProtoTCP, threaded, 1, threaded ? 1 : 0, 7));
  return manager;
}

tManagerRef ConnectionManagerTest::serverManager(bool threaded, u32 version) {
  recordProduct(true);
  serverPort = u16(freeLoopbackPort());
  setPreference(kprefPortSetKey, 1);
  setPreference(kprefPortNumberKey, serverPort);
  tManagerRef manager = newManager();
  EXPECT_EQ(1, manager->init(CLSID_CNetworkProtoTCP, threaded, 1, threaded ? 1 : 0, version));
  return manager;
}

tResultCode tRecordingSink::QueryInterface(const _GUID& iid, void** out) {
  if (iid != IID_IUnknown && iid != IID_IMessageSink) return kcomFailure;
  *out = static_cast<IMessageSink*>(this);
  AddRef();
  return kcomSuccess;
}

tResultCode tRecordingSink::handleMessage(IUserInfo* caller, unsigned code, IPack*, ITarget*, IPack**, IUnknown**) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_calls.push_back({code, caller});
  return kcomSuccess;
}

tResultCode tRecordingSink::setConnectionMgrServices(IConnectionMgrServices* given, int id) {
  services = given;
  targetID = id;
  ++servicesCalls;
  return kcomSuccess;
}

std::vector<tRecordingSink::tCall> tRecordingSink::calls() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_calls;
}

tResultCode tIdleHandler::QueryInterface(const _GUID& iid, void** out) {
  if (iid != IID_IUnknown && iid != IID_INotifyIdle) return kcomFailure;
  *out = static_cast<INotifyIdle*>(this);
  AddRef();
  return kcomSuccess;
}

tResultCode tIdleHandler::doIdle(int* flag) {
  calledAt.push_back(transportClockNow());
  flagsOnEntry.push_back(*flag);
  if (whileCalled) whileCalled();
  *flag = again;
  return fail ? kcomFailure : kcomSuccess;
}

tChannelRef untakenStreamChannel(CConnectionManager* manager, std::vector<tChannelRef>* taken) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    std::vector<CInterfacePtr<IChannel>> channels;
    manager->getChannels(&channels);
    for (const CInterfacePtr<IChannel>& channel : channels) {
      tChannelType type = kChannelBroadcast;
      channel->getChannelType(&type);
      if (type == kChannelStream && std::find(taken->begin(), taken->end(), channel) == taken->end()) {
        taken->push_back(channel);
        return taken->back();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < giveUp);
  return tChannelRef();
}

tPackRef nextPack(IChannel* channel) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  tPackRef arrived;
  while (!arrived && std::chrono::steady_clock::now() < giveUp) {
    if (channel->readPack(&arrived, 0) != 0) return tPackRef();
    if (!arrived) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return arrived;
}

u32 kindOf(IPack* pack) {
  int kind = 0;
  return pack && pack->getLong(kmsgKindKey, &kind) == kcomSuccess ? u32(kind) : 0;
}

size_t threadCount() {
  size_t count = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return 0;
  while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
  closedir(tasks);
  return count;
}

bool eventually(const std::function<bool()>& condition) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition() && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return condition();
}

bool mayMakeANetwork() {
  const pid_t child = fork();
  if (child == 0) _exit(ownNetwork() ? 0 : 1);
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

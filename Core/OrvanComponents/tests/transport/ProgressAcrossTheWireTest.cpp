// Progress across the wire over loopback: a server operation reports to a
// progress server bound to the target its request brought, and the
// client's progress client drives a recording local progress and sends
// its cancel back.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "COrvanCOM.h"
#include "IMessageSink.h"
#include "IProgress.h"
#include "ISetProgress.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"
#include "transport/ConnectionManagerTestSupport.h"
#include "transport/ProgressServer.h"
#include "transport/Target.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

constexpr unsigned kCallMs = 10000;

// A local progress that records what reaches it and answers `cancelled`.
class tRecordingProgress final : public IProgress {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IProgress) return kcomFailure;
    *out = static_cast<IProgress*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }
  tResultCode init(const CXString& text, int canCancel, int option) override {
    record("init " + utf8Of(text) + " " + std::to_string(canCancel) + std::to_string(option));
    return kcomSuccess;
  }
  tResultCode setMaxValue(unsigned long long maximum) override {
    record("max " + std::to_string(maximum));
    return kcomSuccess;
  }
  tResultCode setString(const CXString& text) override {
    record("text " + utf8Of(text));
    return kcomSuccess;
  }
  tResultCode setValue(unsigned long long value) override {
    record(std::to_string(value));
    return kcomSuccess;
  }
  tResultCode addValue(unsigned long long amount) override {
    record("+" + std::to_string(amount));
    return kcomSuccess;
  }
  tResultCode getCanceled(int* canceled) override {
    *canceled = cancelled;
    return kcomSuccess;
  }

  std::vector<std::string> calls() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
  }
  std::atomic<int> cancelled{0};

 private:
  void record(const std::string& call) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back(call);
  }
  std::mutex m_lock;
  std::vector<std::string> m_calls;
  std::atomic<u32> m_references{0};
};

// A server object whose operation reports to a progress server bound to
// the caller's target.
class tReportingSink final : public IMessageSink {
 public:
  typedef std::function<void(IProgress*)> tOperation;

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IMessageSink) return kcomFailure;
    *out = static_cast<IMessageSink*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }
  tResultCode handleMessage(IUserInfo*, unsigned code, IPack*, ITarget* callback, IPack**, IUnknown**) override {
    if (code == kmsgPeerGone) return kcomSuccess;
    // The compiled-in class, whose clock is the test's.
    CInterfacePtr<IMessageClient> client;
    CInterfacePtr<IProgress> progress;
    COrvanTarget* const made = CProgressServer::CreateObject();
    if (comFailed(made->ExternalQueryInterface(IID_IMessageClient, reinterpret_cast<void**>(&client)))) {
      return kcomFailure;
    }
    made->ExternalRelease();
    if (comFailed(client->init(callback)) ||
        comFailed(client->QueryInterface(IID_IProgress, reinterpret_cast<void**>(&progress)))) {
      return kcomFailure;
    }
    operation(progress);
    return kcomSuccess;
  }
  tResultCode setConnectionMgrServices(IConnectionMgrServices*, int) override { return kcomSuccess; }

  tOperation operation;

 private:
  std::atomic<u32> m_references{0};
};

class ProgressAcrossTheWire : public ConnectionManagerTest {
 protected:
  void TearDown() override {
    for (tManagerRef* manager : {&client, &server}) {
      if (manager->manager) (*manager)->shutDown(2000);
    }
    client = tManagerRef();
    server = tManagerRef();
    ConnectionManagerTest::TearDown();
  }

  // Runs the sink's operation as the server's answer to one call whose
  // reply sink is a progress client driving `local`. The call is a long
  // task, as a call that reports progress is: its operation leaves the
  // dispatch thread free for the client's cancel.
  void runOperation() {
    // Long tasks get threads of their own only in a multi-threaded server;
    // the server, made last, leaves the process a server.
    multiThreaded = true;
    client = clientManager(true);
    server = serverManager(true);
    INetworkProtoTCP* const tcp = initialisedProtocol();
    tChannelRef channel;
    ASSERT_EQ(0, tcp->connectToAddress(newAddress(("127.0.0.1:" + std::to_string(serverPort)).c_str()), &channel));
    ASSERT_EQ(1, client->appendChannel(channel));
    tChannelRef served;
    ASSERT_TRUE(eventually([&] {
      std::vector<CInterfacePtr<IChannel>> channels;
      server->getChannels(&channels);
      for (const CInterfacePtr<IChannel>& candidate : channels) {
        tChannelType type = kChannelBroadcast;
        candidate->getChannelType(&type);
        if (type == kChannelStream) served = candidate;
      }
      return bool(served);
    }));
    CInterfacePtr<IUserInfo> ann;
    ASSERT_EQ(0, comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo, reinterpret_cast<void**>(&ann)));
    ann->setLoginName(CXString("ann"));
    ann->setLoggedIn(0);
    CInterfacePtr<ISessionContext> context;
    ASSERT_EQ(1, server->createSessionContext(ann, &context));
    int id = 0;
    ASSERT_EQ(1, server->addTarget(served, &sink, context, 0, &id));
    CInterfacePtr<ITarget> remote;
    ASSERT_EQ(1, newTarget(id, channel, nullptr, client.manager, &remote));

    CInterfacePtr<ISetProgress> progressClient;
    CInterfacePtr<IMessageSink> progressSink;
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CProgressClient, IID_ISetProgress,
                                                               reinterpret_cast<void**>(&progressClient)));
    ASSERT_EQ(kcomSuccess, progressClient->setIProgress(&local));
    ASSERT_EQ(kcomSuccess, progressClient->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&progressSink)));
    tPackRef reply;
    ASSERT_EQ(kcomSuccess, remote->sendAndWait_longTask(1, nullptr, progressSink, &reply, nullptr, kCallMs));
  }

  tRecordingProgress local;
  tReportingSink sink;
  tManagerRef server;
  tManagerRef client;
};

TEST_F(ProgressAcrossTheWire, ValuesGoOutAtMostOnceASecondExceptZeroAndTheMaximum) {
  sink.operation = [](IProgress* progress) {
    progress->init(CXString("Copying"), 1, 0);
    progress->setMaxValue(1000);
    for (unsigned long long value = 1; value <= 1000; ++value) progress->setValue(value);
    progress->setValue(0);
    advance(1.5);
    progress->setValue(10);
    advance(1.5);
    progress->addValue(5);
    progress->setString(CXString("Done"));
  };
  runOperation();
  const std::vector<std::string> expected = {"init Copying 10", "max 1000", "1", "1000", "0", "10", "15",
                                             "text Done"};
  EXPECT_TRUE(eventually([&] { return local.calls().size() >= expected.size(); }));
  EXPECT_EQ(expected, local.calls());
}

TEST_F(ProgressAcrossTheWire, AClientsCancelReachesTheServersProgress) {
  local.cancelled = 1;
  std::vector<int> seen;
  sink.operation = [&](IProgress* progress) {
    int canceled = 0;
    progress->getCanceled(&canceled);
    seen.push_back(canceled);
    progress->setString(CXString("Working"));
    eventually([&] {
      progress->getCanceled(&canceled);
      return canceled == 1;
    });
    seen.push_back(canceled);
    progress->getCanceled(&canceled);
    seen.push_back(canceled);
  };
  runOperation();
  EXPECT_EQ((std::vector<int>{0, 1, 1}), seen);
}

TEST_F(ProgressAcrossTheWire, MisusesAreRefusedWithTheirErrors) {
  CInterfacePtr<IMessageSink> progressClient;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CProgressClient, IID_IMessageSink,
                                                             reinterpret_cast<void**>(&progressClient)));
  tPackRef none;
  CInterfacePtr<IUnknown> noObject;
  EXPECT_EQ(kcomFailure, progressClient->handleMessage(nullptr, 7, nullptr, nullptr, &none, &noObject));
  EXPECT_EQ(9u, takeErrorDetails().number);

  CInterfacePtr<IMessageClient> progressServer;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CProgressServer, IID_IMessageClient,
                                                             reinterpret_cast<void**>(&progressServer)));
  EXPECT_EQ(kcomFailure, progressServer->init(nullptr));
  EXPECT_EQ(10u, takeErrorDetails().number);
  tManagerRef manager = clientManager(false);
  tManagedConnection connection(manager.manager);
  CInterfacePtr<ITarget> target;
  ASSERT_EQ(1, newTarget(5, connection.channel, nullptr, manager.manager, &target));
  EXPECT_EQ(kcomSuccess, progressServer->init(target));
  EXPECT_EQ(kcomFailure, progressServer->init(target));
  EXPECT_EQ(5u, takeErrorDetails().number);
  target = nullptr;
  progressServer = nullptr;
  manager->shutDown(1000);
}

}  // namespace

// A client sink's target for the tests of server objects: it records what
// it is sent without waiting, as codes and copies of the packs, and answers
// whether it is connected as the test says. Senders may call it from
// several threads.

#ifndef VELMORACOMPONENTS_TESTS_RECORDING_TARGET_H
#define VELMORACOMPONENTS_TESTS_RECORDING_TARGET_H

#include <mutex>
#include <vector>

#include "CInterfacePtr.h"
#include "IPack.h"
#include "ITarget.h"
#include "SessionFakes.h"

class RecordingTarget final : public CStackCounted<ITarget> {
 public:
  RecordingTarget() : CStackCounted(IID_ITarget) {}
  tResultCode sendAndWait(unsigned, IPack*, IMessageSink*, IPack**, ITarget**, unsigned) override { return kcomFailure; }
  tResultCode sendAndWait_longTask(unsigned, IPack*, IMessageSink*, IPack**, ITarget**,
                                   unsigned) override { return kcomFailure; }
  tResultCode sendAndForget(unsigned code, IPack* data, IMessageSink*) override {
    CInterfacePtr<IPack> copy;
    if (data && data->createCopy(&copy) != kcomSuccess) return kcomFailure;
    const std::lock_guard<std::mutex> guard(m_mutex);
    codes.push_back(code);
    packs.push_back(copy);
    return kcomSuccess;
  }
  tResultCode sendForceQuit() override { return kcomFailure; }
  tResultCode isConnected(int* answer) override {
    *answer = connected ? 1 : 0;
    return kcomSuccess;
  }
  tResultCode getConnectionManager(IConnectionManager**) override { return kcomFailure; }
  tResultCode getPeerTargetID(int*) override { return kcomFailure; }
  tResultCode getAddressString(CXString*) override { return kcomFailure; }
  tResultCode getHostAddressString(CXString*) override { return kcomFailure; }

  // The codes received so far.
  std::vector<unsigned> received() {
    const std::lock_guard<std::mutex> guard(m_mutex);
    return codes;
  }

  std::vector<unsigned> codes;
  std::vector<CInterfacePtr<IPack>> packs;
  bool connected = true;

 private:
  std::mutex m_mutex;
};

#endif  // VELMORACOMPONENTS_TESTS_RECORDING_TARGET_H

// Event sources and listeners that the tests of the notification pattern
// share: an owner class with instance and class-wide channels, a component
// that offers IUpdateSource, and a plain listener that records its events.

#ifndef VELMORACLASSES_TESTS_LISTENER_TEST_SUPPORT_H
#define VELMORACLASSES_TESTS_LISTENER_TEST_SUPPORT_H

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "ClosingListener.h"
#include "TestUnknown.h"
#include "UpdateSourceUserManagement.h"

// An owner class as the class library writes them: a closing and a
// user-management channel per instance, and a class-wide closing channel
// that hears every instance.
class CTestOwner : public CUpdateSourceBase {
 public:
  CTestOwner() : CObjectHeap("TestOwner") {}

  void reset() override {}
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener) override {
    return CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener);
  }
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override {
    return CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
  }
  static int registerStaticUpdateInterface(const _GUID& iid, IUnknown* listener) {
    return CUpdateSource::_registerUpdateInterface(nullptr, g_StaticUpdateSourceList, iid, listener);
  }
  static int unregisterStaticUpdateInterface(const _GUID& iid, IUnknown* listener) {
    return CUpdateSource::_unregisterUpdateInterface(nullptr, g_StaticUpdateSourceList, iid, listener);
  }

  // Fires hasClosed on the instance's channel, then on the class-wide one.
  void close(int32 catalog) {
    m_closing.notifyHasClosed(this, catalog);
    g_updateSourceClosing.notifyHasClosed(this, catalog);
  }

  CUpdateSourceClosing<CTestOwner> m_closing;
  CUpdateSourceUserManagement<CTestOwner> m_userManagement;

  static long long g_UpdateSourceList[];
  static long long g_StaticUpdateSourceList[];
  static CUpdateSourceClosing<CTestOwner> g_updateSourceClosing;
};

// A component with one closing channel; its unregistration can be made to
// fail, as a source that keeps the listener would.
class CTestComponentSource : public CTestCounted<IUpdateSource> {
 public:
  CTestComponentSource() : CTestCounted(IID_IUpdateSource) {}
  ~CTestComponentSource() override = default;

  tResultCode registerUpdateInterface(const _GUID& iid, IUnknown* listener) override {
    return comResultOf(iid == IID_IClosingListener && closing.registerUpdateInterface(listener));
  }
  tResultCode unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override {
    if (failUnregistration) return kcomFailure;
    if (iid == IID_IClosingListener) closing.unregisterUpdateInterface(listener);
    return kcomSuccess;
  }
  // References beyond the owner's.
  u32 held() const { return count() - 1; }

  CUpdateSourceClosing<CTestComponentSource> closing;
  bool failUnregistration = false;

 private:
  void released(u32) override {}
};

// What the listeners of a test saw, in order.
typedef std::vector<std::string> tEventLog;

// A plain IClosingListener that logs "<name> <catalog>" for each event,
// answers `result`, then runs `onEvent`.
class CLoggingClosingListener : public CTestCounted<IClosingListener> {
 public:
  CLoggingClosingListener(std::string name, tEventLog* log)
      : CTestCounted(IID_IClosingListener), m_name(std::move(name)), m_log(log) {}
  ~CLoggingClosingListener() override = default;

  tResultCode hasClosed(long long source, int32 catalog) override {
    lastSource = source;
    if (m_log) m_log->push_back(m_name + " " + std::to_string(catalog));
    ++events;
    if (onEvent) onEvent();
    return result;
  }
  u32 held() const { return count() - 1; }

  tResultCode result = kcomSuccess;
  std::function<void()> onEvent;
  std::atomic<long long> lastSource{0};
  std::atomic<int> events{0};

 private:
  void released(u32) override {}

  std::string m_name;
  tEventLog* m_log;
};

#endif  // VELMORACLASSES_TESTS_LISTENER_TEST_SUPPORT_H

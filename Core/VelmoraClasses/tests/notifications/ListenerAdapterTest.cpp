// Listener value classes and their adapters: initialisation, callbacks, the
// three kinds of source, unregistration, and the adapter's hold on its
// owner.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "notifications/ListenerTestSupport.h"
#include "TestPaths.h"
#include "ThreadTestSupport.h"
#include "UserManagementListener.h"

namespace {

// A closing listener without an owner heap that logs "closed <catalog>".
class CClosingRecorder : public CClosingListener {
 public:
  explicit CClosingRecorder(tEventLog* log) : m_log(log) {}
  int hasClosed(long long, int32 catalog) override {
    m_log->push_back("closed " + std::to_string(catalog));
    return 1;
  }

 private:
  tEventLog* m_log;
};

// An owner as the class library writes them: its listener value classes
// guard its lifetime through its heap, and it lets go of its sources when
// asked to clear its children.
class CWatcher : public virtual CObjectHeap, private CClosingListener, private CUserManagementListener {
 public:
  explicit CWatcher(tEventLog* log) : CObjectHeap("Watcher"), m_log(log) {
    CClosingListener::initialize(this);
    CUserManagementListener::initialize(this);
  }

  CClosingListener& closing() { return *this; }
  CUserManagementListener& users() { return *this; }

  void reset() override {}
  void clearChildren() override {
    m_log->push_back("clear");
    CClosingListener::unregisterAll();
    CUserManagementListener::unregisterAll();
  }
  void OnFinalRelease() override {
    m_log->push_back("final");
    CObjectHeap::OnFinalRelease();
  }

  // Run by hasClosed after logging.
  std::function<void()> onClosed;

 private:
  int hasClosed(long long, int32 catalog) override {
    m_log->push_back("closed " + std::to_string(catalog));
    if (onClosed) onClosed();
    return 1;
  }
  int roleRenamed(long long, const CXString& oldRole, const CXString& newRole) override {
    m_log->push_back(std::string("renamed ") + oldRole.getCharBuf() + " " + newRole.getCharBuf());
    return 1;
  }
  int roleDeleted(long long, const CXString& role) override {
    m_log->push_back(std::string("deleted ") + role.getCharBuf());
    return 1;
  }

  tEventLog* m_log;
};

void logClosedByCallback(void* context, long long, int32 catalog) {
  static_cast<tEventLog*>(context)->push_back("callback " + std::to_string(catalog));
}

TEST(ListenerAdapter, InitializeOnceAndOnlyBeforeTheAdapterExists) {
  tEventLog log;
  CWatcher* const watcher = new CWatcher(&log);
  EXPECT_EQ(0, watcher->closing().initialize(watcher));
  watcher->Release();
  EXPECT_EQ((tEventLog{"final"}), log);

  // Registered first, the listener keeps running without an owner heap.
  log.clear();
  CTestComponentSource source;
  CClosingRecorder recorder(&log);
  ASSERT_EQ(1, recorder.registerTo(&source));
  CTestOwner* const heap = new CTestOwner;
  EXPECT_EQ(0, recorder.initialize(heap));
  source.closing.notifyHasClosed(&source, 4);
  EXPECT_EQ((tEventLog{"closed 4"}), log);
  heap->Release();
  EXPECT_EQ(1, recorder.unregisterAll());
}

TEST(ListenerAdapter, CallbacksSetBeforeTheFirstRegistrationReplaceTheEventOperations) {
  tEventLog log;
  CTestComponentSource source;
  CClosingRecorder early(&log), late(&log);
  ASSERT_EQ(1, early.setCallbacks(&log, {&logClosedByCallback}));
  ASSERT_EQ(1, early.registerTo(&source));
  ASSERT_EQ(1, late.registerTo(&source));
  EXPECT_EQ(1, late.setCallbacks(&log, {&logClosedByCallback}));  // too late: changes nothing
  source.closing.notifyHasClosed(&source, 2);
  EXPECT_EQ((tEventLog{"callback 2", "closed 2"}), log);
}

// One kind of source: how to register with it, unregister from it, fire
// it, and count its listeners.
struct tSourceKind {
  const char* name;
  std::function<int(CClosingListener&)> registerTo;
  std::function<int(CClosingListener&)> unregisterFrom;
  std::function<void()> fire;
  std::function<int()> count;
};

TEST(ListenerAdapter, RegistersWithEachKindOfSourceOnceAndGivesItsReferencesBack) {
  CTestComponentSource component;
  CTestOwner* const object = new CTestOwner;
  const tSourceKind kinds[] = {
      {"component", [&](CClosingListener& l) { return l.registerTo(static_cast<IUnknown*>(&component)); },
       [&](CClosingListener& l) { return l.unregisterFrom(static_cast<IUnknown*>(&component)); },
       [&] { component.closing.notifyHasClosed(&component, 1); },
       [&] { return component.closing.countUpdateInterfaces(); }},
      {"object", [&](CClosingListener& l) { return l.registerTo(static_cast<CUpdateSourceBase*>(object)); },
       [&](CClosingListener& l) { return l.unregisterFrom(static_cast<CUpdateSourceBase*>(object)); },
       [&] { object->close(1); }, [&] { return object->m_closing.countUpdateInterfaces(); }},
      {"functions",
       [](CClosingListener& l) {
         return l.registerTo(&CTestOwner::registerStaticUpdateInterface, &CTestOwner::unregisterStaticUpdateInterface);
       },
       [](CClosingListener& l) { return l.unregisterFrom(&CTestOwner::unregisterStaticUpdateInterface); },
       [&] { object->close(1); }, [] { return CTestOwner::g_updateSourceClosing.countUpdateInterfaces(); }},
  };
  for (const tSourceKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    tEventLog log;
    CWatcher* const watcher = new CWatcher(&log);
    ASSERT_EQ(1, kind.registerTo(watcher->closing()));
    EXPECT_EQ(1, kind.registerTo(watcher->closing()));  // once only
    EXPECT_EQ(1, kind.count());
    kind.fire();
    EXPECT_EQ((tEventLog{"closed 1"}), log);

    EXPECT_EQ(1, kind.unregisterFrom(watcher->closing()));
    EXPECT_EQ(0, kind.count());
    kind.fire();
    // The last source gone, the owner is no longer held: its release
    // finalises it at once.
    watcher->Release();
    EXPECT_EQ((tEventLog{"closed 1", "final"}), log);
  }
  EXPECT_EQ(0u, component.held());
  object->Release();
}

TEST(ListenerAdapter, UnregisteringFromWhatWasNeverRegisteredSucceeds) {
  tEventLog log;
  CTestComponentSource source, other;
  CTestUnknown plain;
  CClosingRecorder recorder(&log);
  EXPECT_EQ(1, recorder.unregisterAll());  // no adapter yet
  EXPECT_EQ(1, recorder.unregisterFrom(static_cast<IUnknown*>(&source)));
  EXPECT_EQ(0, recorder.registerTo(&plain));  // no IUpdateSource
  ASSERT_EQ(1, recorder.registerTo(&source));
  EXPECT_EQ(0, recorder.unregisterFrom(&plain));
  EXPECT_EQ(1, recorder.unregisterFrom(static_cast<IUnknown*>(&other)));
  EXPECT_EQ(1, recorder.unregisterFrom(&CTestOwner::unregisterStaticUpdateInterface));
  EXPECT_EQ(1, source.closing.countUpdateInterfaces());
  EXPECT_EQ(0u, plain.held());
  EXPECT_EQ(0u, other.held());
}

TEST(ListenerAdapter, AnEventSnapshottedBeforeTheLastUnregistrationIsDropped) {
  tEventLog log;
  CTestComponentSource source;
  CWatcher* const watcher = new CWatcher(&log);
  // A, earlier in the channel, unregisters the watcher during the event
  // that the watcher's adapter is still to receive from the snapshot.
  CLoggingClosingListener a("A", &log);
  a.onEvent = [&] { watcher->closing().unregisterFrom(static_cast<IUnknown*>(&source)); };
  source.closing.registerUpdateInterface(&a);
  ASSERT_EQ(1, watcher->closing().registerTo(&source));
  source.closing.notifyHasClosed(&source, 6);
  EXPECT_EQ((tEventLog{"A 6"}), log);
  watcher->Release();
  EXPECT_EQ((tEventLog{"A 6", "final"}), log);
  source.closing.unregisterUpdateInterface(&a);
}

TEST(ListenerAdapter, AnOwnerReleasedDuringAnEventIsFinalisedWhenTheEventEnds) {
  // The owner's last ordinary reference goes while it listens to two
  // sources: it clears its children, unregistering everywhere, and the
  // delivery's child reference keeps it until its callback returns.
  tEventLog log;
  CTestComponentSource component;
  CTestOwner* const object = new CTestOwner;
  CWatcher* const watcher = new CWatcher(&log);
  ASSERT_EQ(1, watcher->closing().registerTo(&component));
  ASSERT_EQ(1, watcher->users().registerTo(static_cast<CUpdateSourceBase*>(object)));
  watcher->onClosed = [&] {
    watcher->Release();
    log.push_back("released");
  };
  component.closing.notifyHasClosed(&component, 8);
  EXPECT_EQ((tEventLog{"closed 8", "clear", "released", "final"}), log);
  EXPECT_EQ(0, component.closing.countUpdateInterfaces());
  EXPECT_EQ(0, object->m_userManagement.countUpdateInterfaces());
  EXPECT_EQ(0u, component.held());
  object->Release();
}

// A source object that logs "source final" when its last reference goes.
class CFinalLoggingOwner : public CTestOwner {
 public:
  explicit CFinalLoggingOwner(tEventLog* log) : CObjectHeap("FinalLoggingOwner"), m_log(log) {}
  void OnFinalRelease() override {
    m_log->push_back("source final");
    CTestOwner::OnFinalRelease();
  }

 private:
  tEventLog* m_log;
};

TEST(ListenerAdapter, UnregisterAllStopsAtAFailingSourceGivesEveryReferenceBackAndLetsTheOwnerGo) {
  tEventLog log;
  CTestComponentSource failing;
  failing.failUnregistration = true;
  CTestOwner* const object = new CFinalLoggingOwner(&log);
  CWatcher* const watcher = new CWatcher(&log);
  ASSERT_EQ(1, watcher->closing().registerTo(&failing));
  ASSERT_EQ(1, watcher->closing().registerTo(static_cast<CUpdateSourceBase*>(object)));
  EXPECT_EQ(0, watcher->closing().unregisterAll());
  // The object's walk was skipped: its channel keeps the listener, whose
  // events now reach nothing, since the owner has been let go.
  EXPECT_EQ(1, object->m_closing.countUpdateInterfaces());
  object->close(3);
  failing.closing.notifyHasClosed(&failing, 3);
  EXPECT_EQ(tEventLog{}, log);
  // Nothing is remembered any more: unregistering succeeds without asking.
  EXPECT_EQ(1, watcher->closing().unregisterFrom(static_cast<CUpdateSourceBase*>(object)));
  watcher->Release();
  EXPECT_EQ((tEventLog{"final"}), log);
  // The failing source and the skipped one got the adapter's references
  // back: the test's own reference on the object is its last.
  EXPECT_EQ(0u, failing.held());
  object->Release();
  EXPECT_EQ((tEventLog{"final", "source final"}), log);
}

TEST(ListenerAdapter, AnOwnerWithoutHeapDestroyedWhileASourceKeepsItsAdapterHearsNothingLate) {
  tEventLog log;
  CTestComponentSource failing;
  failing.failUnregistration = true;
  CClosingRecorder* const recorder = new CClosingRecorder(&log);
  ASSERT_EQ(1, recorder->registerTo(&failing));
  delete recorder;
  EXPECT_EQ(1, failing.closing.countUpdateInterfaces());
  failing.closing.notifyHasClosed(&failing, 5);  // reaches the adapter, not the destroyed recorder
  EXPECT_EQ(tEventLog{}, log);
}

TEST(ListenerAdapter, RoleRenamesAndDeletionsReachTheirOwnOperations) {
  tEventLog log;
  CTestOwner* const object = new CTestOwner;
  CWatcher* const watcher = new CWatcher(&log);
  ASSERT_EQ(1, watcher->users().registerTo(static_cast<CUpdateSourceBase*>(object)));
  object->m_userManagement.notifyRoleRenamed(object, CXString("editors"), CXString("authors"));
  object->m_userManagement.notifyRoleDeleted(object, CXString("guests"));
  EXPECT_EQ((tEventLog{"renamed editors authors", "deleted guests"}), log);
  watcher->Release();
  object->Release();
}

// An owner that counts its events and its finalisations, from any thread.
class CCountingWatcher : public virtual CObjectHeap, private CClosingListener {
 public:
  CCountingWatcher() : CObjectHeap("CountingWatcher") { initialize(this); }

  CClosingListener& closing() { return *this; }
  void reset() override {}
  void clearChildren() override { unregisterAll(); }
  void OnFinalRelease() override {
    ++finalised;
    CObjectHeap::OnFinalRelease();
  }

  static inline std::atomic<int> events{0};
  static inline std::atomic<int> finalised{0};

 private:
  int hasClosed(long long, int32) override {
    ++events;
    return 1;
  }
};

TEST(ListenerAdapter, OwnersReleasedWhileOtherThreadsDeliverAreFinalisedOnceAfterTheirEvents) {
  // Each round an owner registers and lets go of its last reference while
  // two threads fire; a delivery under way keeps it until its event ends.
  // On a busy machine the firing threads may start late: the rounds go on
  // until some owner has heard an event.
  constexpr int kRounds = 300, kMostRounds = 300000;
  CTestComponentSource source;
  CCountingWatcher::finalised = 0;
  CCountingWatcher::events = 0;
  std::atomic<bool> done{false};
  std::vector<std::thread> firing;
  for (int t = 0; t < 2; ++t) {
    firing.emplace_back([&] {
      while (!done) source.closing.notifyHasClosed(&source, 1);
    });
  }
  int rounds = 0;
  for (; rounds < kRounds || (CCountingWatcher::events == 0 && rounds < kMostRounds); ++rounds) {
    CCountingWatcher* const watcher = new CCountingWatcher;
    ASSERT_EQ(1, watcher->closing().registerTo(&source));
    if (rounds % 2) std::this_thread::yield();
    watcher->Release();
  }
  EXPECT_TRUE(eventually([rounds] { return CCountingWatcher::finalised == rounds; }));
  done = true;
  for (auto& thread : firing) thread.join();
  EXPECT_EQ(rounds, CCountingWatcher::finalised);
  EXPECT_GT(CCountingWatcher::events, 0);
  EXPECT_EQ(0, source.closing.countUpdateInterfaces());
  EXPECT_EQ(0u, source.held());
}

TEST(ListenerAdapter, LiveAdaptersKeepTheLibraryLoaded) {
  void* const library = dlopen(VELMORA_CLASSES_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(nullptr, library);
  auto* const canUnloadNow = reinterpret_cast<tResultCode (*)()>(dlsym(library, "DllCanUnloadNow"));
  ASSERT_NE(nullptr, canUnloadNow);
  EXPECT_EQ(0, canUnloadNow());
  {
    tEventLog log;
    CClosingRecorder recorder(&log);
    ASSERT_EQ(1, recorder.setCallbacks(&log, {&logClosedByCallback}));
    EXPECT_EQ(1, canUnloadNow());
  }
  EXPECT_EQ(0, canUnloadNow());
  dlclose(library);
}

}  // namespace

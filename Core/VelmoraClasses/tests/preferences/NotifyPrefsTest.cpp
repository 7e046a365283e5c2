// Preference-change listeners registered with a session's options store (the
// server double's, which keeps the listeners and tells them of changes),
// and the session's own listener: what it subscribes to and how the changes
// it hears reach its preference cache. Each case starts the library, so
// each runs in a child process of its own.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "CNotifyPrefs.h"
#include "CPrefs.h"
#include "CUtils.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IRef.h"
#include "support/PackObjects.h"
#include "session/SessionTestSupport.h"
#include "TestStrings.h"

namespace {

constexpr char kClerk[] = "U:{5A0C61B0-1E2D-4F3A-9B8C-7D6E5F4A3B2C}:clerk";
// The tests read the value of 'DACl' as the session mirrors it under this key, which shows whether
// a change has reached the session's cache.
constexpr char kMirrorKey[] = "{DF77F946-E1DA-47f0-870D-2E59AA8B49E7}";

// Records the changes it hears, "<changed> under <listened>".
class RecordingListener : public CNotifyPrefs {
 public:
  int preferencesChanged(const CXString& changedPath, const CXString& listenerPath) override {
    heard.push_back(utf8Of(changedPath) + " under " + utf8Of(listenerPath));
    return 1;
  }

  std::vector<std::string> heard;
};

// A counted context.
class CountedContext : public IRef {
 public:
  // The object lives on the stack, so counting is all that happens here: reaching 0 deletes
  // nothing. It starts at 1 for the test's own hold on it.
  void AddRef() override { ++count; }
  void Release() override { --count; }

  std::atomic<int> count{1};
};

struct RemoteSession {
  RemoteSession() { session = remoteSession(&userInfo, &server); }

  StartedLibrary library;
  RecordingUserInfo userInfo;
  ServerDouble server;
  // Declared last so that it is released first, while the server and the user information it was
  // created with still exist.
  CInterfacePtr<CVelmoraSession> session;
};

TEST(NotifyPrefs, AListenerIsRegisteredOnlyWithASession) {
  inChildProcess([] {
    RemoteSession remote;
    RecordingListener listener;
    EXPECT_EQ(0, listener.addPreferencesChangeListenerPath(CXString("/SSET")));
    // Registering with no session reports success but leaves the listener unregistered, so the
    // return value alone does not tell whether paths can be added.
    EXPECT_EQ(1, listener.registerTo(nullptr));
    EXPECT_EQ(0, listener.isRegistered());
    EXPECT_EQ(0, listener.addPreferencesChangeListenerPath(CXString("/SSET")));
    EXPECT_EQ(0, listener.unregister());
    // None of these calls may reach the store, whose event list stays empty.
    EXPECT_EQ(std::vector<std::string>{}, remote.server.options.events);
  });
}

TEST(NotifyPrefs, AChangeUnderASubscribedPathReachesTheOverrideUntilUnregistered) {
  inChildProcess([] {
    RemoteSession remote;
    RecordingListener listener;
    ASSERT_EQ(1, listener.registerTo(remote.session));
    EXPECT_EQ(1, listener.isRegistered());
    EXPECT_EQ(0, listener.registerTo(remote.session)) << "registered once";
    CInterfacePtr<CVelmoraSession> source;
    ASSERT_EQ(1, listener.getRegistrationSource(&source));
    EXPECT_EQ(static_cast<CVelmoraSession*>(remote.session), static_cast<CVelmoraSession*>(source));

    // Of two subscribed paths one is removed again. Both changes below are answered with success,
    // but just the one under "/SSET" is heard, together with the subscribed path it fell under.
    EXPECT_EQ(1, listener.addPreferencesChangeListenerPath(CXString("/SSET")));
    EXPECT_EQ(1, listener.addPreferencesChangeListenerPath(CXString("/USRS")));
    EXPECT_EQ(1, listener.removePreferencesChangeListenerPath(CXString("/USRS")));
    EXPECT_EQ(kcomSuccess, remote.server.options.notify(CXString("/SSET/AHST")));
    EXPECT_EQ(kcomSuccess, remote.server.options.notify(CXString("/USRS/x")));
    EXPECT_EQ(std::vector<std::string>{"/SSET/AHST under /SSET"}, listener.heard);

    // The first call ends the registration and a second one has nothing to end, so it returns 0
    // and adds no event.
    EXPECT_EQ(1, listener.unregister());
    EXPECT_EQ(0, listener.unregister());
    // Gives back the reference from the earlier call before the variable is used as an output
    // again.
    source = nullptr;
    EXPECT_EQ(0, listener.getRegistrationSource(&source));
    remote.server.options.notify(CXString("/SSET"));
    // The count is still 1, so the last change was not delivered even though it hit the formerly
    // subscribed path itself.
    EXPECT_EQ(1u, listener.heard.size());
    // Leaving the store is one "unlisten all" event and not one per path.
    EXPECT_EQ((std::vector<std::string>{"listen /SSET", "listen /USRS", "unlisten /USRS", "unlisten all"}),
              remote.server.options.events);
  });
}

TEST(NotifyPrefs, AListenerWithoutOverrideHearsSilently) {
  inChildProcess([] {
    RemoteSession remote;
    // Neither an override nor a callback is supplied, so the change ends in the base class, which
    // must still answer the store with success.
    CNotifyPrefs listener;
    ASSERT_EQ(1, listener.registerTo(remote.session));
    ASSERT_EQ(1, listener.addPreferencesChangeListenerPath(CXString("/SSET")));
    EXPECT_EQ(kcomSuccess, remote.server.options.notify(CXString("/SSET")));
  });
}

TEST(NotifyPrefs, ACountedContextLivesAsLongAsTheListener) {
  inChildProcess([] {
    RemoteSession remote;
    CountedContext context;
    std::vector<std::string> heard;
    // The callback captures nothing and reaches `heard` through this static pointer.
    static std::vector<std::string>* sink = nullptr;
    sink = &heard;
    {
      CNotifyPrefs listener;
      ASSERT_EQ(1, listener.registerTo(remote.session, &context, [](void* given, const CXString& changed,
                                                                   const CXString&) {
        sink->push_back(utf8Of(changed) + (given ? " with context" : ""));
      }));
      // Registering takes one reference, from 1 to 2. It belongs to the listener and not to the
      // registration, so it outlasts unregister and is given back when the listener is destroyed.
      EXPECT_EQ(2, context.count);
      listener.addPreferencesChangeListenerPath(CXString("/SSET"));
      remote.server.options.notify(CXString("/SSET"));
      EXPECT_EQ(1, listener.unregister());
      EXPECT_EQ(2, context.count) << "unregistering keeps it";
    }
    EXPECT_EQ(1, context.count);
    EXPECT_EQ(std::vector<std::string>{"/SSET with context"}, heard);
  });
}

// The session was reset, so the listener cannot leave the store, which
// keeps its adapter: a change reported after the listener is gone reaches
// nothing and is still answered.
TEST(NotifyPrefs, AChangeAfterTheListenerIsGoneReachesNothing) {
  inChildProcess([] {
    RemoteSession remote;
    // Allocated by hand so that it can be deleted in the middle of the test, while the store still
    // exists and can report a change.
    auto* const listener = new RecordingListener;
    ASSERT_EQ(1, listener->registerTo(remote.session));
    listener->addPreferencesChangeListenerPath(CXString("/SSET"));
    // The reset has to come before the delete: with the session still in place, the listener could
    // leave the store as it is destroyed and this situation would not arise.
    remote.session->reset();
    delete listener;
    EXPECT_EQ(kcomSuccess, remote.server.options.notify(CXString("/SSET/AHST")));
  });
}

// A started library whose product is `name` (shows a user interface when
// `hasUI`), and a remote session over a store holding the clerk's
// application options with 'DACl' 3.
struct ListeningSession {
  ListeningSession(const char* name, bool hasUI) {
    tProductInfo info = {};
    // The structure starts zeroed and the copy stops one short of the array's size, so a long name
    // is cut but still ends with a null.
    std::strncpy(info.productName, name, sizeof info.productName - 1);
    info.hasUI = hasUI ? 1 : 0;
    // The product is set before the session is created, because it decides how the session treats
    // the changes it hears.
    updSetInfo(&info);
    CInterfacePtr<IPack> application = newRec();
    application->putLong("DACl"_4cc, 3);
    server.options.tree = newRec();
    CUtils::getUserOptionsPath(CXString(kClerk), &userPath);
    CUtils::getApplicationOptionsPath(CXString(kClerk), 1, &applicationPath);
    // The store has to hold the options before the session is created. A constructor cannot use
    // ASSERT, so EXPECT reports a failure here.
    EXPECT_EQ(1, CUtils::setOptionsPackByPath(server.options.tree, applicationPath, application));
    session = remoteSession(&userInfo, &server);
  }

  // The store's 'DACl' becomes `value` and the store reports the change.
  void changeDACl(int value) {
    CInterfacePtr<IPack> application;
    ASSERT_EQ(1, CUtils::getOptionsPackByPath(server.options.tree, applicationPath, &application));
    application->putLong("DACl"_4cc, value);
    ASSERT_EQ(1, CUtils::setOptionsPackByPath(server.options.tree, applicationPath, application));
    // Cleared after the new value is stored and before the change is reported, so whatever the
    // tests find in `events` was caused by the notification or by what they do afterwards.
    server.options.events.clear();
    // This path lies below the user's path, which is the one the session subscribed to.
    EXPECT_EQ(kcomSuccess, server.options.notify(applicationPath));
  }

  StartedLibrary library;
  RecordingUserInfo userInfo;
  ServerDouble server;
  CXString userPath;
  CXString applicationPath;
  CInterfacePtr<CVelmoraSession> session;
};

// A new CPrefs on each call reads the current value. The default of 0 is a number the tests never
// store, so a missing value cannot be taken for 3 or 8.
u32 mirrored() { return CPrefs().getPrefInteger(kMirrorKey, 0); }

TEST(SessionListener, ASessionListensToTheSharedSetsAndItsUsersOptions) {
  inChildProcess([] {
    ListeningSession listening("VelmoraClassesTest", false);
    ASSERT_TRUE(listening.session);
    EXPECT_EQ((std::vector<std::string>{"listen /SSET", "listen " + utf8Of(listening.userPath)}),
              listening.server.options.events);
    listening.server.options.events.clear();
    // Drops the last reference to the session, whose listener then leaves the store in one step.
    listening.session = nullptr;
    EXPECT_EQ(std::vector<std::string>{"unlisten all"}, listening.server.options.events);
  });
}

TEST(SessionListener, WithoutAUserInterfaceAChangeWaitsForTheNextRead) {
  for (const char* product : {"VelmoraClassesTest", "VelmoraTool"}) {
    inChildProcess([product] {
      // "VelmoraTool" does report a user interface and still waits like the product without one,
      // so `hasUI` alone does not decide. Compare "Velmora" in the next test, which reloads at
      // once.
      const bool hasUI = std::strcmp(product, "VelmoraTool") == 0;
      ListeningSession listening(product, hasUI);
      CInterfacePtr<IPack> root;
      // The first read fills the session's cache and mirrors the stored 3, giving the test a known
      // old value to compare with.
      ASSERT_EQ(1, listening.session->getOptionsPack(CXString("/"), &root));
      EXPECT_EQ(3u, mirrored());
      listening.changeDACl(8);
      // The notification loads nothing and the mirror keeps its 3. The session merely has to
      // remember that the path is out of date.
      EXPECT_EQ(std::vector<std::string>{}, listening.server.options.events) << product;
      EXPECT_EQ(3u, mirrored()) << product;
      // The next read fetches the changed path alone and not the whole tree, and this also brings
      // the mirror from 3 to 8.
      ASSERT_EQ(1, listening.session->getOptionsPack(CXString("/"), &root));
      EXPECT_EQ(std::vector<std::string>{"load " + utf8Of(listening.applicationPath)}, listening.server.options.events)
          << product;
      EXPECT_EQ(8u, mirrored()) << product;
    });
  }
}

TEST(SessionListener, WithAUserInterfaceAChangeIsReloadedAtOnce) {
  inChildProcess([] {
    ListeningSession listening("Velmora", true);
    CInterfacePtr<IPack> root;
    ASSERT_EQ(1, listening.session->getOptionsPack(CXString("/"), &root));
    // No read follows the change here, so the single load and the mirrored 8 come from the
    // notification itself.
    listening.changeDACl(8);
    EXPECT_EQ(std::vector<std::string>{"load " + utf8Of(listening.applicationPath)}, listening.server.options.events);
    EXPECT_EQ(8u, mirrored());
  });
}

}  // namespace

// The preference-change listeners of an options store (NotifyOptionsMgr.h):
// which registered paths hear a change, in which order, and what
// registering and removing leave behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CXString.h"
#include "SessionFakes.h"
#include "options/NotifyOptionsMgr.h"

namespace {

// Writes down "<changed> @ <registered>" for every call, into a log that
// several listeners may share.
class RecordingListener : public CStackCounted<INotifyPrefsChanged> {
 public:
  // The log is borrowed, so the vector has to outlive the listener. Listeners given the same
  // pointer append to it in the order they are called, which lets one vector show the order across
  // several of them.
  RecordingListener(const char* name, std::vector<std::string>* log)
      : CStackCounted(IID_INotifyPrefsChanged), m_name(name), m_log(log) {}
  tResultCode preferencesChanged(const CXString& changedPath, const CXString& listenerPath) override {
    // A listener named "a", registered at "/SSET" and told of "/SSET/RCVW", adds "a /SSET/RCVW @
    // /SSET".
    m_log->push_back(m_name + " " + changedPath.getUTF8String() + " @ " + listenerPath.getUTF8String());
    return kcomSuccess;
  }

 private:
  std::string m_name;
  std::vector<std::string>* m_log;
};

// A match needs one of the two paths to be a prefix of the other, compared character by character.
// "/SS" is a prefix of "/SSET", and "/SSETX" begins with it; "/SSE T" departs from it at the fifth
// character, so neither contains the other.
TEST(NotifyOptionsMgr, APathHearsEveryChangeRelatedByPrefixEitherWay) {
  struct Case {
    const char* changed;
    bool heard;
  };
  const Case cases[] = {
      {"/SSET", true},       {"/SSET/RCVW/[SNam]:[A]", true}, {"/SS", true},  // the registered path begins with it
      {"/SSETX", true},      // no separator is needed at the boundary
      {"/", true},           {"/USRS", false},                {"/SSE T", false},
      {"/sset", false},      // case matters
  };
  std::vector<std::string> log;
  RecordingListener listener("l", &log);
  CNotifyOptionsMgr registry;
  ASSERT_EQ(1, registry.addPreferencesChangeListener(CXString("/SSET"), &listener));
  for (const Case& c : cases) {
    // Emptied each round, so that the size counts the calls of this one change.
    log.clear();
    // Firing returns 1 even when no listener is told, as for "/USRS", so only the log shows
    // whether the change was heard.
    EXPECT_EQ(1, registry.firePreferencesChanged(CXString(c.changed), nullptr));
    EXPECT_EQ(c.heard ? 1u : 0u, log.size()) << c.changed;
  }
}

TEST(NotifyOptionsMgr, OneListenerOnTwoRelatedPathsIsToldTwiceInRegistrationOrder) {
  std::vector<std::string> log;
  RecordingListener first("a", &log);
  RecordingListener second("b", &log);
  CNotifyOptionsMgr registry;
  ASSERT_EQ(1, registry.addPreferencesChangeListener(CXString("/SSET"), &first));
  ASSERT_EQ(1, registry.addPreferencesChangeListener(CXString("/SSET/RCVW"), &first));
  ASSERT_EQ(1, registry.addPreferencesChangeListener(CXString("/SSET"), &second));
  // The calls are grouped by registered path, not by the sequence of the three registrations: both
  // listeners of "/SSET" come first, then "a" again for "/SSET/RCVW", although that was registered
  // before "b".
  registry.firePreferencesChanged(CXString("/SSET/RCVW/[SNam]:[A]"), nullptr);
  EXPECT_EQ((std::vector<std::string>{"a /SSET/RCVW/[SNam]:[A] @ /SSET", "b /SSET/RCVW/[SNam]:[A] @ /SSET",
                                      "a /SSET/RCVW/[SNam]:[A] @ /SSET/RCVW"}),
            log);
}

TEST(NotifyOptionsMgr, RegistrationsHoldTheListenerOnceAndRemovalsDropEmptyPaths) {
  std::vector<std::string> log;
  RecordingListener listener("l", &log);
  RecordingListener other("o", &log);
  CNotifyOptionsMgr registry;
  ASSERT_EQ(1, registry.addPreferencesChangeListener(CXString("/SSET/BacJ"), &listener));
  // Registering the same pair again succeeds but adds no second entry or reference, so the single
  // removal below is enough to let the listener go.
  ASSERT_EQ(1, registry.addPreferencesChangeListener(CXString("/SSET/BacJ"), &listener));
  EXPECT_EQ(1u, listener.held());
  // Removing from a path nobody registered is no fault; removing a listener
  // a registered path does not hold is.
  EXPECT_EQ(1, registry.removePreferencesChangeListener(CXString("/USRS"), &listener));
  // The refused removal leaves the registered listener in place, and the next one still finds it.
  EXPECT_EQ(0, registry.removePreferencesChangeListener(CXString("/SSET/BacJ"), &other));
  EXPECT_EQ(1, registry.removePreferencesChangeListener(CXString("/SSET/BacJ"), &listener));
  EXPECT_EQ(0, registry.hasListeners());
  EXPECT_EQ(0u, listener.held());
}

TEST(NotifyOptionsMgr, RemovingAllEntriesOfAListenerKeepsTheOthers) {
  std::vector<std::string> log;
  RecordingListener listener("l", &log);
  RecordingListener other("o", &log);
  CNotifyOptionsMgr registry;
  registry.addPreferencesChangeListener(CXString("/SSET/RCVW"), &listener);
  registry.addPreferencesChangeListener(CXString("/SSET/CTVW"), &listener);
  registry.addPreferencesChangeListener(CXString("/SSET/CTVW"), &other);
  // Both paths lose the listener in one call. "/SSET/RCVW" is left empty and disappears, while
  // "/SSET/CTVW" stays because the other listener holds it.
  EXPECT_EQ(1, registry.removeAllPreferencesChangeListenerEntries(&listener));
  EXPECT_EQ(0u, listener.held());
  EXPECT_EQ(0, registry.hasListenersForPath(CXString("/SSET/RCVW")));
  // No path "/SSET/C" was registered; the query answers by prefix, as firing does, and finds
  // "/SSET/CTVW".
  EXPECT_EQ(1, registry.hasListenersForPath(CXString("/SSET/C")));
  registry.firePreferencesChanged(CXString("/SSET"), nullptr);
  EXPECT_EQ((std::vector<std::string>{"o /SSET @ /SSET/CTVW"}), log);
}

}  // namespace

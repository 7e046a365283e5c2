// The progress of a URL session over a clock and a display of the test's
// own: when a display opens, how often a transfer polls and updates it, a
// cancel reported with success, quiet objects, a display that cannot be
// made, the system's own progress component, and the login hook.

#include "CURLProgress.h"

#include <gtest/gtest.h>

#include "TestErrors.h"
#include "URLProgressDoubles.h"
#include "updProductInfo.h"

namespace {

// The doubles read their time and display from globals, so each test starts at second 1000 with no
// display made, and its own display object is the one handed out. g_display is cleared at the end
// because the object it points to dies with the fixture.
class URLProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 1000.0;
    g_made = 0;
    g_display = &display;
  }
  void TearDown() override { g_display = nullptr; }

  CTestDisplay display;
};

TEST_F(URLProgressTest, ARequestWithoutASizeShowsADisplayOnlyAfterTwoSeconds) {
  CURLProgress progress(testClock, makeTestDisplay);
  ASSERT_FALSE(progress.isQuiet());
  EXPECT_EQ(1, progress.initProgress(kURLProgressCommand, CXString("host")));
  // 7 is neither answer the call can give, so finding 0 afterwards proves that the call wrote the
  // flag.
  int cancelled = 7;
  g_now += 1.9;
  EXPECT_EQ(1, progress.getProgressStatus(&cancelled));
  EXPECT_EQ(0, cancelled);
  EXPECT_EQ(0, g_made);
  EXPECT_EQ(1, progress.closeProgress());

  // Another request that takes longer.
  EXPECT_EQ(1, progress.initProgress(kURLProgressCommand, CXString("host")));
  // Exactly two seconds are enough: the count starts anew with this second request, and the 1.9
  // seconds of the first one do not carry over.
  g_now += 2.0;
  EXPECT_EQ(1, progress.getProgressStatus(&cancelled));
  EXPECT_EQ(1, g_made);
  EXPECT_EQ((std::vector<std::string>{"init 1 0", "string host"}), display.calls);
  // The first poll comes 0.1 seconds after the display opened, so opening it does not start the
  // one-second spacing between polls.
  g_now += 0.1;
  EXPECT_EQ(1, progress.getProgressStatus(&cancelled));
  EXPECT_EQ("poll", display.calls.back());
  EXPECT_EQ(1, g_made);
}

TEST_F(URLProgressTest, ATransferPollsAndUpdatesAtMostOnceASecond) {
  CURLProgress progress(testClock, makeTestDisplay);
  ASSERT_EQ(1, progress.initProgressWithValue(kURLProgressTransfer, CXString("file.txt"), 5000));
  EXPECT_EQ((std::vector<std::string>{"init 1 1", "string file.txt", "max 5000"}), display.calls);
  display.calls.clear();
  int cancelled = 7;
  // Time runs 0.5, 1.1, 1.6 and 2.2 seconds after the start. The poll at 1.1 starts a new second,
  // so 1.6 is too early and 2.2 is due again. Values 100 and 300 are dropped, not shown late.
  const struct {
    double advance;
    u64 value;
    std::vector<std::string> calls;
  } steps[] = {
      {0.5, 100, {}},
      {0.6, 200, {"poll", "value 200"}},
      {0.5, 300, {}},
      {0.6, 400, {"poll", "value 400"}},
  };
  for (const auto& step : steps) {
    g_now += step.advance;
    EXPECT_EQ(1, progress.getProgressStatus(&cancelled, step.value));
    EXPECT_EQ(0, cancelled);
    EXPECT_EQ(step.calls, display.calls) << step.value;
    display.calls.clear();
  }
}

TEST_F(URLProgressTest, ACancelIsReportedWithSuccess) {
  CURLProgress progress(testClock, makeTestDisplay);
  ASSERT_EQ(1, progress.initProgressWithValue(kURLProgressUpload, CXString("f"), 10));
  display.cancel = 1;
  int cancelled = 0;
  // More than a second must pass, or the display would not be polled and its cancel not seen.
  g_now += 1.5;
  EXPECT_EQ(1, progress.getProgressStatus(&cancelled, 5));
  EXPECT_EQ(1, cancelled);
  // The flag stays for the waits that follow, but not for the next
  // request of the session.
  EXPECT_EQ(1, progress.getProgressStatus(&cancelled));
  EXPECT_EQ(1, cancelled);
  // With the display no longer cancelling, only a flag left over from the upload could still
  // report a cancel here.
  display.cancel = 0;
  progress.initProgress(kURLProgressCommand, CXString("h"));
  EXPECT_EQ(1, progress.getProgressStatus(&cancelled));
  EXPECT_EQ(0, cancelled);
}

TEST_F(URLProgressTest, AFailingDisplayFailsTheCalls) {
  CURLProgress progress(testClock, makeTestDisplay);
  ASSERT_EQ(1, progress.initProgressWithValue(kURLProgressTransfer, CXString("f"), 10));
  // From here the display's calls fail, and the failed poll must turn the status call itself into
  // 0.
  display.answer = kcomFailure;
  int cancelled = 0;
  g_now += 1.5;
  EXPECT_EQ(0, progress.getProgressStatus(&cancelled, 5));
  EXPECT_EQ("poll", display.calls.back()) << "no value is shown after a failed poll";

  g_display = nullptr;  // no display can be made
  EXPECT_EQ(0, progress.initProgressWithValue(kURLProgressTransfer, CXString("f"), 10));
  EXPECT_FALSE(progress.hasDisplay());
  EXPECT_EQ(0, progress.openProgress(0));
  // The result is not checked, because a request without a size asks for its display only after
  // two seconds. The failure shows in the status call three seconds later.
  progress.initProgress(kURLProgressCommand, CXString("h"));
  g_now += 3.0;
  EXPECT_EQ(0, progress.getProgressStatus(&cancelled));
}

TEST_F(URLProgressTest, AQuietObjectNeverShowsNorCancels) {
  // The setting is process-wide and is put back right after construction. That the object is still
  // quiet shows that it reads the setting when it is made.
  const int previous = uerSetShow(kuerShowNever);
  CURLProgress progress(testClock, makeTestDisplay);
  uerSetShow(previous);
  EXPECT_TRUE(progress.isQuiet());
  // A cancel is waiting in the display, so a quiet object that polled it after all would report 1.
  display.cancel = 1;
  EXPECT_EQ(1, progress.initProgressWithValue(kURLProgressTransfer, CXString("f"), 10));
  int cancelled = 7;
  g_now += 5.0;
  EXPECT_EQ(1, progress.getProgressStatus(&cancelled, 5));
  EXPECT_EQ(0, cancelled);
  EXPECT_EQ(1, progress.getProgressStatus(&cancelled));
  EXPECT_EQ(0, cancelled);
  EXPECT_EQ(0, g_made);
  EXPECT_TRUE(display.calls.empty());
}

TEST(URLProgressSystemTest, ShowsThroughTheSystemsProgressComponent) {
  CURLProgress progress;
  ASSERT_EQ(1, progress.initProgressWithValue(kURLProgressTransfer, CXString("f"), 10));
  EXPECT_TRUE(progress.hasDisplay());
  int cancelled = 7;
  EXPECT_EQ(1, progress.getProgressStatus(&cancelled, 5));
  EXPECT_EQ(0, cancelled);
  EXPECT_EQ(1, progress.closeProgress());
  EXPECT_FALSE(progress.hasDisplay());
}

TEST(URLProgressLoginTest, NeverSuppliesALogin) {
  PtrReference<CURL> url(new CURL(nullptr, CXString("http://h/")));
  CXString user, password;
  // Both kinds of product get no login, but the error left behind differs: 1 on a server and 3006
  // elsewhere.
  for (const u8 server : {0, 1}) {
    tProductInfo info = {};
    info.isServer = server;
    updSetInfo(&info);
    uerNoError(77);  // an earlier error gives way
    EXPECT_EQ(0, CURLProgress::askLogin(url, CXString("realm"), kAuthBasic, &user, &password));
    EXPECT_EQ(server ? 1u : 3006u, takeError()) << int(server);
  }
  // The product information is shared by the whole process, so it is blanked for the tests that
  // follow.
  tProductInfo none = {};
  updSetInfo(&none);
}

TEST(URLProgressLoginTest, HiddenPasswordsAreStarsOnly) {
  // A text counts as hidden when it has at least one character and all of them are stars. One
  // other character at either end is enough to make it a real password.
  const struct {
    const char* text;
    int hidden;
  } cases[] = {{"", 0}, {"**a", 0}, {"*****", 1}, {"*", 1}, {"a****", 0}};
  for (const auto& c : cases) EXPECT_EQ(c.hidden, CURLProgress::isHiddenPassword(CXString(c.text))) << c.text;
}

}  // namespace

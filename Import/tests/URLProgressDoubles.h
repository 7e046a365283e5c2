// The clock and progress display that the tests of the session progress
// give it: the clock reads g_now, and the display, which lives in the
// test whatever its count, records what it is asked, answers getCanceled
// with `cancel` after running `onPoll`, and answers every call with
// `answer`. makeTestDisplay hands out g_display (none: failure) and counts
// in g_made.

#ifndef IMPORT_TESTS_URL_PROGRESS_DOUBLES_H
#define IMPORT_TESTS_URL_PROGRESS_DOUBLES_H

#include <functional>
#include <string>
#include <vector>

#include "CXString.h"
#include "IProgress.h"
#include "TestUnknown.h"

inline double g_now = 1000.0;
inline double testClock() { return g_now; }

class CTestDisplay : public CTestCounted<IProgress> {
 public:
  CTestDisplay() : CTestCounted(IID_IProgress) {}
  tResultCode init(const CXString&, int canCancel, int option) override {
    return note("init " + std::to_string(canCancel) + " " + std::to_string(option));
  }
  tResultCode setMaxValue(unsigned long long maximum) override { return note("max " + std::to_string(maximum)); }
  tResultCode setString(const CXString& text) override { return note("string " + text.getUTF8String()); }
  tResultCode setValue(unsigned long long value) override { return note("value " + std::to_string(value)); }
  tResultCode addValue(unsigned long long) override { return note("add"); }
  tResultCode getCanceled(int* cancelled) override {
    if (onPoll) onPoll();
    *cancelled = cancel;
    return note("poll");
  }

  std::vector<std::string> calls;
  int cancel = 0;
  tResultCode answer = kcomSuccess;
  std::function<void()> onPoll;

 private:
  tResultCode note(const std::string& call) {
    calls.push_back(call);
    return answer;
  }
  void released(u32) override {}
};

inline CTestDisplay* g_display = nullptr;
inline int g_made = 0;

inline tResultCode makeTestDisplay(IProgress** out) {
  if (!g_display) return kcomFailure;
  ++g_made;
  g_display->AddRef();
  *out = g_display;
  return kcomSuccess;
}

#endif  // IMPORT_TESTS_URL_PROGRESS_DOUBLES_H

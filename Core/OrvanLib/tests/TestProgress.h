// A progress object (IProgress.h) for tests: it records what an operation
// tells it and answers getCanceled with `canceled`, or cancels from the
// `cancelAtCall`-th getCanceled on (counting from 1), or while the caption
// is `cancelAtCaption`. It lives on the test's stack; its reference count
// is not used.

#ifndef ORVANLIB_TESTS_TEST_PROGRESS_H
#define ORVANLIB_TESTS_TEST_PROGRESS_H

#include <string>
#include <vector>

#include "CXString.h"
#include "IProgress.h"
#include "TestStrings.h"

class TestProgress : public IProgress {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IProgress || iid == IID_IUnknown ? this : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  tResultCode init(const CXString& text, int canCancel, int) override {
    caption = utf8Of(text);
    captions.push_back(caption);
    cancelable = canCancel;
    return kcomSuccess;
  }
  tResultCode setMaxValue(unsigned long long value) override {
    maximum = value;
    return kcomSuccess;
  }
  tResultCode setString(const CXString& text) override {
    caption = utf8Of(text);
    captions.push_back(caption);
    return kcomSuccess;
  }
  tResultCode setValue(unsigned long long value) override {
    position = value;
    return kcomSuccess;
  }
  tResultCode addValue(unsigned long long amount) override {
    position += amount;
    return kcomSuccess;
  }
  tResultCode getCanceled(int* out) override {
    ++canceledCalls;
    if ((cancelAtCall > 0 && canceledCalls >= cancelAtCall) ||
        (!cancelAtCaption.empty() && caption == cancelAtCaption)) {
      canceled = 1;
    }
    *out = canceled;
    return kcomSuccess;
  }

  std::string caption;
  // Every caption given, in order.
  std::vector<std::string> captions;
  int cancelable = 0;
  unsigned long long maximum = 0;
  unsigned long long position = 0;
  // What getCanceled answers.
  int canceled = 0;
  int cancelAtCall = 0;
  std::string cancelAtCaption;
  int canceledCalls = 0;
};

#endif  // ORVANLIB_TESTS_TEST_PROGRESS_H

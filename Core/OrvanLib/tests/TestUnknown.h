// A plain IUnknown for tests of containers of interface pointers: it counts
// its references but never deletes itself, so tests keep it on the stack and
// read its count.

#ifndef ORVANLIB_TESTS_TEST_UNKNOWN_H
#define ORVANLIB_TESTS_TEST_UNKNOWN_H

#include <atomic>
#include <functional>

#include "IUnknown.h"

class CTestUnknown : public IUnknown {
 public:
  explicit CTestUnknown(int id = 0) : id(id) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown ? this : nullptr;
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_count; }
  u32 Release() override {
    const u32 count = --m_count;
    if (onRelease) onRelease();
    return count;
  }

  // References beyond the owner's.
  u32 held() const { return m_count - 1; }

  const int id;
  // Run by every Release.
  std::function<void()> onRelease;

 private:
  std::atomic<u32> m_count{1};
};

#endif  // ORVANLIB_TESTS_TEST_UNKNOWN_H

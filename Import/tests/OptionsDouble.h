// A plug-in's options (intf_IOptions.h) for tests: integer values set by
// the test, and a count of the references held, which never deletes the
// object (tests keep it on the stack).

#ifndef IMPORT_TESTS_OPTIONS_DOUBLE_H
#define IMPORT_TESTS_OPTIONS_DOUBLE_H

#include <cstring>
#include <map>

#include "TestUnknown.h"
#include "intf_IOptions.h"

class COptionsDouble final : public CTestCounted<IOptions> {
 public:
  COptionsDouble() : CTestCounted(IID_IOptions) {}

  // References beyond the owner's.
  u32 held() const { return count() - 1; }
  void setInteger(const _GUID& option, int value) { m_integers[option] = value; }

  tResultCode getOptionIntegerValue(_GUID option, int* value) override {
    const auto found = m_integers.find(option);
    if (found == m_integers.end()) return kcomFailure;
    *value = found->second;
    return kcomSuccess;
  }
  tResultCode getOptionStringValue(_GUID, unsigned short**) override { return kcomFailure; }
  tResultCode getOptionBinaryValueSize(_GUID, unsigned*) override { return kcomFailure; }
  tResultCode getOptionBinaryValue(_GUID, void*, unsigned, unsigned*) override { return kcomFailure; }
  tResultCode setOptionIntegerValue(_GUID option, int value) override {
    setInteger(option, value);
    return kcomSuccess;
  }
  tResultCode setOptionStringValue(_GUID, unsigned short*) override { return kcomFailure; }
  tResultCode setOptionBinaryValue(_GUID, void*, unsigned) override { return kcomFailure; }
  tResultCode optionHasValue(_GUID option, int* has) override {
    *has = m_integers.count(option) ? 1 : 0;
    return kcomSuccess;
  }

 private:
  struct tGUIDLess {
    bool operator()(const _GUID& a, const _GUID& b) const { return std::memcmp(&a, &b, sizeof a) < 0; }
  };
  void released(u32) override {}

  std::map<_GUID, int, tGUIDLess> m_integers;
};

#endif  // IMPORT_TESTS_OPTIONS_DOUBLE_H

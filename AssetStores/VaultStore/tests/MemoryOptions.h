// The option store a vault server's component is initialised with, kept
// in memory: integers and texts by option GUID.

#ifndef VAULT_STORE_TESTS_MEMORY_OPTIONS_H
#define VAULT_STORE_TESTS_MEMORY_OPTIONS_H

#include <map>
#include <string>

#include "CXString.h"
#include "SessionFakes.h"
#include "intf_IOptions.h"

namespace vault_test {

// The option store the server's component is initialised with, in memory.
// As the server's option store, an option without a value reads as 0 or
// the empty text; optionHasValue tells them apart.
class MemoryOptions : public CStackCounted<IOptions> {
 public:
  MemoryOptions() : CStackCounted(IID_IOptions) {}

  tResultCode getOptionIntegerValue(_GUID option, int* value) override {
    const auto found = integers.find(key(option));
    *value = found == integers.end() ? 0 : found->second;
    return kcomSuccess;
  }
  tResultCode getOptionStringValue(_GUID option, unsigned short** value) override {
    const auto found = strings.find(key(option));
    const CXString text(found == strings.end() ? "" : found->second.c_str());
    return text.getNewUString(value) ? kcomSuccess : kcomFailure;
  }
  tResultCode getOptionBinaryValueSize(_GUID, unsigned int*) override { return kcomFailure; }
  tResultCode getOptionBinaryValue(_GUID, void*, unsigned int, unsigned int*) override { return kcomFailure; }
  tResultCode setOptionIntegerValue(_GUID option, int value) override {
    integers[key(option)] = value;
    return kcomSuccess;
  }
  tResultCode setOptionStringValue(_GUID option, unsigned short* value) override {
    strings[key(option)] = value ? CXString(value).getUTF8String() : "";
    return kcomSuccess;
  }
  tResultCode setOptionBinaryValue(_GUID, void*, unsigned int) override { return kcomFailure; }
  tResultCode optionHasValue(_GUID option, int* has) override {
    *has = integers.count(key(option)) || strings.count(key(option));
    return kcomSuccess;
  }

  void set(const _GUID& option, int value) { integers[key(option)] = value; }
  void set(const _GUID& option, const std::string& value) { strings[key(option)] = value; }
  int integer(const _GUID& option) const {
    const auto found = integers.find(key(option));
    return found == integers.end() ? -1 : found->second;
  }

  std::map<std::string, int> integers;
  std::map<std::string, std::string> strings;

 private:
  static std::string key(const _GUID& option) { return CXString(option).getUTF8String(); }
};

}  // namespace vault_test

#endif  // VAULT_STORE_TESTS_MEMORY_OPTIONS_H

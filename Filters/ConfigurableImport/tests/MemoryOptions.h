// CMemoryOptions: an option set of integers and binary values kept in
// memory, in which the configurable filter's tests and fuzz target store
// format definitions as the filter manager's options hold them. Strings
// are not kept. It lives on the caller's stack: references are not
// counted.

#ifndef CONFIGURABLE_IMPORT_TESTS_MEMORY_OPTIONS_H
#define CONFIGURABLE_IMPORT_TESTS_MEMORY_OPTIONS_H

#include <cstring>
#include <map>
#include <string>

#include "intf_IOptions.h"

class CMemoryOptions final : public IOptions {
 public:
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getOptionIntegerValue(_GUID option, int* value) override {
    const auto found = integers.find(key(option));
    if (found == integers.end()) return kcomFailure;
    *value = found->second;
    return kcomSuccess;
  }
  tResultCode getOptionStringValue(_GUID, unsigned short**) override { return kcomNotImplemented; }
  tResultCode getOptionBinaryValueSize(_GUID option, unsigned int* size) override {
    const auto found = binaries.find(key(option));
    if (found == binaries.end()) return kcomFailure;
    *size = unsigned(found->second.size());
    return kcomSuccess;
  }
  tResultCode getOptionBinaryValue(_GUID option, void* buffer, unsigned int bufferSize, unsigned int* got) override {
    const auto found = binaries.find(key(option));
    if (found == binaries.end() || bufferSize < found->second.size()) return kcomFailure;
    std::memcpy(buffer, found->second.data(), found->second.size());
    *got = unsigned(found->second.size());
    return kcomSuccess;
  }
  tResultCode setOptionIntegerValue(_GUID option, int value) override {
    integers[key(option)] = value;
    return kcomSuccess;
  }
  tResultCode setOptionStringValue(_GUID, unsigned short*) override { return kcomNotImplemented; }
  tResultCode setOptionBinaryValue(_GUID option, void* data, unsigned int size) override {
    binaries[key(option)].assign(static_cast<const char*>(data), size);
    return kcomSuccess;
  }
  tResultCode optionHasValue(_GUID option, int* has) override {
    *has = binaries.count(key(option)) || integers.count(key(option));
    return kcomSuccess;
  }

  static std::string key(const _GUID& id) { return std::string(reinterpret_cast<const char*>(&id), sizeof id); }
  std::map<std::string, int> integers;
  std::map<std::string, std::string> binaries;
};

#endif  // CONFIGURABLE_IMPORT_TESTS_MEMORY_OPTIONS_H

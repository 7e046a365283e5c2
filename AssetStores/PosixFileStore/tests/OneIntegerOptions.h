// The options of a store as its tests need them: one integer option with a
// value the test sets; every other option and every change fails. The
// IUnknown part is the deriving double's.

#ifndef POSIX_FILE_STORE_TESTS_ONE_INTEGER_OPTIONS_H
#define POSIX_FILE_STORE_TESTS_ONE_INTEGER_OPTIONS_H

#include "intf_IOptions.h"

class OneIntegerOptions : public IOptions {
 public:
  OneIntegerOptions(const _GUID& option, int value) : optionValue(value), m_option(option) {}

  tResultCode getOptionIntegerValue(_GUID option, int* value) override {
    if (!(option == m_option)) return kcomFailure;
    *value = optionValue;
    return kcomSuccess;
  }
  tResultCode getOptionStringValue(_GUID, unsigned short**) override { return kcomFailure; }
  tResultCode getOptionBinaryValueSize(_GUID, unsigned int*) override { return kcomFailure; }
  tResultCode getOptionBinaryValue(_GUID, void*, unsigned int, unsigned int*) override { return kcomFailure; }
  tResultCode setOptionIntegerValue(_GUID, int) override { return kcomFailure; }
  tResultCode setOptionStringValue(_GUID, unsigned short*) override { return kcomFailure; }
  tResultCode setOptionBinaryValue(_GUID, void*, unsigned int) override { return kcomFailure; }
  tResultCode optionHasValue(_GUID, int*) override { return kcomFailure; }

  int optionValue;

 private:
  const _GUID m_option;
};

#endif  // POSIX_FILE_STORE_TESTS_ONE_INTEGER_OPTIONS_H

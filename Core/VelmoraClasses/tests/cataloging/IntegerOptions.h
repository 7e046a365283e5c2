// An options view whose integer options a test sets by GUID, for the
// cataloger's entries to read in place of an asset-handling set's options.

#ifndef VELMORA_CLASSES_TESTS_INTEGER_OPTIONS_H
#define VELMORA_CLASSES_TESTS_INTEGER_OPTIONS_H

#include <map>
#include <string>

#include "CAppEnv.h"
#include "CInterfacePtr.h"
#include "session/AppEnvDoubles.h"

// Options not set cannot be read.
class IntegerOptions : public OptionsViewDouble {
 public:
  tResultCode getOptionIntegerValue(_GUID option, int* value) override {
    const auto found = values.find(CXString(option).getUTF8String());
    if (found == values.end()) return kcomFailure;
    *value = found->second;
    return kcomSuccess;
  }
  void set(const _GUID& option, int value) { values[CXString(option).getUTF8String()] = value; }
  void unset(const _GUID& option) { values.erase(CXString(option).getUTF8String()); }

  // An environment with these options and no managers; it must go before
  // the options do.
  CInterfacePtr<CAppEnv> environment() {
    CInterfacePtr<CAppEnv> made(new CAppEnv);
    made->options = this;
    return made;
  }

  std::map<std::string, int> values;
};

#endif  // VELMORA_CLASSES_TESTS_INTEGER_OPTIONS_H

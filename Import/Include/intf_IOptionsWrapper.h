// IOptionsWrapper: what an options view (intf_IOptions.h) is bound to: the
// session's preferences, the module and its type, and the asset-handling
// set.
// The slot order is the interface's contract. Every operation returns a
// result code: 0 success, 0x80000001 not provided, 0x80000008 failure.

#ifndef I_OPTIONS_WRAPPER_H
#define I_OPTIONS_WRAPPER_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class CPreferences;
class CXString;

// {DF2564A4-4193-4EBC-B611-7182367A4BCA}
inline constexpr _GUID IID_IOptionsWrapper = {0xDF2564A4, 0x4193, 0x4EBC, {0xB6, 0x11, 0x71, 0x82, 0x36, 0x7A, 0x4B, 0xCA}};

class IOptionsWrapper : public IUnknown {
 public:
  // The preferences the view reads, with one reference.
  virtual tResultCode getPreferences(CPreferences** preferences) = 0;
  virtual tResultCode getModuleID(CXString* moduleID) = 0;
  virtual tResultCode getModuleType(unsigned int* moduleType) = 0;
  // The asset-handling set's name; empty for the user's own module
  // preferences.
  virtual tResultCode getAssetHandlingSet(CXString* name) = 0;

 protected:
  ~IOptionsWrapper() = default;
};

#endif  // I_OPTIONS_WRAPPER_H

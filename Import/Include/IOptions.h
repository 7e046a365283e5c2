// IOptions: a plug-in's (or an application environment's) view of its
// options in an asset-handling set, by option GUID; IOptionsWrapper: what
// such a view is bound to. Both are answered by the options wrapper of the
// preferences (COptionsWrapper.h).
//
// The slot order is the interfaces' contract. Every operation returns a
// result code: 0 success, 0x80000001 not provided, 0x80000008 failure.
// Texts handed out are UTF-16, freed by the receiver.

#ifndef I_OPTIONS_H
#define I_OPTIONS_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class CPreferences;
class CXString;

// {DB76EFC1-6832-11D2-8F29-0000C0E166DC}
inline constexpr _GUID IID_IOptions = {0xDB76EFC1, 0x6832, 0x11D2, {0x8F, 0x29, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {DF2564A4-4193-4EBC-B611-7182367A4BCA}
inline constexpr _GUID IID_IOptionsWrapper = {
    0xDF2564A4, 0x4193, 0x4EBC, {0xB6, 0x11, 0x71, 0x82, 0x36, 0x7A, 0x4B, 0xCA}};

class IOptions : public IUnknown {
 public:
  virtual tResultCode getOptionIntegerValue(_GUID option, int* value) = 0;
  virtual tResultCode getOptionStringValue(_GUID option, unsigned short** value) = 0;
  virtual tResultCode getOptionBinaryValueSize(_GUID option, unsigned int* size) = 0;
  virtual tResultCode getOptionBinaryValue(_GUID option, void* buffer, unsigned int bufferSize,
                                           unsigned int* size) = 0;
  virtual tResultCode setOptionIntegerValue(_GUID option, int value) = 0;
  virtual tResultCode setOptionStringValue(_GUID option, unsigned short* value) = 0;
  virtual tResultCode setOptionBinaryValue(_GUID option, void* data, unsigned int size) = 0;
  virtual tResultCode optionHasValue(_GUID option, int* has) = 0;

 protected:
  ~IOptions() = default;
};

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

#endif  // I_OPTIONS_H

// IOptions5: the options of an options view (intf_IOptions.h) by key text;
// the key text of an option GUID is its lower-case braced text.
// The slot order is the interface's contract. Every operation returns a
// result code: 0 success, 0x80000001 not provided, 0x80000008 failure.
// Texts handed out are UTF-16, freed by the receiver.

#ifndef I_OPTIONS5_H
#define I_OPTIONS5_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class CXString;

// {12E220A6-793E-44FB-AACD-6BB07A196536}
inline constexpr _GUID IID_IOptions5 = {0x12E220A6, 0x793E, 0x44FB, {0xAA, 0xCD, 0x6B, 0xB0, 0x7A, 0x19, 0x65, 0x36}};

class IOptions5 : public IUnknown {
 public:
  virtual tResultCode getOptionIntegerValue(const CXString& key, int* value) = 0;
  virtual tResultCode getOptionStringValue(const CXString& key, unsigned short** value) = 0;
  virtual tResultCode getOptionBinaryValueSize(const CXString& key, unsigned int* size) = 0;
  virtual tResultCode getOptionBinaryValue(const CXString& key, void* buffer, unsigned int bufferSize,
                                           unsigned int* size) = 0;
  virtual tResultCode setOptionIntegerValue(const CXString& key, int value) = 0;
  virtual tResultCode setOptionStringValue(const CXString& key, unsigned short* value) = 0;
  virtual tResultCode setOptionBinaryValue(const CXString& key, void* data, unsigned int size) = 0;
  virtual tResultCode optionHasValue(const CXString& key, int* has) = 0;
  virtual tResultCode deleteOption(const CXString& key) = 0;

 protected:
  ~IOptions5() = default;
};

#endif  // I_OPTIONS5_H

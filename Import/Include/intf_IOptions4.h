// IOptions4: deleting an option of an options view (intf_IOptions.h) and
// its changed flag.
// The slot order is the interface's contract. Every operation returns a
// result code: 0 success, 0x80000001 not provided, 0x80000008 failure.

#ifndef I_OPTIONS4_H
#define I_OPTIONS4_H

#include "IUnknown.h"
#include "OrvanGUID.h"

// {80E7D81B-BEB2-4339-B1BD-38DFA7665073}
inline constexpr _GUID IID_IOptions4 = {0x80E7D81B, 0xBEB2, 0x4339, {0xB1, 0xBD, 0x38, 0xDF, 0xA7, 0x66, 0x50, 0x73}};

class IOptions4 : public IUnknown {
 public:
  virtual tResultCode deleteOption(_GUID option) = 0;
  virtual tResultCode getChangedState(int* changed) = 0;
  virtual tResultCode setChangedState(int changed) = 0;

 protected:
  ~IOptions4() = default;
};

#endif  // I_OPTIONS4_H

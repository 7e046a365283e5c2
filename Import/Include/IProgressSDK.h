// IProgressSDK: IProgress (IProgress.h) in the form plug-ins call, with
// NUL-terminated UTF-16 texts and 32-bit values, which the implementations
// widen to 64 bits. Every operation returns 0 or kcomFailure. The slot
// order below is the interface's contract.

#ifndef I_PROGRESS_SDK_H
#define I_PROGRESS_SDK_H

#include "IUnknown.h"

// {55FFDCC7-0E65-4B26-AFD5-763D7E0F65E8}
inline constexpr _GUID IID_IProgressSDK = {
    0x55FFDCC7, 0x0E65, 0x4B26, {0xAF, 0xD5, 0x76, 0x3D, 0x7E, 0x0F, 0x65, 0xE8}};

class IProgressSDK : public IUnknown {
 public:
  virtual tResultCode init(const unsigned short* text, int canCancel, int option) = 0;
  virtual tResultCode setMaxValue(unsigned maximum) = 0;
  virtual tResultCode setString(const unsigned short* text) = 0;
  virtual tResultCode setValue(unsigned value) = 0;
  virtual tResultCode addValue(unsigned amount) = 0;
  virtual tResultCode getCanceled(int* canceled) = 0;

 protected:
  ~IProgressSDK() = default;
};

#endif  // I_PROGRESS_SDK_H

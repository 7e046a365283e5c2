// IParametersDialog: what an asset action answers about the dialog in which
// a user sets its parameters before it runs. A product without user
// interface never shows one.
//
// The slot order is the contract with plug-ins built apart. Results as in
// IAssetAccess.h: success when not negative.

#ifndef I_PARAMETERS_DIALOG_H
#define I_PARAMETERS_DIALOG_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IPackSDK;

// {DBE2C29B-B5EB-4049-AFC6-6571AB950F7E}
inline constexpr _GUID IID_IParametersDialog = {
    0xDBE2C29B, 0xB5EB, 0x4049, {0xAF, 0xC6, 0x65, 0x71, 0xAB, 0x95, 0x0F, 0x7E}};

class IParametersDialog : public IUnknown {
 public:
  virtual tResultCode hasParametersDialog(int* has) = 0;
  // Shows the dialog over the parameters `in`; what the user chose goes
  // into `out`.
  virtual tResultCode showParametersDialog(IPackSDK* in, IPackSDK* out) = 0;

 protected:
  ~IParametersDialog() = default;
};

#endif  // I_PARAMETERS_DIALOG_H

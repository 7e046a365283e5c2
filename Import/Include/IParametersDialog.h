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

// {877A90AF-8EC2-46DA-9E1F-7EE07E53CE9E}
inline constexpr _GUID IID_IParametersDialog2 = {
    0x877A90AF, 0x8EC2, 0x46DA, {0x9E, 0x1F, 0x7E, 0xE0, 0x7E, 0x53, 0xCE, 0x9E}};

// The dialog of the parameters that depend on the platform the action runs
// on (a target folder of this machine).
class IParametersDialog2 : public IUnknown {
 public:
  virtual tResultCode showPlatformDependingParametersDialog(IPackSDK* in, IPackSDK* out) = 0;

 protected:
  ~IParametersDialog2() = default;
};

// {9BB405D4-3271-4256-ABC1-D50DF1C74737}
inline constexpr _GUID IID_IParametersDialogCataloger = {
    0x9BB405D4, 0x3271, 0x4256, {0xAB, 0xC1, 0xD5, 0x0D, 0xF1, 0xC7, 0x47, 0x37}};

// The dialog of a cataloging saver (IAssetActionCataloger, IAssetAction.h),
// which also shows the parameters of the cataloging action.
class IParametersDialogCataloger : public IUnknown {
 public:
  virtual tResultCode showParametersDialog(IPackSDK* in, IParametersDialog* catalogingDialog, IPackSDK* out) = 0;

 protected:
  ~IParametersDialogCataloger() = default;
};

// {3E7B1C52-8D4A-4F60-9A2E-6C1D0B7F5A93}: an identifier of this system's
// own, since none was handed down for the interface.
inline constexpr _GUID IID_IParametersDialog3 = {
    0x3E7B1C52, 0x8D4A, 0x4F60, {0x9A, 0x2E, 0x6C, 0x1D, 0x0B, 0x7F, 0x5A, 0x93}};

// A dialog of the processor's own making in place of the common one, shown
// under `title`.
class IParametersDialog3 : public IUnknown {
 public:
  virtual tResultCode hasCustomizedDialog(int* has) = 0;
  virtual tResultCode showCustomizedDialog(IPackSDK* in, IPackSDK* out, unsigned short* title) = 0;

 protected:
  ~IParametersDialog3() = default;
};

#endif  // I_PARAMETERS_DIALOG_H

// IAssetAction and IAssetActionCataloger: what a saver, the last stage of
// an asset action, answers. The saver delivers what the earlier stages
// produced (writes it to a folder, sends it to a store) and appends the
// assets it made to the output list; the cataloger form also runs a
// cataloging action on them, so that the new files become records tied to
// the records they came from.
//
// The slot order is the contract with plug-ins built apart. Results as in
// IAssetAccess.h: success when not negative.

#ifndef I_ASSET_ACTION_H
#define I_ASSET_ACTION_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccessCollection2;
class IPackSDK;

// {E1E9BF5C-A34D-40E9-8204-85247CEF94E9}
inline constexpr _GUID IID_IAssetAction = {
    0xE1E9BF5C, 0xA34D, 0x40E9, {0x82, 0x04, 0x85, 0x24, 0x7C, 0xEF, 0x94, 0xE9}};
// {85B83718-66A5-4789-AF11-45AEEF1223F7}
inline constexpr _GUID IID_IAssetActionCataloger = {
    0x85B83718, 0x66A5, 0x4789, {0xAF, 0x11, 0x45, 0xAE, 0xEF, 0x12, 0x23, 0xF7}};

class IAssetAction : public IUnknown {
 public:
  // Delivers `assets` with `parameters` (may be null); appends what it
  // made to `output`, which may be null.
  virtual tResultCode doAssetAction(IAssetAccessCollection2* assets, IPackSDK* parameters, int showUI,
                                    IAssetAccessCollection2* output) = 0;

 protected:
  ~IAssetAction() = default;
};

class IAssetActionCataloger : public IUnknown {
 public:
  // As IAssetAction::doAssetAction, then `catalogingAction` on what it made.
  virtual tResultCode doAssetAction(IAssetAccessCollection2* assets, IAssetAction* catalogingAction,
                                    IPackSDK* parameters, int showUI, IAssetAccessCollection2* output) = 0;

 protected:
  ~IAssetActionCataloger() = default;
};

#endif  // I_ASSET_ACTION_H

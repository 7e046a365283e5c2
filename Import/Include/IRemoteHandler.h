// IRemoteHandler and IRemoteHandler2: the server halves of a plug-in
// module's own remote protocol, which the asset-store manager's remote
// module access calls on the host that has the module. IRemoteHandler has
// the identifier of the manager's own IRemoteModule.
//
// The slot order is the contract with plug-ins built apart. Result codes
// as in IAssetAccess.h.

#ifndef I_REMOTE_HANDLER_H
#define I_REMOTE_HANDLER_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IDataStream;

// {9C537740-4FFA-11D3-9F0D-0080AD783050}
inline constexpr _GUID IID_IRemoteHandler = {
    0x9C537740, 0x4FFA, 0x11D3, {0x9F, 0x0D, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
// {51A69C30-F8EC-11D4-8915-0060978E387A}
inline constexpr _GUID IID_IRemoteHandler2 = {
    0x51A69C30, 0xF8EC, 0x11D4, {0x89, 0x15, 0x00, 0x60, 0x97, 0x8E, 0x38, 0x7A}};

class IRemoteHandler : public IUnknown {
 public:
  // Answers a request of the module's client half from `address`.
  virtual tResultCode handleMessage(_GUID moduleClassID, unsigned short* address, IDataStream* request,
                                    IDataStream* answer) = 0;

 protected:
  ~IRemoteHandler() = default;
};

class IRemoteHandler2 : public IUnknown {
 public:
  // Opens a stream of the module's for its client half at `address`.
  virtual tResultCode handleOpenDataStream(_GUID moduleClassID, unsigned short* address, IDataStream* request,
                                           int write, IDataStream** stream) = 0;

 protected:
  ~IRemoteHandler2() = default;
};

#endif  // I_REMOTE_HANDLER_H

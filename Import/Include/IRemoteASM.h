// IRemoteASM to IRemoteASM5 and IRemoteFilterMgr: what the proxy of another
// host's asset-store manager answers. The manager's remote module access
// and its list of remote managers reach the other host through them; each
// call crosses the wire as one request of the manager's message sink on
// that host and waits at most 300000 ms for its reply.
//
// The slot order is the contract with the proxy. Result codes as in
// IAssetAccess.h; interfaces and packs handed out carry one reference.

#ifndef I_REMOTE_ASM_H
#define I_REMOTE_ASM_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;
class IDataStream;
class IPack;
class ITarget;

// {7F128017-0965-45BA-85C0-F469581358EA}
inline constexpr _GUID IID_IRemoteASM = {0x7F128017, 0x0965, 0x45BA, {0x85, 0xC0, 0xF4, 0x69, 0x58, 0x13, 0x58, 0xEA}};
// {454217D3-BA73-46F3-9688-4BF9B6356938}
inline constexpr _GUID IID_IRemoteASM2 = {
    0x454217D3, 0xBA73, 0x46F3, {0x96, 0x88, 0x4B, 0xF9, 0xB6, 0x35, 0x69, 0x38}};
// {B72CF509-3910-460B-BE85-D72163677623}
inline constexpr _GUID IID_IRemoteASM3 = {
    0xB72CF509, 0x3910, 0x460B, {0xBE, 0x85, 0xD7, 0x21, 0x63, 0x67, 0x76, 0x23}};
// {7CF854FC-297C-4004-A878-BD6447E926FD}
inline constexpr _GUID IID_IRemoteASM4 = {
    0x7CF854FC, 0x297C, 0x4004, {0xA8, 0x78, 0xBD, 0x64, 0x47, 0xE9, 0x26, 0xFD}};
// {281911B9-123F-4B22-B369-C18A2B2C318A}
inline constexpr _GUID IID_IRemoteASM5 = {
    0x281911B9, 0x123F, 0x4B22, {0xB3, 0x69, 0xC1, 0x8A, 0x2B, 0x2C, 0x31, 0x8A}};
// {4C3AF020-FF25-4D71-9DD5-C0B587EB70BA}
inline constexpr _GUID IID_IRemoteFilterMgr = {
    0x4C3AF020, 0xFF25, 0x4D71, {0x9D, 0xD5, 0xC0, 0xB5, 0x87, 0xEB, 0x70, 0xBA}};

class IRemoteASM : public IUnknown {
 public:
  // Whether the proxy's connection has closed; once closed it stays so.
  virtual tResultCode hasClosed(int* closed) = 0;
  // Whether the other host's manager has the module ('Test').
  virtual tResultCode checkRemoteModule(_GUID moduleClassID, int* exists) = 0;
  // Hands `message` to the module's server half there ('Send'); the reply
  // pack holds the answer's bytes under 'Repl'.
  virtual tResultCode sendMessage(_GUID moduleClassID, IPack* message, IPack** reply) = 0;

 protected:
  ~IRemoteASM() = default;
};

class IRemoteASM2 : public IUnknown {
 public:
  // A stream of the module's server half there, as a data-stream client
  // ('OStr').
  virtual tResultCode openDataStream(unsigned short* server, _GUID moduleClassID, IPack* request, int write,
                                     IDataStream** stream) = 0;

 protected:
  ~IRemoteASM2() = default;
};

class IRemoteASM3 : public IUnknown {
 public:
  // An access to the asset that the other host resolves ('gAss').
  virtual tResultCode getRemoteAssetAccess(IPack* asset, IAssetAccess** access) = 0;

 protected:
  ~IRemoteASM3() = default;
};

class IRemoteASM4 : public IUnknown {
 public:
  // Sends `code` with `pack` (may be null) to the other host's manager.
  virtual tResultCode sendMessageToRemoteASM(unsigned int code, IPack* pack, IPack** reply) = 0;

 protected:
  ~IRemoteASM4() = default;
};

class IRemoteASM5 : public IUnknown {
 public:
  // Runs the module's server asset action there on `asset` ('DSAA'); the
  // reply and the target of the resulting asset's server object.
  virtual tResultCode doServerAssetAction(IAssetAccess* asset, const _GUID& moduleClassID, IPack* parameters,
                                          IPack** reply, ITarget** target) = 0;

 protected:
  ~IRemoteASM5() = default;
};

class IRemoteFilterMgr : public IUnknown {
 public:
  // The other host's preview of kind `previewID` of the asset of
  // `assetReference`, as a pixmap client ('FMgr' 'gPrv').
  virtual tResultCode getRemotePreview(IPack* assetReference, _GUID previewID, IUnknown** preview) = 0;

 protected:
  ~IRemoteFilterMgr() = default;
};

#endif  // I_REMOTE_ASM_H

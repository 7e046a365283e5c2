// IRemoteModule and IRemoteModule2: what the asset-store manager offers the
// plug-in modules it loads for reaching their own server halves on other
// hosts (the halves answer through IRemoteHandler, IRemoteHandler.h).
// IRemoteModule has the identifier of IRemoteHandler.
//
// The slot order is the contract with plug-ins built apart. Result codes
// as in IAssetAccess.h; texts handed out are new UTF-16 texts that the
// caller frees with uStringDispose (uStringUtils.h).

#ifndef I_REMOTE_MODULE_H
#define I_REMOTE_MODULE_H

#include "IRemoteHandler.h"
#include "IUnknown.h"
#include "OrvanGUID.h"

class IDataStream;

inline constexpr _GUID IID_IRemoteModule = IID_IRemoteHandler;
// {92095775-682E-4DB5-838A-B323CB45393E}
inline constexpr _GUID IID_IRemoteModule2 = {
    0x92095775, 0x682E, 0x4DB5, {0x83, 0x8A, 0xB3, 0x23, 0xCB, 0x45, 0x39, 0x3E}};

class IRemoteModule : public IUnknown {
 public:
  // The server the user chooses for the module, with two further texts of
  // the choice.
  virtual tResultCode selectRemoteModule(_GUID moduleClassID, unsigned short** address, unsigned short** second,
                                         unsigned short** third) = 0;
  // Hands `request` to the module's server half on `server` and its answer
  // back as a new stream.
  virtual tResultCode sendMessage(unsigned short* server, _GUID moduleClassID, IDataStream* request,
                                  IDataStream** reply) = 0;
  virtual tResultCode isRemoteModuleAccessible(unsigned short* server, _GUID moduleClassID, int* accessible) = 0;
  // The next server after `after` (null: the first) that has the module.
  virtual tResultCode getNextRemoteModule(_GUID moduleClassID, unsigned short* after, unsigned short** server) = 0;

 protected:
  ~IRemoteModule() = default;
};

class IRemoteModule2 : public IUnknown {
 public:
  // The other name under which a known server is reached (its host name
  // for a numeric address, or the reverse).
  virtual tResultCode getAlternateRemoteModuleAddress(unsigned short* address, unsigned short** alternate) = 0;

 protected:
  ~IRemoteModule2() = default;
};

#endif  // I_REMOTE_MODULE_H

// IRemoteModule to IRemoteModule8: what the asset-store manager offers the
// plug-in modules it loads for reaching their own server halves on other
// hosts (the halves answer through IRemoteHandler, IRemoteHandler.h).
// IRemoteModule has the identifier of IRemoteHandler; IRemoteModule5 is in
// IRemoteAssetAccess.h.
//
// The slot order is the contract with plug-ins built apart. Result codes
// as in IAssetAccess.h; texts handed out are new UTF-16 texts that the
// caller frees with uStringDispose (uStringUtils.h).

#ifndef I_REMOTE_MODULE_H
#define I_REMOTE_MODULE_H

#include "IRemoteHandler.h"
#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;
class IDataStream;
class IPack;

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

// {EECB4AA5-5679-4DE2-B20B-CDDC221524CD}
inline constexpr _GUID IID_IRemoteModule3 = {
    0xEECB4AA5, 0x5679, 0x4DE2, {0xB2, 0x0B, 0xCD, 0xDC, 0x22, 0x15, 0x24, 0xCD}};
// {626A4BA2-19D1-42CA-9E67-3CFA6979B4FE}
inline constexpr _GUID IID_IRemoteModule4 = {
    0x626A4BA2, 0x19D1, 0x42CA, {0x9E, 0x67, 0x3C, 0xFA, 0x69, 0x79, 0xB4, 0xFE}};
// {2D52EC15-B4AA-45F7-B812-BBA1EDCFFA29}
inline constexpr _GUID IID_IRemoteModule6 = {
    0x2D52EC15, 0xB4AA, 0x45F7, {0xB8, 0x12, 0xBB, 0xA1, 0xED, 0xCF, 0xFA, 0x29}};
// {84EEEFE0-1EA8-4C86-B303-029805B80178}
inline constexpr _GUID IID_IRemoteModule7 = {
    0x84EEEFE0, 0x1EA8, 0x4C86, {0xB3, 0x03, 0x02, 0x98, 0x05, 0xB8, 0x01, 0x78}};
// {7F0B9305-4CC7-4449-AD1A-C9160E1C81E1}
inline constexpr _GUID IID_IRemoteModule8 = {
    0x7F0B9305, 0x4CC7, 0x4449, {0xAD, 0x1A, 0xC9, 0x16, 0x0E, 0x1C, 0x81, 0xE1}};

class IRemoteModule3 : public IUnknown {
 public:
  // Whether `address` names this machine.
  virtual tResultCode isAddressLocal(unsigned short* address, int* local) = 0;

 protected:
  ~IRemoteModule3() = default;
};

class IRemoteModule4 : public IUnknown {
 public:
  // A stream that the module's server half on `server` opens for reading
  // or, with `write`, for writing.
  virtual tResultCode openDataStream(unsigned short* server, _GUID moduleClassID, IDataStream* request, int write,
                                     IDataStream** stream) = 0;

 protected:
  ~IRemoteModule4() = default;
};

class IRemoteModule6 : public IUnknown {
 public:
  // The preview of kind `previewID` of the asset of `assetReference`, from
  // the first server that makes one.
  virtual tResultCode getRemotePreview(IPack* assetReference, _GUID previewID, IUnknown** preview) = 0;

 protected:
  ~IRemoteModule6() = default;
};

class IRemoteModule7 : public IUnknown {
 public:
  // Whether `user` has `permission` on `server`: in `catalog`, or as a
  // server permission when `catalog` is null or empty.
  virtual tResultCode hasUserPermission(unsigned short* server, unsigned short* catalog, unsigned short* user,
                                        const char* permission, int* has) = 0;

 protected:
  ~IRemoteModule7() = default;
};

class IRemoteModule8 : public IUnknown {
 public:
  // Runs the module's server asset action on `asset` on the first server
  // that has the module and succeeds; the resulting asset.
  virtual tResultCode doServerAssetAction(IAssetAccess* asset, const _GUID& moduleClassID, IPack* parameters,
                                          IAssetAccess** result) = 0;

 protected:
  ~IRemoteModule8() = default;
};

#endif  // I_REMOTE_MODULE_H

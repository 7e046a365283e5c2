// IOptionsMgrClient: what the client of a server's options store offers
// beside IOptionsMgr, for a remote session.

#ifndef I_OPTIONS_MGR_CLIENT_H
#define I_OPTIONS_MGR_CLIENT_H

#include "IUnknown.h"

class IPack;

// {7B2F9D14-3C6A-4E85-B1D0-2A9E4C7F6183}
inline constexpr _GUID IID_IOptionsMgrClient = {
    0x7B2F9D14, 0x3C6A, 0x4E85, {0xB1, 0xD0, 0x2A, 0x9E, 0x4C, 0x7F, 0x61, 0x83}};
// The options store's client proxy, which the server root's proxy creates
// for IOptionsMgr and binds to the target the root hands out.
// {69F7ABFB-59CB-42C9-9D35-EA59F495AF55}
inline constexpr _GUID CLSID_OptionsMgrClient = {
    0x69F7ABFB, 0x59CB, 0x42C9, {0x9D, 0x35, 0xEA, 0x59, 0xF4, 0x95, 0xAF, 0x55}};

// Every operation returns 0 on success and a failing result code otherwise.
class IOptionsMgrClient : public IUnknown {
 public:
  // Stores the given options tree as the local user's options.
  virtual tResultCode copyOptionsToLocalUser(IPack* options) = 0;
  virtual tResultCode setDefaultLanguage(unsigned language) = 0;

 protected:
  ~IOptionsMgrClient() = default;
};

#endif  // I_OPTIONS_MGR_CLIENT_H

// IClientInfo and ICatalogInfo: what the catalog server tells a server
// plug-in (IServerPlugInModule.h) about the client a call is made for and
// the catalog it concerns. Texts are new NUL-terminated UTF-16 buffers of
// the base library's string functions, freed by the plug-in. Every
// operation returns 0 on success and 0x80000008 on failure. The slot
// orders and identifiers are the contract with plug-in modules.

#ifndef I_CLIENT_INFO_H
#define I_CLIENT_INFO_H

#include "IUnknown.h"

// {2D211DB0-3DE0-11D4-9FE8-0080AD783050}
inline constexpr _GUID IID_IClientInfo = {
    0x2D211DB0, 0x3DE0, 0x11D4, {0x9F, 0xE8, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
// {BEC0EFA0-3DDB-11D4-9FE8-0080AD783050}
inline constexpr _GUID IID_ICatalogInfo = {
    0xBEC0EFA0, 0x3DDB, 0x11D4, {0x9F, 0xE8, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};

class IClientInfo : public IUnknown {
 public:
  virtual tResultCode getUserName(unsigned short** name) = 0;
  virtual tResultCode getAddress(unsigned short** address) = 0;
  virtual tResultCode isAdministrator(int* administrator) = 0;

 protected:
  ~IClientInfo() = default;
};

class ICatalogInfo : public IUnknown {
 public:
  virtual tResultCode getName(unsigned short** name) = 0;
  // The size of the catalog's reference, which getCatalogRef copies into a
  // buffer of at least that size.
  virtual tResultCode getCatalogRefSize(unsigned* size) = 0;
  virtual tResultCode getCatalogRef(void* buffer, unsigned size) = 0;

 protected:
  ~ICatalogInfo() = default;
};

#endif  // I_CLIENT_INFO_H

// IAuthenticationManager: the server's user administration as a logged-in
// client reaches it (IServerDatabases::getAuthenticationManager), wrapped by
// CAuthenticationManager. Its operations come with the user administration.

#ifndef I_AUTHENTICATION_MANAGER_H
#define I_AUTHENTICATION_MANAGER_H

#include "IUnknown.h"

// {5E2B7C16-4A3D-4E8F-B1C2-D3E4F5A6B7C8}
inline constexpr _GUID IID_IAuthenticationManager = {
    0x5E2B7C16, 0x4A3D, 0x4E8F, {0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0xA6, 0xB7, 0xC8}};

class IAuthenticationManager : public IUnknown {
 protected:
  ~IAuthenticationManager() = default;
};

#endif  // I_AUTHENTICATION_MANAGER_H
